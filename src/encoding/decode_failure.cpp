// Formats the decoding failure.
#include "encoding/decode_failure.hpp"

#include <cstdio>
#include <string>

namespace um::encoding {

// Words a decoding failure and returns it for the caller to throw, choosing the single-byte or the
// range form by the width of [start, end).
Failure decode_failure(std::string_view codec, std::string_view bytes, std::size_t start,
                       std::size_t end, std::string_view why) {
  std::string message = "'" + std::string(codec) + "' codec can't decode ";
  if (end <= start + 1 && start < bytes.size()) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02x", static_cast<unsigned char>(bytes[start]));
    message += "byte " + std::string(hex) + " in position " + std::to_string(start);
  } else {
    // end is exclusive, so start 3 and end 5 print as "3-4".
    message += "bytes in position " + std::to_string(start) + "-" + std::to_string(end - 1);
  }
  message += ": ";
  message += why;
  return Failure(kind::kUnicodeDecode, std::move(message));
}

}  // namespace um::encoding
