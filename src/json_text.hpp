// The manifest's JSON text: 2-space indentation, members in order, non-ASCII
// characters as themselves, NaN and the infinities as bare words, numbers in
// their shortest round-trip form.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "value.hpp"

namespace um {

/// The complete JSON text of `value`, line feeds as the only line breaks and no
/// line break after the last "}". Fails (TypeError) at the first exact decimal
/// number or undefined marker in text order; nothing is returned then.
std::u32string to_json_text(const Value& value);

/// The manifest file's bytes for the JSON text of `value`, written straight
/// from the tree: the same bytes as manifest_file_bytes(to_json_text(value))
/// without the text in between. Fails as to_json_text does; gives nothing
/// when the text holds a code point that UTF-16 cannot encode, for the caller
/// to report through manifest_file_bytes.
std::optional<std::string> manifest_bytes(const Value& value);

/// Walks the JSON text of `value` without keeping it: fails as to_json_text
/// does, else tells whether UTF-16 can encode all of it.
bool check_json_text(const Value& value);

/// Hands the bytes of manifest_bytes(value) to `write`, chunk by chunk in
/// order, so that they are never held whole. For a value that has passed
/// check_json_text, so that nothing fails.
void write_manifest_bytes(const Value& value, const std::function<void(std::string_view)>& write);

}  // namespace um
