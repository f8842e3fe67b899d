// The relaxed JSON reader: standard JSON plus comments, trailing commas,
// elided elements, single quotes, identifier and number keys, hexadecimal,
// octal and binary numbers, NaN, Infinity and undefined.
#pragma once

#include <span>
#include <string_view>

#include "value.hpp"

namespace um::relaxed_json {

/// The value of the whole text, or a failure of kind "demjson3.JSONDecodeError"
/// carrying the message of the first error the reading recorded.
Value decode(std::u32string_view text);

/// decode for a text whose code points are all below U+0100, one byte each.
Value decode(std::span<const unsigned char> text);

}  // namespace um::relaxed_json
