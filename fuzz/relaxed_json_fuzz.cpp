// Reader then writer on arbitrary text: the reader returns a value or fails
// with its own kind (and reads a text of code points below U+0100 alike from
// its one-byte form), every value it returns is either written or refused with
// one of the writer's three messages, and a written text reads back.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "failure.hpp"
#include "json_text.hpp"
#include "relaxed_json/decode.hpp"
#include "unicode.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u32string text =
      um::unicode::from_utf8_escaped(std::string_view(reinterpret_cast<const char*>(data), size));
  // A text of code points below U+0100 reads the same from its one-byte form:
  // an equal value or the same message.
  const bool narrow = std::all_of(text.begin(), text.end(), [](char32_t c) { return c <= 0xFF; });
  std::optional<um::Value> narrow_value;
  std::string narrow_message;
  if (narrow) {
    const std::vector<unsigned char> units(text.begin(), text.end());
    try {
      narrow_value = um::relaxed_json::decode(std::span<const unsigned char>(units));
    } catch (const um::Failure& failure) {
      narrow_message = failure.message();
    }
  }
  um::Value value;
  try {
    value = um::relaxed_json::decode(text);
  } catch (const um::Failure& failure) {
    if (failure.kind() != um::kind::kJsonDecode || failure.message().empty()) std::abort();
    if (narrow && (narrow_value || narrow_message != failure.message())) std::abort();
    return 0;
  }
  if (narrow && !(narrow_value && *narrow_value == value)) std::abort();
  static const std::set<std::string> refusals = {
      "Object of type Decimal is not JSON serializable",
      "Object of type _undefined_class is not JSON serializable",
      "keys must be str, int, float, bool or None, not Decimal",
  };
  try {
    const std::u32string json = um::to_json_text(value);
    // What the writer writes, the reader reads back (not always to the same
    // kinds: 1e+28 written for a double reads as an integer).
    try {
      um::relaxed_json::decode(json);
    } catch (const um::Failure&) {
      std::abort();
    }
  } catch (const um::Failure& failure) {
    if (!refusals.count(failure.message())) std::abort();
  }
  return 0;
}
