// The strict Unicode codecs, written out by hand: US-ASCII, UTF-8, UTF-16 and
// UTF-32. The first invalid sequence fails with the decoding failure; nothing
// is replaced or skipped. Failure offsets count from the start of `bytes`,
// a removed byte-order mark included.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "encoding/text.hpp"

namespace um::encoding {

enum class ByteOrder { kLittle, kBig };

std::u32string decode_ascii(std::string_view bytes);

/// Decodes bytes[skip..] as UTF-8.
std::u32string decode_utf8(std::string_view bytes, std::size_t skip = 0);

/// decode_ascii and decode_utf8 giving a narrow text while every code point
/// is below U+0100; the same text and the same failures.
Text decode_ascii_text(std::string_view bytes);
Text decode_utf8_text(std::string_view bytes, std::size_t skip = 0);

/// True when all of `bytes` is well-formed UTF-8.
bool is_well_formed_utf8(std::string_view bytes);

/// Decodes bytes[skip..] as UTF-16 in `order`; `label` names the codec in a
/// failure.
std::u32string decode_utf16(std::string_view bytes, std::size_t skip, ByteOrder order,
                            std::string_view label);

/// decode_utf16 as a Text: one byte per code point when every unit is below
/// U+0100 (then none is a surrogate), else the code points of decode_utf16,
/// its failures included.
Text decode_utf16_text(std::string_view bytes, std::size_t skip, ByteOrder order,
                       std::string_view label);

/// Decodes bytes[skip..] as UTF-32 in `order`.
std::u32string decode_utf32(std::string_view bytes, std::size_t skip, ByteOrder order,
                            std::string_view label);

/// The code unit of `width` bytes (2 or 4) at `p` in `order`.
inline char32_t load_unit(const char* p, int width, ByteOrder order) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  char32_t v = 0;
  for (int k = 0; k < width; ++k) {
    const int at = order == ByteOrder::kLittle ? width - 1 - k : k;
    v = (v << 8) | u[at];
  }
  return v;
}

}  // namespace um::encoding
