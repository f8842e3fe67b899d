// The manifest's file form: UTF-16 little-endian behind the mark FF FE, every
// line feed written as carriage return and line feed.
#pragma once

#include <string>
#include <string_view>

namespace um {

/// The bytes of the manifest file for a JSON text. Fails (UnicodeEncodeError)
/// on a surrogate code point, which UTF-16 cannot hold; nothing is returned then.
std::string manifest_file_bytes(std::u32string_view json_text);

}  // namespace um
