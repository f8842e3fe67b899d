// The encoding detector: a naming layer over uchardet that reports the names
// of the codec table. It decides in this order, on all the bytes:
//   1. a byte-order mark names its Unicode encoding;
//   2. the zero bytes of UTF-32 or UTF-16 text without a mark name that
//      encoding and byte order (uchardet does not look for them);
//   3. 7-bit input is "ascii", unless it holds ESC or "~{", in which case
//      uchardet must confirm one of the escape encodings;
//   4. input that is well-formed UTF-8 throughout is "utf-8" (uchardet would
//      name short UTF-8 text a single-byte code page, turning every
//      non-ASCII character into others);
//   5. everything else is uchardet's verdict under the table's names.
// Steps 1 to 4 are single passes (the zero-byte test stops at the first zero),
// so most descriptors never reach uchardet.
#include <uchardet/uchardet.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#include "encoding/decode_text.hpp"
#include "encoding/detect_rules.hpp"
#include "encoding/utf.hpp"

namespace um::encoding {
namespace {

struct Mark {
  std::string_view bytes;
  std::string_view name;
};

// Longer marks first: FF FE 00 00 begins with FF FE.
constexpr std::array kMarks{
    Mark{"\xEF\xBB\xBF", "UTF-8-SIG"},
    Mark{std::string_view("\xFF\xFE\x00\x00", 4), "UTF-32"},
    Mark{std::string_view("\x00\x00\xFE\xFF", 4), "UTF-32"},
    Mark{std::string_view("\xFE\xFF\x00\x00", 4), "X-ISO-10646-UCS-4-3412"},
    Mark{std::string_view("\x00\x00\xFF\xFE", 4), "X-ISO-10646-UCS-4-2143"},
    Mark{"\xFF\xFE", "UTF-16"},
    Mark{"\xFE\xFF", "UTF-16"},
};

constexpr std::string_view kAsciiName = "ascii";
constexpr std::string_view kUtf8Name = "utf-8";
constexpr std::string_view kHzOpener = "~{";
constexpr char kEscape = '\x1B';

// uchardet's names that the table spells otherwise; "" means no value.
struct Rename {
  std::string_view detector;
  std::string_view table;
};
constexpr std::array kRenames{
    Rename{"ASCII", "ascii"},
    Rename{"UTF-8", "utf-8"},
    Rename{"UHC", "CP949"},
    Rename{"GB18030", "GB2312"},
    Rename{"BIG5", "Big5"},
    Rename{"MAC-CYRILLIC", "MacCyrillic"},
    Rename{"WINDOWS-1251", "Windows-1251"},
    Rename{"WINDOWS-1252", "Windows-1252"},
    Rename{"WINDOWS-1253", "Windows-1253"},
    Rename{"WINDOWS-1254", "Windows-1254"},
    Rename{"WINDOWS-1255", "Windows-1255"},
    Rename{"ISO-8859-8-I", "ISO-8859-8"},
};

constexpr std::array<std::string_view, 4> kEscapeEncodings{
    "HZ-GB-2312", "ISO-2022-JP", "ISO-2022-KR", "ISO-2022-CN"};

/// uchardet's verdict over all of `bytes` from a fresh handle; "" when it
/// has none.
std::string uchardet_verdict(std::string_view bytes) {
  const std::unique_ptr<uchardet, decltype(&uchardet_delete)> detector(uchardet_new(),
                                                                       &uchardet_delete);
  if (!detector) return {};
  if (uchardet_handle_data(detector.get(), bytes.data(), bytes.size()) != 0) return {};
  uchardet_data_end(detector.get());
  const char* charset = uchardet_get_charset(detector.get());
  return charset ? std::string(charset) : std::string();
}

bool any_above_7f(std::string_view bytes) {
  const std::size_t n = bytes.size();
  std::uint64_t seen = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, sizeof word);
    seen |= word;
  }
  for (; i < n; ++i) seen |= static_cast<unsigned char>(bytes[i]);
  return (seen & 0x8080808080808080ULL) != 0;
}

}  // namespace

std::optional<std::string> table_name_for(std::string_view detector_name) {
  if (detector_name.empty()) return std::nullopt;
  for (const Rename& rename : kRenames) {
    if (rename.detector == detector_name) return std::string(rename.table);
  }
  return std::string(detector_name);
}

std::optional<std::string> detect(std::string_view bytes) {
  if (bytes.empty()) return std::nullopt;
  for (const Mark& mark : kMarks) {
    if (bytes.starts_with(mark.bytes)) return std::string(mark.name);
  }
  if (std::memchr(bytes.data(), '\0', bytes.size()) != nullptr) {
    if (std::optional<std::string_view> name = zero_pattern_name(bytes)) {
      return std::string(*name);
    }
  }
  if (!any_above_7f(bytes)) {
    const bool escapes = std::memchr(bytes.data(), kEscape, bytes.size()) != nullptr ||
                         bytes.find(kHzOpener) != std::string_view::npos;
    if (!escapes) return std::string(kAsciiName);
    const std::string verdict = uchardet_verdict(bytes);
    for (std::string_view name : kEscapeEncodings) {
      if (verdict == name) return verdict;
    }
    return std::nullopt;
  }
  if (is_well_formed_utf8(bytes)) return std::string(kUtf8Name);
  return table_name_for(uchardet_verdict(bytes));
}

}  // namespace um::encoding
