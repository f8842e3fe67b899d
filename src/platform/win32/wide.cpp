// UTF-16 <-> code points for the Win32 layer, keeping lone surrogates, and the
// system's message texts for error codes.
#include "platform/win32/wide.hpp"

#include <cstdio>

#include "unicode.hpp"

namespace um::win32 {
namespace {

constexpr char32_t kHighFirst = 0xD800;
constexpr char32_t kHighLast = 0xDBFF;
constexpr char32_t kLowFirst = 0xDC00;
constexpr char32_t kLowLast = 0xDFFF;
constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kReplacement = 0xFFFD;

bool is_high(char32_t unit) { return unit >= kHighFirst && unit <= kHighLast; }
bool is_low(char32_t unit) { return unit >= kLowFirst && unit <= kLowLast; }

}  // namespace

std::wstring to_wide(std::u32string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (char32_t c : text) {
    // Past this limit the high half computed below would leave the surrogate range: 0x110000 would
    // give 0xDC00, a low unit.
    if (c > kLastCodePoint) c = kReplacement;
    // Surrogate code points take this branch too. A high one followed by a low one therefore comes
    // back from from_wide as a single code point.
    if (c < 0x10000) {
      out.push_back(static_cast<wchar_t>(c));
    } else {
      // U+1F600 leaves 0xF600: the top ten bits, 0x3D, give 0xD83D and the low ten, 0x200, give
      // 0xDE00.
      c -= 0x10000;
      out.push_back(static_cast<wchar_t>(kHighFirst + (c >> 10)));
      out.push_back(static_cast<wchar_t>(kLowFirst + (c & 0x3FF)));
    }
  }
  return out;
}

std::u32string from_wide(std::wstring_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t unit = static_cast<char16_t>(text[i]);
    if (is_high(unit) && i + 1 < text.size()) {
      const char32_t next = static_cast<char16_t>(text[i + 1]);
      if (is_low(next)) {
        out.push_back(0x10000 + ((unit - kHighFirst) << 10) + (next - kLowFirst));
        // Skips the low unit just used, which would otherwise be added again as a lone surrogate.
        ++i;
        continue;
      }
    }
    out.push_back(unit);
  }
  return out;
}

std::string system_message(DWORD code) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the system stores a pointer to its own block in `buffer`, hence the cast.
  // IGNORE_INSERTS leaves placeholders such as %1 alone, as no arguments are passed.
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&buffer),
      0, nullptr);
  if (length == 0 || buffer == nullptr) {
    // The longest result, 16 characters of text, 8 hexadecimal digits and the NUL, takes 25 of the
    // 32.
    char fallback[32];
    std::snprintf(fallback, sizeof fallback, "Windows Error 0x%lx",
                  static_cast<unsigned long>(code));
    return fallback;
  }
  std::wstring_view text(buffer, length);
  // The system's texts end in a full stop and a line break; a message that
  // goes on with ": 'path'" reads better without them.
  while (!text.empty() && (text.back() <= L' ' || text.back() == L'.')) text.remove_suffix(1);
  // `text` only views the system's block, so the conversion has to come before LocalFree.
  std::string message = unicode::to_utf8(from_wide(text));
  ::LocalFree(buffer);
  return message;
}

std::string win_error_text(DWORD code) {
  return "[WinError " + std::to_string(code) + "] " + system_message(code);
}

}  // namespace um::win32
