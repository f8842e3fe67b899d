// US-ASCII, UTF-8, UTF-16 and UTF-32, strict. Each decoder sizes its output
// once and runs a single pass; UTF-8 and ASCII take eight ASCII bytes at a
// time while they can, since descriptor text is mostly ASCII.
#include "encoding/utf.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "encoding/decode_failure.hpp"

namespace um::encoding {
namespace {

constexpr std::string_view kAsciiLabel = "ascii";
constexpr std::string_view kUtf8Label = "utf-8";
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

unsigned char byte_at(std::string_view bytes, std::size_t i) {
  return static_cast<unsigned char>(bytes[i]);
}

bool eight_ascii(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return (word & kHighBits) == 0;
}

/// One UTF-8 sequence at bytes[i] (a byte above 7F): its code point and
/// length, or the part that is wrong and why.
struct Utf8Step {
  char32_t code_point = 0;
  std::size_t length = 0;         // 0: invalid
  std::size_t bad_end = 0;        // end of the offending part when invalid
  std::string_view why;
};

Utf8Step utf8_step(std::string_view bytes, std::size_t i) {
  const std::size_t n = bytes.size();
  const unsigned char lead = byte_at(bytes, i);
  Utf8Step step;
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  if (lead < 0xC2) {
    step.bad_end = i + 1;
    step.why = reason::kInvalidStart;
    return step;
  } else if (lead < 0xE0) {
    length = 2;
    step.code_point = lead & 0x1F;
  } else if (lead < 0xF0) {
    length = 3;
    step.code_point = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // encoded surrogates
  } else if (lead < 0xF5) {
    length = 4;
    step.code_point = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    step.bad_end = i + 1;
    step.why = reason::kInvalidStart;
    return step;
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (i + k >= n) {
      step.bad_end = n;
      step.why = reason::kUnexpectedEnd;
      return step;
    }
    const unsigned char c = byte_at(bytes, i + k);
    const bool fits = k == 1 ? (c >= low && c <= high) : (c & 0xC0) == 0x80;
    if (!fits) {
      step.bad_end = i + k;
      step.why = reason::kInvalidContinuation;
      return step;
    }
    step.code_point = (step.code_point << 6) | (c & 0x3F);
  }
  step.length = length;
  return step;
}

void check_ascii(std::string_view bytes) {
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i + 8 <= n && eight_ascii(bytes.data() + i)) i += 8;
  while (i < n && byte_at(bytes, i) < 0x80) ++i;
  if (i < n) throw decode_failure(kAsciiLabel, bytes, i, i + 1, reason::kNotAscii);
}

}  // namespace

std::u32string decode_ascii(std::string_view bytes) {
  // The check comes first, as its own scan, so that the widening below is a
  // plain loop without an exit the compiler could not vectorize.
  check_ascii(bytes);
  const std::size_t n = bytes.size();
  std::u32string text(n, U'\0');
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  char32_t* out = text.data();
  for (std::size_t k = 0; k < n; ++k) out[k] = in[k];
  return text;
}

std::u32string decode_utf8(std::string_view bytes, std::size_t skip) {
  std::u32string text(bytes.size() - skip, U'\0');
  char32_t* out = text.data();
  const std::size_t n = bytes.size();
  std::size_t i = skip;
  while (i < n) {
    while (i + 8 <= n && eight_ascii(bytes.data() + i)) {
      for (int k = 0; k < 8; ++k) *out++ = byte_at(bytes, i + k);
      i += 8;
    }
    if (i >= n) break;
    const unsigned char c = byte_at(bytes, i);
    if (c < 0x80) {
      *out++ = c;
      ++i;
      continue;
    }
    const Utf8Step step = utf8_step(bytes, i);
    if (step.length == 0) throw decode_failure(kUtf8Label, bytes, i, step.bad_end, step.why);
    *out++ = step.code_point;
    i += step.length;
  }
  text.resize(static_cast<std::size_t>(out - text.data()));
  return text;
}

Text decode_ascii_text(std::string_view bytes) {
  check_ascii(bytes);
  std::unique_ptr<unsigned char[]> units(new unsigned char[bytes.size()]);
  if (!bytes.empty()) std::memcpy(units.get(), bytes.data(), bytes.size());
  return Text::narrow(std::move(units), bytes.size());
}

