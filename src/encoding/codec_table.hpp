// The codec table: every encoding name the detector can report, matched
// loosely (letter case ignored, punctuation runs read as "_"), and the strict
// codec each one selects. Names that have no codec are in the table too, so
// that they fail as "unknown encoding" the same way a name outside it does.
#pragma once

#include <string>
#include <string_view>

namespace um::encoding {

/// How a codec turns bytes into text.
enum class CodecKind {
  kNone,        // a known name without a codec
  kAscii,
  kUtf8,
  kUtf8Sig,     // UTF-8, a leading EF BB BF removed
  kUtf16,       // byte order from the mark (little-endian without one)
  kUtf16Le,
  kUtf16Be,
  kUtf32,       // byte order from the mark (little-endian without one)
  kUtf32Le,
  kUtf32Be,
  kSingleByte,  // a 256-entry table built from the system converter
  kMultiByte,   // through the system converter
  kHz,          // 7-bit escapes over GB2312
};

struct Codec {
  CodecKind kind;
  /// The codec's own name, as decoding failures quote it.
  std::string_view label;
  /// The character set's name as glibc's iconv knows it, for kSingleByte and
  /// kMultiByte; other converters map it to their own.
  std::string_view charset;
};

/// The name folded for matching: lower case, every run of characters other
/// than letters, digits and "." as one "_", such runs at either end dropped.
std::string fold_name(std::string_view name);

/// The codec `name` selects, or nullptr when the table does not hold it.
const Codec* find_codec(std::string_view name);

}  // namespace um::encoding
