// The descriptor search: every regular file named "*.uplugin" (letter case
// aside) in a folder and all folders below it, in search order.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "path.hpp"
#include "platform/filesystem.hpp"

namespace um {

/// True when a listed name matches "*.uplugin": at least eight characters, the
/// last eight ".uplugin" compared by simple lower-case mapping (U+0130 and
/// U+0131 also count as "i").
bool matches_uplugin_name(std::u32string_view name);

/// The search folder's matches first, in listing order, then each subfolder's,
/// depth first; symbolic links to folders are not entered; listings refused for
/// lack of permission are skipped. `check_interrupt` is called before each
/// listing so that Ctrl+C ends a long search.
std::vector<Path> find_uplugins(FileSystem& fs, const Path& main_folder,
                                const std::function<void()>& check_interrupt = {});

}  // namespace um
