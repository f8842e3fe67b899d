// The manifest's file form: the JSON text as UTF-16 little-endian behind the
// byte-order mark FF FE, every line feed written as carriage return and line
// feed, nothing after the last character.
//
// One pass writes the bytes into output reserved for the longest case. A
// surrogate code point fails the whole encoding and no bytes are returned;
// its position is counted in the text with its line ends already turned into
// carriage return and line feed, since that is the text encoded.
#include "manifest_file.hpp"

#include <cstdint>

#include "failure.hpp"

namespace um {

namespace {

constexpr std::string_view kEncodePrefix = "'utf-16' codec can't encode character '";
constexpr std::string_view kEncodeMiddle = "' in position ";
constexpr std::string_view kSurrogatesNotAllowed = ": surrogates not allowed";
constexpr std::string_view kNotACodePoint = ": not a Unicode code point";

constexpr char32_t kLastBmp = 0xFFFF;
constexpr char32_t kLastCodePoint = 0x10FFFF;

bool is_surrogate(char32_t c) { return static_cast<char32_t>(c - 0xD800) < 0x800; }

// The character as Python-style escapes show it: \uXXXX, or \UXXXXXXXX beyond
// the Basic Multilingual Plane, lower-case hexadecimal.
std::string escaped_character(char32_t c) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  const int width = c > kLastBmp ? 8 : 4;
  std::string text = c > kLastBmp ? "\\U" : "\\u";
  for (int shift = 4 * (width - 1); shift >= 0; shift -= 4)
    text.push_back(kHexDigits[(c >> shift) & 0xF]);
  return text;
}

[[noreturn]] void fail_encode(char32_t c, std::size_t position, std::string_view reason) {
  std::string message(kEncodePrefix);
  message += escaped_character(c);
  message += kEncodeMiddle;
  message += std::to_string(position);
  message += reason;
  throw Failure(kind::kUnicodeEncode, std::move(message));
}

inline char* put_unit(char* p, std::uint32_t unit) {
  p[0] = static_cast<char>(unit & 0xFF);
  p[1] = static_cast<char>(unit >> 8);
  return p + 2;
}

// Fails at the first code point that UTF-16 cannot encode. Called only when
// the encoding met one; its position counts each earlier line feed twice.
[[noreturn]] void fail_at_first_unencodable(std::u32string_view json_text) {
  std::size_t line_feeds = 0;
  for (std::size_t i = 0;; ++i) {
    const char32_t c = json_text[i];
    if (c == U'\n') ++line_feeds;
    if (is_surrogate(c)) fail_encode(c, i + line_feeds, kSurrogatesNotAllowed);
    if (c > kLastCodePoint) fail_encode(c, i + line_feeds, kNotACodePoint);
  }
}

}  // namespace

std::string manifest_file_bytes(std::u32string_view json_text) {
  // At most two units per code point, a line feed's CR LF or a pair: reserved
  // once, so the output never moves; the pages beyond what is written are
  // never touched. Encoded through a small buffer and appended in blocks, so
  // nothing is zero-filled.
  std::string bytes;
  bytes.reserve(2 + 4 * json_text.size());
  char block[16384];
  char* const block_end = block + sizeof block - 8;  // room for one character's units
  char* p = put_unit(block, 0xFEFF);
  for (const char32_t c : json_text) {
    if (c <= kLastBmp) {
      if (is_surrogate(c)) fail_at_first_unencodable(json_text);
      if (c == U'\n') p = put_unit(p, U'\r');
      p = put_unit(p, c);
    } else {
      if (c > kLastCodePoint) fail_at_first_unencodable(json_text);
      const std::uint32_t offset = c - 0x10000;
      p = put_unit(p, 0xD800 + (offset >> 10));
      p = put_unit(p, 0xDC00 + (offset & 0x3FF));
    }
    if (p >= block_end) {
      bytes.append(block, p);
      p = block;
    }
  }
  bytes.append(block, p);
  return bytes;
}

}  // namespace um
