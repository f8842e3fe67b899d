// Thin layer over ICU's character properties and case mapping.
#include "unicode.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace um::unicode {

// Wraps ICU so that the rest of the program can classify, lower-case and convert code points.
// ICU's character type is translated here one for one, and code points it reports as unassigned
// fall to the default, Cn. is_letter and is_printable build on this function, while is_digit and
// is_alnum also need the numeric type, a separate property. The two UTF-8 directions depend on
// each other: from_utf8_escaped marks bytes it cannot decode, and to_utf8 restores them.
Category category(char32_t c) {
  switch (u_charType(static_cast<UChar32>(c))) {
    case U_UPPERCASE_LETTER: return Category::Lu;
    case U_LOWERCASE_LETTER: return Category::Ll;
    case U_TITLECASE_LETTER: return Category::Lt;
    case U_MODIFIER_LETTER: return Category::Lm;
    case U_OTHER_LETTER: return Category::Lo;
    case U_NON_SPACING_MARK: return Category::Mn;
    case U_COMBINING_SPACING_MARK: return Category::Mc;
    case U_ENCLOSING_MARK: return Category::Me;
    case U_DECIMAL_DIGIT_NUMBER: return Category::Nd;
    case U_LETTER_NUMBER: return Category::Nl;
    case U_OTHER_NUMBER: return Category::No;
    case U_CONNECTOR_PUNCTUATION: return Category::Pc;
    case U_DASH_PUNCTUATION: return Category::Pd;
    case U_START_PUNCTUATION: return Category::Ps;
    case U_END_PUNCTUATION: return Category::Pe;
    case U_INITIAL_PUNCTUATION: return Category::Pi;
    case U_FINAL_PUNCTUATION: return Category::Pf;
    case U_OTHER_PUNCTUATION: return Category::Po;
    case U_MATH_SYMBOL: return Category::Sm;
    case U_CURRENCY_SYMBOL: return Category::Sc;
    case U_MODIFIER_SYMBOL: return Category::Sk;
    case U_OTHER_SYMBOL: return Category::So;
    case U_SPACE_SEPARATOR: return Category::Zs;
    case U_LINE_SEPARATOR: return Category::Zl;
    case U_PARAGRAPH_SEPARATOR: return Category::Zp;
    case U_CONTROL_CHAR: return Category::Cc;
    case U_FORMAT_CHAR: return Category::Cf;
    case U_SURROGATE: return Category::Cs;
    case U_PRIVATE_USE_CHAR: return Category::Co;
    default: return Category::Cn;
  }
}

// One code point in, one out, so matches_uplugin_name can compare position by position; full_lower
// may change the length.
char32_t simple_lower(char32_t c) {
  return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
}

// The result can be longer than the text: U+0130 becomes "i" plus U+0307. Context counts only
// within one call, so a capital sigma ending `text` gets its final form. Empty text takes the
// ASCII path.
std::u32string full_lower(std::u32string_view text) {
  // An all-ASCII text (most names) lower-cases letter by letter: in the root
  // locale no ASCII character has a longer or context-dependent mapping.
  if (std::all_of(text.begin(), text.end(), [](char32_t c) { return c < 0x80; })) {
    std::u32string lower(text);
    for (char32_t& c : lower) {
      if (c >= U'A' && c <= U'Z') c += U'a' - U'A';
    }
    return lower;
  }
  // ICU works on UTF-16; lone surrogates pass through as single units.
  std::u16string units;
  units.reserve(text.size());
  for (char32_t c : text) {
    if (c >= 0x10000 && c <= 0x10FFFF) {
      // U+10400 leaves 0x400 here, which splits into the units D801 and DC00.
      c -= 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(c));
    }
  }
  std::vector<UChar> out(units.size() * 3 + 16);
  UErrorCode status = U_ZERO_ERROR;
  // The empty locale name selects ICU's root locale; a null pointer would select the process
  // default, and under a Turkish one "I" would not become "i".
  int32_t n = u_strToLower(out.data(), static_cast<int32_t>(out.size()),
                           reinterpret_cast<const UChar*>(units.data()),
                           static_cast<int32_t>(units.size()), "", &status);
  // On overflow ICU still returns the full length needed, so one retry is enough. The status must
  // be reset first, because ICU calls return at once when handed a failure.
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    out.resize(static_cast<size_t>(n) + 1);
    status = U_ZERO_ERROR;
    n = u_strToLower(out.data(), static_cast<int32_t>(out.size()),
                     reinterpret_cast<const UChar*>(units.data()),
                     static_cast<int32_t>(units.size()), "", &status);
  }
  if (U_FAILURE(status)) throw std::runtime_error("ICU lower-casing failed");
  std::u32string result;
  result.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    char32_t u = out[static_cast<size_t>(i)];
    // Joins a surrogate pair into one code point; a unit without its partner is kept as it is.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && out[static_cast<size_t>(i) + 1] >= 0xDC00 &&
        out[static_cast<size_t>(i) + 1] <= 0xDFFF) {
      char32_t low = out[static_cast<size_t>(++i)];
      result.push_back(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
    } else {
      result.push_back(u);
    }
  }
  return result;
}

