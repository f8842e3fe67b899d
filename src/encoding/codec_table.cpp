// The codec table. Besides the names the table of reported names holds, the
// detector can name further single-byte code pages (Central European,
// Baltic, Arabic, Vietnamese and the like); each of those selects its own
// strict codec under the same name.
#include "encoding/codec_table.hpp"

#include <array>

namespace um::encoding {
namespace {

// Turns a reported encoding name into the codec that decodes it. find_codec folds the caller's
// spelling with fold_name and compares the result with keys that are stored already folded, so a
// new key must be written in that form or it cannot match. The table is constant, so lookups share
// no changing state. A null result means the name is not listed, while kind kNone means it is
// listed but has no decoder; callers have to test for both.
struct Entry {
  std::string_view folded;
  Codec codec;
};

// The kind alone marks the name as undecodable: decode_with and decode_text_with test it right
// after the lookup and throw, before they use a label or charset.
constexpr Codec kNoCodec{CodecKind::kNone, "", ""};

// Neither string is a lookup key: the key windows_1251 selects label cp1251 and charset CP1251.
// The iconv side compares the charset literally when it corrects TIS-620 and MAC-CYRILLIC, so keep
// those spellings.
constexpr Codec single(std::string_view label, std::string_view charset) {
  return {CodecKind::kSingleByte, label, charset};
}
// Label and charset can name different things: gb2312 is quoted in failures but converted as
// EUC-CN. The iconv side also picks its stray-byte checks by exact charset, such as EUC-KR or
// BIG5.
constexpr Codec multi(std::string_view label, std::string_view charset) {
  return {CodecKind::kMultiByte, label, charset};
}

// Keys are folded names (see fold_name).
constexpr std::array kTable{
    Entry{"utf_8_sig", {CodecKind::kUtf8Sig, "utf-8", ""}},
    Entry{"utf_8", {CodecKind::kUtf8, "utf-8", ""}},
    Entry{"utf_16", {CodecKind::kUtf16, "utf-16", ""}},
    Entry{"utf_16le", {CodecKind::kUtf16Le, "utf-16-le", ""}},
    Entry{"utf_16be", {CodecKind::kUtf16Be, "utf-16-be", ""}},
    Entry{"utf_32", {CodecKind::kUtf32, "utf-32", ""}},
    Entry{"utf_32le", {CodecKind::kUtf32Le, "utf-32-le", ""}},
    Entry{"utf_32be", {CodecKind::kUtf32Be, "utf-32-be", ""}},
    Entry{"x_iso_10646_ucs_4_3412", kNoCodec},
    Entry{"x_iso_10646_ucs_4_2143", kNoCodec},
    Entry{"ascii", {CodecKind::kAscii, "ascii", ""}},
    // 7-bit escape encodings
    Entry{"hz_gb_2312", {CodecKind::kHz, "hz", ""}},
    Entry{"iso_2022_jp", multi("iso2022_jp", "ISO-2022-JP")},
    Entry{"iso_2022_kr", multi("iso2022_kr", "ISO-2022-KR")},
    Entry{"iso_2022_cn", kNoCodec},
    // multi-byte
    Entry{"shift_jis", multi("shift_jis", "SHIFT_JIS")},
    Entry{"cp932", multi("cp932", "CP932")},
    Entry{"euc_jp", multi("euc_jp", "EUC-JP")},
    Entry{"gb2312", multi("gb2312", "EUC-CN")},
    Entry{"euc_kr", multi("euc_kr", "EUC-KR")},
    Entry{"cp949", multi("cp949", "CP949")},
    Entry{"big5", multi("big5", "BIG5")},
    Entry{"johab", multi("johab", "JOHAB")},
    Entry{"euc_tw", kNoCodec},
    // single-byte
    Entry{"windows_1251", single("cp1251", "CP1251")},
    Entry{"windows_1252", single("cp1252", "CP1252")},
    Entry{"windows_1253", single("cp1253", "CP1253")},
    Entry{"windows_1254", single("cp1254", "CP1254")},
    Entry{"windows_1255", single("cp1255", "CP1255")},
    Entry{"koi8_r", single("koi8-r", "KOI8-R")},
    Entry{"iso_8859_1", single("latin-1", "ISO-8859-1")},
    Entry{"iso_8859_5", single("iso8859-5", "ISO-8859-5")},
    Entry{"iso_8859_7", single("iso8859-7", "ISO-8859-7")},
    Entry{"iso_8859_8", single("iso8859-8", "ISO-8859-8")},
    Entry{"iso_8859_9", single("iso8859-9", "ISO-8859-9")},
    Entry{"maccyrillic", single("mac-cyrillic", "MAC-CYRILLIC")},
    Entry{"ibm866", single("cp866", "IBM866")},
    Entry{"ibm855", single("cp855", "IBM855")},
    Entry{"tis_620", single("tis-620", "TIS-620")},
    // further single-byte code pages the detector can name
    Entry{"iso_8859_2", single("iso8859-2", "ISO-8859-2")},
    Entry{"iso_8859_3", single("iso8859-3", "ISO-8859-3")},
    Entry{"iso_8859_4", single("iso8859-4", "ISO-8859-4")},
    Entry{"iso_8859_6", single("iso8859-6", "ISO-8859-6")},
    Entry{"iso_8859_10", single("iso8859-10", "ISO-8859-10")},
    Entry{"iso_8859_11", single("iso8859-11", "ISO-8859-11")},
    Entry{"iso_8859_13", single("iso8859-13", "ISO-8859-13")},
    Entry{"iso_8859_15", single("iso8859-15", "ISO-8859-15")},
    Entry{"iso_8859_16", single("iso8859-16", "ISO-8859-16")},
    Entry{"windows_1250", single("cp1250", "CP1250")},
    Entry{"windows_1256", single("cp1256", "CP1256")},
    Entry{"windows_1257", single("cp1257", "CP1257")},
    Entry{"windows_1258", single("cp1258", "CP1258")},
    Entry{"ibm852", single("cp852", "IBM852")},
    Entry{"mac_centraleurope", single("mac-centraleurope", "MAC-CENTRALEUROPE")},
    Entry{"viscii", single("viscii", "VISCII")},
};

// Plain range tests keep the locale out of the matching, and bytes above 7F count as separators
// whether char is signed or not.
bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.';
}

}  // namespace

// A separator run is only remembered, then written when a name character follows, so a trailing
// run vanishes: "--UTF  16-" gives "utf_16".
std::string fold_name(std::string_view name) {
  std::string folded;
  folded.reserve(name.size());
  bool pending_separator = false;
  for (char c : name) {
    if (!is_name_char(c)) {
      // Stays false until something has been written, which drops a leading run.
      pending_separator = !folded.empty();
      continue;
    }
    if (pending_separator) folded += '_';
    pending_separator = false;
    folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return folded;
}

const Codec* find_codec(std::string_view name) {
  const std::string folded = fold_name(name);
  for (const Entry& entry : kTable) {
    // Points into kTable itself, so the loop has to bind by reference; a copied entry would leave
    // the pointer dangling.
    if (entry.folded == folded) return &entry.codec;
  }
  return nullptr;
}

}  // namespace um::encoding
