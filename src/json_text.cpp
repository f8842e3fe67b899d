// Placeholder until this module is built.
#include <stdexcept>
#include "json_text.hpp"

namespace um {
std::u32string to_json_text(const Value&) { throw std::logic_error("not built yet"); }
}  // namespace um
