// STAND-IN ONLY, for the Windows cross build before the real Win32 code pages
// (src/encoding/win32/code_pages.cpp) land; CMakeLists.txt compiles this file
// only while that one is absent. Every call fails.
#include "encoding/code_pages.hpp"

#include "failure.hpp"

namespace um::encoding {
namespace {

[[noreturn]] void unavailable() {
  throw Failure(kind::kLookup, "the Win32 code pages are not built in yet (stand-in)");
}

}  // namespace

const ByteTable& byte_table(const Codec&) { unavailable(); }
std::u32string decode_single_byte(const Codec&, std::string_view) { unavailable(); }
std::u32string decode_multi_byte(const Codec&, std::string_view) { unavailable(); }
char32_t gb2312_char(unsigned char, unsigned char) { unavailable(); }

}  // namespace um::encoding
