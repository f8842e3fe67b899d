// Placeholder until this module is built.
#include <stdexcept>
#include "search.hpp"

namespace um {
bool matches_uplugin_name(std::u32string_view) { throw std::logic_error("search not built yet"); }
std::vector<Path> find_uplugins(FileSystem&, const Path&, const std::function<void()>&) { throw std::logic_error("search not built yet"); }
}  // namespace um
