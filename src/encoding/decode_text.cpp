// Placeholder until this module is built.
#include <stdexcept>
#include "encoding/decode_text.hpp"

namespace um {
namespace encoding {
std::optional<std::string> detect(std::string_view) { throw std::logic_error("not built yet"); }
std::u32string decode_with(std::string_view, std::string_view) { throw std::logic_error("not built yet"); }
std::u32string decode_with(const std::optional<std::string>&, std::string_view) { throw std::logic_error("not built yet"); }
std::u32string decode_descriptor_text(std::string_view) { throw std::logic_error("not built yet"); }
}
}  // namespace um
