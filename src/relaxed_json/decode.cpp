// Placeholder until this module is built.
#include <stdexcept>
#include "relaxed_json/decode.hpp"

namespace um {
namespace relaxed_json {
Value decode(std::u32string_view) { throw std::logic_error("not built yet"); }
}
}  // namespace um
