// Names UTF-32 and UTF-16 text that has no byte-order mark by its zero bytes.
//
// Text in these encodings, unlike 8-bit text, is full of zero bytes in fixed
// places: every character below U+0100 (the ASCII of spaces, line breaks,
// punctuation and markup that any descriptor holds) has a zero high byte in
// UTF-16, and every UTF-32 unit has a zero top byte. The rule, for each
// encoding and byte order:
//   - the length is a whole number of units and every unit is valid (UTF-16
//     surrogates in pairs; UTF-32 scalar values only), which in UTF-32 alone
//     puts a zero byte at every fourth place;
//   - at least a tenth of the units are characters U+0001..U+00FF, i.e. a
//     strong share of zero bytes at the high-byte places;
//   - few of those are control characters other than tab, line feed, form
//     feed and carriage return (binary data of small numbers looks like
//     zero-padded controls);
//   - for UTF-16, units whose low byte alone is zero (U+xx00, which is what
//     ASCII read in the wrong byte order gives) are rare against them;
//   - for UTF-16, the other units are not mostly two ASCII bytes: that is
//     what 8-bit text with a few NUL bytes gives when read as UTF-16, while
//     Cyrillic, Greek, Hebrew, ... never has an ASCII high byte and CJK does
//     for only about a fifth of its characters.
// UTF-32 is tried before UTF-16, since UTF-32 of Latin text is also valid
// UTF-16 with U+0000 in every other unit; little-endian is tried before
// big-endian, and when both fit it has the more zero high bytes.
//
// ASCII with a few NUL bytes fails the share of U+0001..U+00FF units or, when
// short, the ASCII-pair test; 8-bit text and junk fail the validity or the
// share. UTF-16 in a script outside Latin-1 (Cyrillic, CJK, ...) is named
// when at least a tenth of its characters are ASCII, as the markup of a
// descriptor always is (and Cyrillic prose with its spaces); bare CJK prose
// without spaces or ASCII punctuation is not.
#include "encoding/detect_rules.hpp"
#include "encoding/utf.hpp"

namespace um::encoding {
namespace {

constexpr std::string_view kUtf32Le = "utf-32le";
constexpr std::string_view kUtf32Be = "utf-32be";
constexpr std::string_view kUtf16Le = "utf-16le";
constexpr std::string_view kUtf16Be = "utf-16be";

// At least 1 in kMinBasicShare units is U+0001..U+00FF.
constexpr std::size_t kMinBasicShare = 10;
// At most 1 in kMaxControlShare of those is a control character.
constexpr std::size_t kMaxControlShare = 8;
// At most 1 in kMaxSwappedShare of them is matched by a U+xx00 unit.
constexpr std::size_t kMaxSwappedShare = 4;
// At most kMaxAsciiPairs4ths / 4 of the units above U+00FF are two ASCII
// bytes.
constexpr std::size_t kMaxAsciiPairs4ths = 3;

struct UnitSurvey {
  bool valid = true;
  std::size_t units = 0;
  std::size_t basic = 0;     // U+0001..U+00FF
  std::size_t controls = 0;  // of those, controls other than \t \n \f \r
  std::size_t swapped = 0;   // U+0100..U+FF00 with a zero low byte
  std::size_t wide = 0;      // units above U+00FF (UTF-16 only)
  std::size_t ascii_pairs = 0;  // of those, two ASCII text bytes
};

bool is_ascii_text_byte(char32_t b) {
  return (b >= 0x20 && b <= 0x7E) || b == U'\t' || b == U'\n' || b == U'\r';
}

bool is_control(char32_t c) {
  return (c < 0x20 && c != U'\t' && c != U'\n' && c != U'\f' && c != U'\r') || c == 0x7F;
}

void count_unit(char32_t c, UnitSurvey& survey) {
  if (c == 0) return;
  if (c <= 0xFF) {
    ++survey.basic;
    if (is_control(c)) ++survey.controls;
  } else if (c <= 0xFFFF && (c & 0xFF) == 0) {
    ++survey.swapped;
  }
}

template <ByteOrder kOrder>
UnitSurvey survey_utf16(std::string_view bytes) {
  UnitSurvey survey;
  const std::size_t n = bytes.size();
  if (n % 2 != 0) return {false};
  survey.units = n / 2;
  const char* p = bytes.data();
  for (std::size_t i = 0; i < n; i += 2) {
    const char32_t unit = load_unit(p + i, 2, kOrder);
    if (unit >= 0xD800 && unit <= 0xDFFF) {
      if (unit >= 0xDC00 || i + 2 >= n) return {false};
      const char32_t low = load_unit(p + i + 2, 2, kOrder);
      if (low < 0xDC00 || low > 0xDFFF) return {false};
      ++survey.wide;
      i += 2;
      continue;
    }
    count_unit(unit, survey);
    if (unit > 0xFF) {
      ++survey.wide;
      if (is_ascii_text_byte(unit >> 8) && is_ascii_text_byte(unit & 0xFF)) ++survey.ascii_pairs;
    }
  }
  return survey;
}

template <ByteOrder kOrder>
UnitSurvey survey_utf32(std::string_view bytes) {
  UnitSurvey survey;
  const std::size_t n = bytes.size();
  if (n % 4 != 0) return {false};
  survey.units = n / 4;
  const char* p = bytes.data();
  for (std::size_t i = 0; i < n; i += 4) {
    const char32_t unit = load_unit(p + i, 4, kOrder);
    if (unit > 0x10FFFF || (unit >= 0xD800 && unit <= 0xDFFF)) return {false};
    count_unit(unit, survey);
  }
  return survey;
}

bool looks_like_text(const UnitSurvey& s) {
  return s.valid && s.units > 0 && s.basic > 0 && s.basic * kMinBasicShare >= s.units &&
         s.controls * kMaxControlShare <= s.basic && s.swapped * kMaxSwappedShare <= s.basic &&
         s.ascii_pairs * 4 <= s.wide * kMaxAsciiPairs4ths;
}

}  // namespace

std::optional<std::string_view> zero_pattern_name(std::string_view bytes) {
  if (bytes.size() % 4 == 0) {
    if (looks_like_text(survey_utf32<ByteOrder::kLittle>(bytes))) return kUtf32Le;
    if (looks_like_text(survey_utf32<ByteOrder::kBig>(bytes))) return kUtf32Be;
  }
  if (bytes.size() % 2 != 0) return std::nullopt;
  // The big-endian U+0001..U+00FF units are the little-endian U+xx00 ones,
  // which a fitting little-endian reading holds to a quarter of its own; so
  // when little-endian fits, big-endian cannot have more zero high bytes.
  if (looks_like_text(survey_utf16<ByteOrder::kLittle>(bytes))) return kUtf16Le;
  if (looks_like_text(survey_utf16<ByteOrder::kBig>(bytes))) return kUtf16Be;
  return std::nullopt;
}

}  // namespace um::encoding
