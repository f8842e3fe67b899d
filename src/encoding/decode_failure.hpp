// The decoding failure, worded as Python's UnicodeDecodeError: the codec's
// name, the offending byte (or range of bytes) by its offset in the whole
// input, and the reason.
#pragma once

#include <cstddef>
#include <string_view>

#include "failure.hpp"

namespace um::encoding {

/// Reasons the codecs give.
namespace reason {
inline constexpr std::string_view kInvalidStart = "invalid start byte";
inline constexpr std::string_view kInvalidContinuation = "invalid continuation byte";
inline constexpr std::string_view kUnexpectedEnd = "unexpected end of data";
inline constexpr std::string_view kTruncated = "truncated data";
inline constexpr std::string_view kIllegalSurrogate = "illegal UTF-16 surrogate";
inline constexpr std::string_view kIllegalEncoding = "illegal encoding";
inline constexpr std::string_view kOutOfRange = "code point not in range(0x110000)";
inline constexpr std::string_view kSurrogateCodePoint =
    "code point in surrogate code point range(0xd800, 0xe000)";
inline constexpr std::string_view kNotAscii = "ordinal not in range(128)";
inline constexpr std::string_view kUndefined = "character maps to <undefined>";
inline constexpr std::string_view kIllegalMultibyte = "illegal multibyte sequence";
inline constexpr std::string_view kIncompleteMultibyte = "incomplete multibyte sequence";
}  // namespace reason

/// "'<codec>' codec can't decode byte 0x<hex> in position <start>: <reason>"
/// for one byte, "... bytes in position <start>-<end - 1>: ..." for more.
/// `bytes` is the whole input; [start, end) is the offending part.
Failure decode_failure(std::string_view codec, std::string_view bytes, std::size_t start,
                       std::size_t end, std::string_view why);

}  // namespace um::encoding
