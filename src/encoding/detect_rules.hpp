// The parts of detection that uchardet does not do, exposed for testing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace um::encoding {

/// "utf-32le", "utf-32be", "utf-16le" or "utf-16be" when the zero bytes of
/// `bytes` (which begin with no byte-order mark) show that encoding; nothing
/// otherwise.
std::optional<std::string_view> zero_pattern_name(std::string_view bytes);

/// The codec table's spelling of a name uchardet reports; nothing for its
/// empty answer.
std::optional<std::string> table_name_for(std::string_view detector_name);

}  // namespace um::encoding