Text decode_utf8_text(std::string_view bytes, std::size_t skip) {
  std::unique_ptr<unsigned char[]> narrow(new unsigned char[bytes.size() - skip]);
  unsigned char* out = narrow.get();
  const std::size_t n = bytes.size();
  std::size_t i = skip;
  while (i < n) {
    // ASCII runs are copied as they are, eight bytes at a time.
    std::size_t run = i;
    while (run + 8 <= n && eight_ascii(bytes.data() + run)) run += 8;
    while (run < n && byte_at(bytes, run) < 0x80) ++run;
    std::memcpy(out, bytes.data() + i, run - i);
    out += run - i;
    i = run;
    if (i >= n) break;
    const Utf8Step step = utf8_step(bytes, i);
    if (step.length == 0) throw decode_failure(kUtf8Label, bytes, i, step.bad_end, step.why);
    if (step.code_point > 0xFF) {
      // The first code point that needs more than a byte: the text is
      // decoded again, four bytes wide, the narrow units released first.
      narrow.reset();
      return Text::wide(decode_utf8(bytes, skip));
    }
    *out++ = static_cast<unsigned char>(step.code_point);
    i += step.length;
  }
  const std::size_t size = static_cast<std::size_t>(out - narrow.get());
  return Text::narrow(std::move(narrow), size);
}

bool is_well_formed_utf8(std::string_view bytes) {
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    while (i + 8 <= n && eight_ascii(bytes.data() + i)) i += 8;
    if (i >= n) break;
    if (byte_at(bytes, i) < 0x80) {
      ++i;
      continue;
    }
    const Utf8Step step = utf8_step(bytes, i);
    if (step.length == 0) return false;
    i += step.length;
  }
  return true;
}

std::u32string decode_utf16(std::string_view bytes, std::size_t skip, ByteOrder order,
                            std::string_view label) {
  const std::size_t n = bytes.size();
  const std::size_t whole_end = skip + (n - skip) / 2 * 2;
  std::u32string text((n - skip) / 2, U'\0');
  char32_t* out = text.data();
  const char* p = bytes.data();
  std::size_t i = skip;
  while (i < whole_end) {
    const char32_t unit = load_unit(p + i, 2, order);
    if (unit < 0xD800 || unit > 0xDFFF) {
      *out++ = unit;
      i += 2;
      continue;
    }
    if (unit >= 0xDC00) throw decode_failure(label, bytes, i, i + 2, reason::kIllegalEncoding);
    if (i + 2 >= whole_end) {
      if (whole_end < n) break;  // the odd byte is reported below
      throw decode_failure(label, bytes, i, n, reason::kUnexpectedEnd);
    }
    const char32_t low = load_unit(p + i + 2, 2, order);
    if (low < 0xDC00 || low > 0xDFFF) {
      throw decode_failure(label, bytes, i, i + 2, reason::kIllegalSurrogate);
    }
    *out++ = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    i += 4;
  }
  if (whole_end < n) {
    // A unit cut off at the end, perhaps after a high surrogate waiting for
    // its pair.
    throw decode_failure(label, bytes, i, n, reason::kTruncated);
  }
  text.resize(static_cast<std::size_t>(out - text.data()));
  return text;
}

Text decode_utf16_text(std::string_view bytes, std::size_t skip, ByteOrder order,
                       std::string_view label) {
  // An odd byte count is a failure, which decode_utf16 reports.
  if ((bytes.size() - skip) % 2 == 0) {
    const std::size_t units = (bytes.size() - skip) / 2;
    std::unique_ptr<unsigned char[]> narrow(new unsigned char[units]);
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data()) + skip;
    const std::size_t low = order == ByteOrder::kLittle ? 0 : 1;
    // Block by block, so that a text that needs wider units stops early.
    constexpr std::size_t kBlock = 256;
    unsigned char high_bits = 0;
    for (std::size_t start = 0; start < units && high_bits == 0; start += kBlock) {
      const std::size_t end = std::min(units, start + kBlock);
      for (std::size_t u = start; u < end; ++u) {
        narrow[u] = in[2 * u + low];
        high_bits |= in[2 * u + 1 - low];
      }
    }
    if (high_bits == 0) return Text::narrow(std::move(narrow), units);
  }
  return Text::wide(decode_utf16(bytes, skip, order, label));
}

std::u32string decode_utf32(std::string_view bytes, std::size_t skip, ByteOrder order,
                            std::string_view label) {
  const std::size_t n = bytes.size();
  const std::size_t units = (n - skip) / 4;
  std::u32string text(units, U'\0');
  const char* p = bytes.data();
  for (std::size_t u = 0; u < units; ++u) {
    const std::size_t i = skip + u * 4;
    const char32_t value = load_unit(p + i, 4, order);
    if (value > 0x10FFFF) throw decode_failure(label, bytes, i, i + 4, reason::kOutOfRange);
    if (value >= 0xD800 && value <= 0xDFFF) {
      throw decode_failure(label, bytes, i, i + 4, reason::kSurrogateCodePoint);
    }
    text[u] = value;
  }
  const std::size_t tail = skip + units * 4;
  if (tail < n) throw decode_failure(label, bytes, tail, n, reason::kTruncated);
  return text;
}

}  // namespace um::encoding
