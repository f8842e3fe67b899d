// The Manifest path string of a descriptor: its path relative to the search
// folder, with "/" separators, behind "../../../".
#pragma once

#include <string>

#include "path.hpp"
#include "platform/filesystem.hpp"

namespace um {

/// The relative path of `path` against `start` with "\" separators, both
/// given as path texts in Windows form. Uses the file system's full-path
/// service and current folder to make relative texts absolute; fails
/// (ValueError) for an empty `path` or different drives.
std::u32string relative_path(FileSystem& fs, const std::u32string& path, const std::u32string& start);

/// "../../../" followed by the slash form of relative_path(uplugin, main_folder).
std::u32string manifest_path_string(FileSystem& fs, const Path& uplugin, const Path& main_folder);

}  // namespace um
