// Placeholder until this module is built.
#include <stdexcept>
#include "manifest_file.hpp"

namespace um {
std::string manifest_file_bytes(std::u32string_view) { throw std::logic_error("not built yet"); }
}  // namespace um