bool is_letter(char32_t c) {
  switch (category(c)) {
    case Category::Lu: case Category::Ll: case Category::Lt: case Category::Lm: case Category::Lo:
      return true;
    default:
      return false;
  }
}

// U+00B2 (superscript two) passes, but U+00BD (one half) has numeric type Numeric and counts only
// for is_alnum.
bool is_digit(char32_t c) {
  int t = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE);
  return t == U_NT_DECIMAL || t == U_NT_DIGIT;
}

bool is_alnum(char32_t c) {
  return is_letter(c) ||
         u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool is_printable(char32_t c) {
  // Tested first because the space is itself Zs, which is refused below; U+00A0, also Zs, stays
  // unprintable.
  if (c == U' ') return true;
  switch (category(c)) {
    case Category::Cc: case Category::Cf: case Category::Cs: case Category::Co: case Category::Cn:
    case Category::Zl: case Category::Zp: case Category::Zs:
      return false;
    default:
      return true;
  }
}

std::string to_utf8(std::u32string_view text) {
  // Most texts are paths and names that are all ASCII: their leading ASCII
  // run is copied in one piece.
  std::size_t ascii = 0;
  while (ascii < text.size() && text[ascii] < 0x80) ++ascii;
  std::string out(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(ascii));
  if (ascii == text.size()) return out;
  out.reserve(text.size());
  for (char32_t c : text.substr(ascii)) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c >= 0xDC80 && c <= 0xDCFF) {
      out.push_back(static_cast<char>(c - 0xDC00));
    } else {
      if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
      if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      }
      // The last continuation byte is common to all multi-byte lengths: U+00E9 gives C3 above and
      // A9 here.
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::string to_utf8_escaping_surrogates(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) {
    if (c >= 0xD800 && c <= 0xDFFF) {
      // Six characters and the terminating null fit.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      out += escape;
    } else {
      out += to_utf8(std::u32string_view(&c, 1));
    }
  }
  return out;
}

std::u32string from_utf8_escaped(std::string_view bytes) {
  // Unsigned, so that bytes from 0x80 up compare and widen as 128..255 rather than as negative
  // values.
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  // The leading ASCII run (for most names, the whole name) in one piece.
  size_t i = 0;
  while (i < n && p[i] < 0x80) ++i;
  std::u32string out(p, p + i);
  if (i == n) return out;
  out.reserve(n);
  while (i < n) {
    unsigned char b = p[i];
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    size_t len = 0;
    char32_t c = 0;
    char32_t min = 0;
    // Bytes 80..C1 and F5..FF cannot start a sequence and leave `len` at 0.
    if (b >= 0xC2 && b <= 0xDF) { len = 2; c = b & 0x1F; min = 0x80; }
    else if (b >= 0xE0 && b <= 0xEF) { len = 3; c = b & 0x0F; min = 0x800; }
    else if (b >= 0xF0 && b <= 0xF4) { len = 4; c = b & 0x07; min = 0x10000; }
    bool ok = len != 0 && i + len <= n;
    for (size_t k = 1; ok && k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) ok = false;
      else c = (c << 6) | (p[i + k] & 0x3F);
    }
    // `min` refuses overlong forms such as E0 80 80. Encoded surrogates are refused too: ED B2 80
    // would decode to U+DC80, which to_utf8 writes as the single byte 80, breaking the round trip.
    if (ok && (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
    if (ok) {
      out.push_back(c);
      i += len;
    } else {
      // Only this byte is escaped and decoding resumes at the next one, so E2 82 41 gives U+DCE2,
      // U+DC82 and "A".
      out.push_back(0xDC00 + b);
      ++i;
    }
  }
  return out;
}

}  // namespace um::unicode
