// The seam's error kind of a Windows error code, shared by the Win32 file
// system and its tests.
#pragma once

#include <windows.h>

#include "platform/filesystem.hpp"

namespace um::win32 {

FsErrorKind fs_error_kind(DWORD code);

}  // namespace um::win32
