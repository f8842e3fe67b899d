// Placeholder until this module is built.
#include <stdexcept>
#include "path.hpp"

namespace um {
Path Path::parse(std::u32string_view) { throw std::logic_error("Path not built yet"); }
Path Path::parent() const { throw std::logic_error("Path not built yet"); }
Path Path::append(std::u32string_view) const { throw std::logic_error("Path not built yet"); }
std::u32string Path::text() const { throw std::logic_error("Path not built yet"); }
}  // namespace um
