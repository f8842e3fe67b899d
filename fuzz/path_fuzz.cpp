// Path values on arbitrary text: parsing never fails, the text form of a
// parsed value parses to the same value, and the lexical parent never grows.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "path.hpp"
#include "unicode.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u32string text =
      um::unicode::from_utf8_escaped(std::string_view(reinterpret_cast<const char*>(data), size));
  const um::Path path = um::Path::parse(text);
  // Extended texts ("\\?\...") follow their own prefix rules, which do not
  // promise that every malformed one reads back the same; the unit tests hold
  // their well-formed rows.
  std::u32string backslashed = text;
  for (char32_t& c : backslashed) {
    if (c == U'/') c = U'\\';
  }
  if (backslashed.starts_with(U"\\\\?\\")) return 0;
  // A name holding ":" (possible on POSIX, never on Windows) can read as a
  // drive once it leads a text form.
  for (std::size_t i = path.drive().empty() ? 0 : 1; i < path.parts().size(); ++i) {
    if (path.parts()[i].find(U':') != std::u32string::npos) return 0;
  }
  if (um::Path::parse(path.text()) != path) std::abort();
  const um::Path parent = path.parent();
  if (parent.parts().size() > path.parts().size()) std::abort();
  if (um::Path::parse(parent.text()) != parent) std::abort();
  return 0;
}
