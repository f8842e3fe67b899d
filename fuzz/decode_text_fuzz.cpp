// Detection and decoding on arbitrary bytes: a text or one of the three
// failures, never a crash; a text never holds a surrogate code point.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "encoding/decode_text.hpp"
#include "failure.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    const std::u32string text = um::encoding::decode_descriptor_text(bytes);
    for (char32_t c : text) {
      if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) std::abort();
    }
  } catch (const um::Failure& failure) {
    if (failure.kind() != um::kind::kLookup && failure.kind() != um::kind::kUnicodeDecode) {
      std::abort();
    }
  }
  return 0;
}
