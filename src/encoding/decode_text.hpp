// Descriptor text decoding: the encoding detector names the encoding of all
// the bytes, and the codec of that name decodes them strictly.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "encoding/text.hpp"

namespace um::encoding {

/// The name the detector reports for `bytes`, as the codec table spells it,
/// or nothing when it cannot place them.
std::optional<std::string> detect(std::string_view bytes);

/// Decodes all of `bytes` strictly with the codec that `name` selects (letter
/// case ignored, runs of other characters than letters, digits and "." read as
/// one "_"). Fails with LookupError when the name has no codec and with
/// UnicodeDecodeError at the first invalid sequence.
std::u32string decode_with(std::string_view name, std::string_view bytes);

/// decode_with giving the text narrow when the codec and the bytes allow
/// (US-ASCII, UTF-8, UTF-8-SIG and the single-byte code pages, when every
/// code point is below U+0100); the same code points and the same failures.
Text decode_text_with(std::string_view name, std::string_view bytes);
Text decode_text_with(const std::optional<std::string>& name, std::string_view bytes);

/// decode_with for a detected name; nothing detected is the no-encoding
/// failure (LookupError).
std::u32string decode_with(const std::optional<std::string>& name, std::string_view bytes);

/// detect, then decode_with.
std::u32string decode_descriptor_text(std::string_view bytes);

/// detect, then decode_text_with.
Text decode_descriptor(std::string_view bytes);

}  // namespace um::encoding
