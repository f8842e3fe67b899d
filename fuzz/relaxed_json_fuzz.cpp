// Reader then writer on arbitrary text: the reader returns a value or fails
// with its own kind, every value it returns is either written or refused with
// one of the writer's three messages, and a written text reads back.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "failure.hpp"
#include "json_text.hpp"
#include "relaxed_json/decode.hpp"
#include "unicode.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u32string text =
      um::unicode::from_utf8_escaped(std::string_view(reinterpret_cast<const char*>(data), size));
  um::Value value;
  try {
    value = um::relaxed_json::decode(text);
  } catch (const um::Failure& failure) {
    if (failure.kind() != um::kind::kJsonDecode || failure.message().empty()) std::abort();
    return 0;
  }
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
