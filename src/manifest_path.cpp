// Placeholder until this module is built.
#include <stdexcept>
#include "manifest_path.hpp"

namespace um {
std::u32string relative_path(FileSystem&, const std::u32string&, const std::u32string&) { throw std::logic_error("not built yet"); }
std::u32string manifest_path_string(FileSystem&, const Path&, const Path&) { throw std::logic_error("not built yet"); }
}  // namespace um
