// The manifest's JSON text: 2-space indentation, members in order, non-ASCII
// characters as themselves, NaN and the infinities as bare words, numbers in
// their shortest round-trip form.
#pragma once

#include <string>

#include "value.hpp"

namespace um {

/// The complete JSON text of `value`, line feeds as the only line breaks and no
/// line break after the last "}". Fails (TypeError) at the first exact decimal
/// number or undefined marker in text order; nothing is returned then.
std::u32string to_json_text(const Value& value);

}  // namespace um
