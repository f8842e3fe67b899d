// HZ: GB2312 in 7-bit escapes, strict.
#pragma once

#include <string>
#include <string_view>

namespace um::encoding {

/// Outside "~{" ... "~}" bytes are ASCII, "~~" is "~" and "~" before a line
/// feed is dropped with it; inside, each pair of bytes 21..7E is a GB2312
/// character. Any other "~", a byte above 7F, a stray byte inside the
/// escapes or a pair that GB2312 lacks fails.
std::u32string decode_hz(std::string_view bytes);

}  // namespace um::encoding
