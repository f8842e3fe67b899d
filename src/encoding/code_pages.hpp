// The code pages and East Asian encodings, strict. Each platform has its own
// implementation over its own converter (glibc's iconv, or Windows' code
// pages); both give the same characters and the same failures.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "encoding/codec_table.hpp"

namespace um::encoding {

/// A byte's character in a single-byte code page, or kUnassigned.
inline constexpr char32_t kUnassigned = 0xFFFFFFFF;
using ByteTable = std::array<char32_t, 256>;

/// The table of a single-byte codec: the system converter's mapping of each
/// byte taken on its own, with the corrections the published tables require. Built once
/// per codec and kept.
const ByteTable& byte_table(const Codec& codec);

/// The table of a single-byte code page as this platform's converter gives
/// it, corrected and with the unassigned bytes marked; each platform defines
/// it, and byte_table keeps one per code page.
ByteTable build_byte_table(std::string_view charset);

/// Decodes with a single-byte codec; an unassigned byte fails.
std::u32string decode_single_byte(const Codec& codec, std::string_view bytes);

/// Decodes with a multi-byte codec; an invalid or cut-off
/// sequence fails at its first byte.
std::u32string decode_multi_byte(const Codec& codec, std::string_view bytes);

/// The GB2312 character of the row/cell pair (each 21..7E, i.e. the EUC-CN
/// bytes less 80), or kUnassigned.
char32_t gb2312_char(unsigned char row, unsigned char cell);

}  // namespace um::encoding
