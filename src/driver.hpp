// The run driver, as the entry point calls it: one whole run over a console
// and a file system.
#pragma once

#include "platform/console.hpp"
#include "platform/filesystem.hpp"

namespace um {

/// Checks the argument, searches the folder it names, reads every descriptor,
/// writes the manifest into the folder's parent and waits for Enter; returns
/// the exit status 0. Every failure passes out as a Failure.
int run(Console& console, FileSystem& fs);

}  // namespace um
