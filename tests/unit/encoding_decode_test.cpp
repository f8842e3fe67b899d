// Descriptor text decoding as import_json uses it: the detected name and the
// text (or the failure) for byte inputs of each kind the detector tells
// apart, and the way a name selects its codec.
#include <gtest/gtest.h>

#include <random>

#include "encoding/decode_text.hpp"
#include "encoding_test_support.hpp"

namespace um::encoding {
namespace {

using testing::hex;
using testing::decoded;
using testing::outcome;

constexpr const char* kNoEncoding =
    "!LookupError: no encoding could be detected for the descriptor's bytes";

struct Case {
  const char* label;
  std::string bytes;
  std::optional<std::string> name;  // what detect reports
  std::string result;               // the text as UTF-8, or "!" + failure
};

// Test names show the case's label, not its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.label; }

class DetectAndDecode : public ::testing::TestWithParam<Case> {};

TEST_P(DetectAndDecode, NamesAndDecodes) {
  const Case& c = GetParam();
  EXPECT_EQ(detect(c.bytes), c.name);
  EXPECT_EQ(outcome(detect(c.bytes), c.bytes), c.result);
  EXPECT_EQ(outcome(c.name, c.bytes), c.result);
}

const Case kCases[] = {
    // Byte-order marks: the mark names the encoding and is removed.
    {"utf8_mark", hex("EF BB BF") + "{\"a\":1}", "UTF-8-SIG", "{\"a\":1}"},
    {"utf8_mark_then_malformed", hex("EF BB BF 7B C3 28"), "UTF-8-SIG",
     "!UnicodeDecodeError: 'utf-8' codec can't decode byte 0xc3 in position 4: invalid continuation byte"},
    {"utf16_le_mark", hex("FF FE 7B 00 A9 03 7D 00"), "UTF-16", "{\u03A9}"},
    {"utf16_be_mark", hex("FE FF 00 7B 03 A9 00 7D"), "UTF-16", "{\u03A9}"},
    {"utf16_mark_odd_length", hex("FF FE 7B 00 7D"), "UTF-16",
     "!UnicodeDecodeError: 'utf-16-le' codec can't decode byte 0x7d in position 4: truncated data"},
    {"utf16_mark_only", hex("FF FE"), "UTF-16", ""},
    {"utf32_le_mark", hex("FF FE 00 00 7B 00 00 00 00 F6 01 00"), "UTF-32", "{\U0001F600"},
    {"utf32_be_mark", hex("00 00 FE FF 00 01 F6 00 00 00 00 7D"), "UTF-32", "\U0001F600}"},
    {"utf32_mark_cut_unit", hex("FF FE 00 00 7B 00 00"), "UTF-32",
     "!UnicodeDecodeError: 'utf-32-le' codec can't decode bytes in position 4-6: truncated data"},
    {"ucs4_3412_mark", hex("FE FF 00 00 00 7B 00 00"), "X-ISO-10646-UCS-4-3412",
     "!LookupError: unknown encoding: X-ISO-10646-UCS-4-3412"},
    {"ucs4_2143_mark", hex("00 00 FF FE 00 00 7B 00"), "X-ISO-10646-UCS-4-2143",
     "!LookupError: unknown encoding: X-ISO-10646-UCS-4-2143"},
    // Zero bytes of UTF-16 and UTF-32 without a mark.
    {"utf16le_no_mark", hex("7B 00 22 00 61 00 22 00 7D 00"), "utf-16le", "{\"a\"}"},
    {"utf16be_no_mark", hex("00 7B 00 22 00 61 00 22 00 7D"), "utf-16be", "{\"a\"}"},
    {"utf32le_no_mark", hex("7B 00 00 00 7D 00 00 00"), "utf-32le", "{}"},
    {"utf32be_no_mark", hex("00 00 00 7B 00 00 00 7D"), "utf-32be", "{}"},
    // 7-bit input with escapes: only a confirmed escape encoding is named.
    {"hz", "{\"a\": \"~{<:Ky2;S{#,NpJ)l6HK!#~}\"}", "HZ-GB-2312",
     "{\"a\": \"\u5DF1\u6240\u4E0D\u6B32\uFF0C\u52FF\u65BD\u65BC\u4EBA\u3002\"}"},
    {"iso2022_jp", hex("1B 24 42 24 33 24 73 24 4B 24 41 24 4F 1B 28 42"), "ISO-2022-JP",
     "\u3053\u3093\u306B\u3061\u306F"},
    {"iso2022_kr", hex("1B 24 29 43 0E 30 21 0F 41"), "ISO-2022-KR", "\uAC00A"},
    {"tilde_brace_unconfirmed", "{\"a\": \"~{\"}", std::nullopt, kNoEncoding},
    {"escape_unconfirmed", "{\"a\": \"\x1B\"}", std::nullopt, kNoEncoding},
    // Well-formed UTF-8 without a mark is UTF-8, never a code page.
    {"utf8_short_latin", "caf\xC3\xA9", "utf-8", "caf\u00E9"},
    {"utf8_emoji", "{\"x\": \"\xF0\x9F\x98\x80\"}", "utf-8", "{\"x\": \"\U0001F600\"}"},
    // 7-bit text.
    {"ascii", "{\"a\": [1, 2]}", "ascii", "{\"a\": [1, 2]}"},
    {"ascii_with_nul", std::string("{\0}", 3), "ascii", std::string("{\0}", 3)},
    {"ascii_with_few_nuls", std::string("{\"Name\": \"a\0b\0\", \"V\": 1}", 24), "ascii",
     std::string("{\"Name\": \"a\0b\0\", \"V\": 1}", 24)},
    // Nothing to look at.
    {"no_bytes", "", std::nullopt, kNoEncoding},
};

INSTANTIATE_TEST_SUITE_P(Groups, DetectAndDecode, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(DecodeDescriptorText, DetectsThenDecodes) {
  EXPECT_EQ(decode_descriptor_text(hex("FF FE 41 00")), U"A");
  EXPECT_THROW(decode_descriptor_text(""), Failure);
}

TEST(CodecSelection, NamesWithoutCodecFailWhateverTheBytes) {
  for (const char* name : {"EUC-TW", "ISO-2022-CN", "X-ISO-10646-UCS-4-3412", "X-ISO-10646-UCS-4-2143"}) {
    EXPECT_EQ(decoded(name, "{}"), std::string("!LookupError: unknown encoding: ") + name);
  }
  EXPECT_EQ(decoded("KLINGON", "{}"), "!LookupError: unknown encoding: KLINGON");
}

TEST(CodecSelection, CaseAndPunctuationRunsAreIgnored) {
  // C0 is U+0410 in Windows code page 1251.
  for (const char* name : {"windows-1251", "Windows-1251", "WINDOWS_1251", "  windows -_ 1251--"}) {
    EXPECT_EQ(decoded(name, "\xC0"), "\u0410") << name;
  }
  for (const char* name : {"utf-16le", "UTF_16LE", "Utf 16le"}) {
    EXPECT_EQ(decoded(name, hex("41 00")), "A") << name;
  }
  // A run counts as one "_", and no run is no "_"; "." is kept.
  EXPECT_EQ(decoded("windows1251", "\xC0"), "!LookupError: unknown encoding: windows1251");
  EXPECT_EQ(decoded("iso.8859.1", "A"), "!LookupError: unknown encoding: iso.8859.1");
}

TEST(CodecSelection, MarksAreRemovedOnlyByTheirOwnCodec) {
  // Fixed-order and plain UTF-8 codecs keep a leading mark as U+FEFF.
  EXPECT_EQ(decoded("utf-8", hex("EF BB BF 41")), "\uFEFFA");
  EXPECT_EQ(decoded("utf-16le", hex("FF FE 41 00")), "\uFEFFA");
  EXPECT_EQ(decoded("utf-32be", hex("00 00 FE FF 00 00 00 41")), "\uFEFFA");
  // The mark-reading codecs without a mark: UTF-8-SIG reads plain UTF-8,
  // UTF-16 and UTF-32 read little-endian.
  EXPECT_EQ(decoded("UTF-8-SIG", "A"), "A");
  EXPECT_EQ(decoded("UTF-16", hex("41 00")), "A");
  EXPECT_EQ(decoded("UTF-32", hex("41 00 00 00")), "A");
}

TEST(CodecSelection, EveryCodecFailsCleanlyOnJunk) {
  const char* names[] = {
      "UTF-8-SIG", "UTF-32", "UTF-16", "utf-32be", "utf-32le", "utf-16be", "utf-16le",
      "HZ-GB-2312", "ISO-2022-JP", "ISO-2022-KR", "utf-8", "SHIFT_JIS", "CP932", "EUC-JP",
      "GB2312", "EUC-KR", "CP949", "Big5", "Johab", "windows-1251", "KOI8-R", "ISO-8859-5",
      "MacCyrillic", "IBM866", "IBM855", "ISO-8859-7", "windows-1253", "TIS-620", "ISO-8859-9",
      "windows-1255", "ISO-8859-8", "ISO-8859-1", "ascii", "Windows-1252", "Windows-1254",
      "ISO-8859-2", "ISO-8859-6", "ISO-8859-11", "WINDOWS-1250", "WINDOWS-1256", "WINDOWS-1257",
      "WINDOWS-1258", "IBM852", "MAC-CENTRALEUROPE", "VISCII"};
  std::mt19937 engine(42);
  for (int round = 0; round < 40; ++round) {
    std::string bytes(1 + engine() % 300, '\0');
    // Half the rounds 7-bit, where the escape encodings do their work.
    const unsigned mask = round % 2 == 0 ? 0x7F : 0xFF;
    for (char& b : bytes) b = static_cast<char>(engine() & mask);
    for (const char* name : names) {
      const std::string result = decoded(name, bytes);
      if (result.starts_with("!")) {
        EXPECT_TRUE(result.starts_with("!UnicodeDecodeError: '")) << name << ": " << result;
      }
    }
  }
}

}  // namespace
}  // namespace um::encoding
