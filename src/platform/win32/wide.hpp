// Text at the edge of the Win32 API. The system hands names over as UTF-16,
// which may hold unpaired surrogates; the core works on code points. A lone
// surrogate unit becomes that surrogate code point and back, so every name the
// system lists reaches the system again unchanged. Also the system's own words
// for an error code, as UTF-8.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace um::win32 {

/// UTF-16 out: a code point above U+FFFF becomes a surrogate pair, a surrogate
/// code point the one unit it names. Code points past U+10FFFF, which no text
/// of the core holds, become U+FFFD.
std::wstring to_wide(std::u32string_view text);

/// UTF-16 in, never failing: a well-formed pair becomes its code point, any
/// other surrogate unit stays a lone surrogate code point.
std::u32string from_wide(std::wstring_view text);

/// The system's message for `code` as UTF-8, with the trailing line break and
/// full stop removed ("The system cannot find the path specified"), or
/// "Windows Error 0x..." when the system has none.
std::string system_message(DWORD code);

/// "[WinError N] " and the system's message.
std::string win_error_text(DWORD code);

}  // namespace um::win32
