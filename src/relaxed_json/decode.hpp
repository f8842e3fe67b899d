// The relaxed JSON reader: standard JSON plus comments, trailing commas,
// elided elements, single quotes, identifier and number keys, hexadecimal,
// octal and binary numbers, NaN, Infinity and undefined.
#pragma once

#include <string_view>

#include "value.hpp"

namespace um::relaxed_json {

/// The value of the whole text, or a failure of kind "demjson3.JSONDecodeError"
/// carrying the message of the first error the reading recorded.
Value decode(std::u32string_view text);

}  // namespace um::relaxed_json
