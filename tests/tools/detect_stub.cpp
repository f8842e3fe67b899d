// Stands in for the detector in the codec probe, which names its encodings
// itself: the probe links the decoders without uchardet.
#include "encoding/decode_text.hpp"

namespace um::encoding {

std::optional<std::string> detect(std::string_view) { return std::nullopt; }

}  // namespace um::encoding
