// The code pages and East Asian encodings: every single-byte code page's
// unassigned bytes against the published tables, the corrections to glibc's,
// the strictness of the multi-byte codecs, and HZ.
#include <gtest/gtest.h>

#include <set>

#include "encoding_test_support.hpp"

namespace um::encoding {
namespace {

using testing::code_points_or_failure;
using testing::hex;

// One code page and the bytes it must reject. Each byte outside `unassigned` must decode to
// exactly one character, so an empty set demands that all 256 bytes decode.
struct CodePage {
  const char* name;
  std::set<int> unassigned;
};

// Both ends are included: span(0x8C, 0x90) holds the five bytes 8C, 8D, 8E, 8F and 90. If `from`
// is above `to`, the set is empty.
std::set<int> span(int from, int to) {
  std::set<int> bytes;
  for (int b = from; b <= to; ++b) bytes.insert(b);
  return bytes;
}

// Union of the parts, which lets a table row mix single bytes in braces with ranges from span(). A
// byte named in two parts counts once.
std::set<int> join(std::initializer_list<std::set<int>> parts) {
  std::set<int> all;
  for (const auto& part : parts) all.insert(part.begin(), part.end());
  return all;
}

// For example, TIS-620 lists nine bytes: A0, the four from DB to DE and the four from FC to FF.
// Its bytes 80 to 9F are absent from the set, so they have to decode.
const CodePage kCodePages[] = {
    {"windows-1251", {0x98}},
    {"Windows-1252", {0x81, 0x8D, 0x8F, 0x90, 0x9D}},
    {"windows-1253", join({{0x81, 0x88, 0x8A}, span(0x8C, 0x90), {0x98, 0x9A}, span(0x9C, 0x9F), {0xAA, 0xD2, 0xFF}})},
    {"Windows-1254", join({{0x81}, span(0x8D, 0x90), {0x9D, 0x9E}})},
    {"windows-1255", join({{0x81, 0x8A}, span(0x8C, 0x90), {0x9A}, span(0x9C, 0x9F), {0xCA}, span(0xD9, 0xDF), {0xFB, 0xFC, 0xFF}})},
    {"ISO-8859-7", {0xAE, 0xD2, 0xFF}},
    {"ISO-8859-8", join({{0xA1}, span(0xBF, 0xDE), {0xFB, 0xFC, 0xFF}})},
    {"TIS-620", join({{0xA0}, span(0xDB, 0xDE), span(0xFC, 0xFF)})},
    {"ISO-8859-1", {}},
    {"ISO-8859-5", {}},
    {"ISO-8859-9", {}},
    {"KOI8-R", {}},
    {"MacCyrillic", {}},
    {"IBM855", {}},
    {"IBM866", {}},
};

// Each byte is decoded alone, as a whole input of length one, so a failure can only be reported at
// position 0.
TEST(SingleByte, UnassignedBytesFailAndAllOthersDecode) {
  for (const CodePage& page : kCodePages) {
    for (int b = 0; b < 256; ++b) {
      const std::string byte(1, static_cast<char>(b));
      const std::string got = code_points_or_failure(page.name, byte);
      if (page.unassigned.contains(b)) {
        // Only the kind and the tail of the message are checked here, because the codec's name and
        // the byte differ from case to case; full messages are compared in the Mappings table.
        EXPECT_TRUE(got.starts_with("!UnicodeDecodeError: ") &&
                    got.ends_with("in position 0: character maps to <undefined>"))
            << page.name << " byte " << b << ": " << got;
        continue;
      }
      // An assertion that ends the test, because decode_with below would meet the same failure,
      // this time as an exception instead of a text starting with "!".
      ASSERT_FALSE(got.starts_with("!")) << page.name << " byte " << b << ": " << got;
      const std::u32string text = decode_with(std::string_view(page.name), byte);
      // Must hold before text[0] is read: an empty result has no first character to compare.
      ASSERT_EQ(text.size(), 1u) << page.name << " byte " << b;
      // The lower half is plain ASCII in each of these pages, so a byte there equals its code
      // point, as 41 gives U+0041.
      if (b < 0x80) {
        EXPECT_EQ(text[0], static_cast<char32_t>(b)) << page.name << " byte " << b;
      }
      // A byte order mark would count as one character and so pass the size check above; it has to
      // be ruled out separately.
      EXPECT_NE(text[0], U'\uFEFF') << page.name << " byte " << b;
    }
  }
}

// `bytes` is spaced hex such as "82 A0", turned into raw bytes by hex(). `result` is compared as a
// whole, so spacing, letter case and the wording of a failure all matter.
struct Mapping {
  const char* name;
  const char* bytes;   // hex
  const char* result;  // code points, or "!" + failure
};

// Test names show the case's label, not its bytes.
void PrintTo(const Mapping& c, std::ostream* os) { *os << c.name; }

class Mappings : public ::testing::TestWithParam<Mapping> {};

// Success and failure both arrive as text, so one comparison serves either kind of row.
TEST_P(Mappings, DecodeOrFail) {
  const Mapping& m = GetParam();
  EXPECT_EQ(code_points_or_failure(m.name, hex(m.bytes)), m.result) << m.name << " " << m.bytes;
}

// Joined to the literal after it by the compiler, so each failing row still holds a single string.
// The name is undefined again right after the table.
#define UDE "!UnicodeDecodeError: "
// Positions count input bytes, escapes included: in "7E 7B 30" the cut-off 30 is at position 2,
// after the two bytes of "~{". For a bad pair the lead byte is reported, so EUC-KR "B0 81" names
// b0 at position 0. "Incomplete" means the input ended inside a sequence, as in SHIFT_JIS "41 82";
// with a wrong byte after the lead, "41 82 20", it is "illegal".
const Mapping kMappings[] = {
    // The published tables where glibc's differ.
    {"TIS-620", "80 9F A1", "U+0080 U+009F U+0E01"},
    {"MacCyrillic", "FF 80", "U+20AC U+0410"},
    // Spot checks, and one byte becomes one character: no composing.
    {"Windows-1252", "80 9F", "U+20AC U+0178"},
    {"ISO-8859-1", "80 FF", "U+0080 U+00FF"},
    {"windows-1255", "E9 C4", "U+05D9 U+05B4"},
    {"KOI8-R", "C1 FF", "U+0430 U+042A"},
    {"windows-1251", "41 98", UDE "'cp1251' codec can't decode byte 0x98 in position 1: character maps to <undefined>"},
    // Code pages the detector names beyond the table.
    {"ISO-8859-2", "B1", "U+0105"},
    {"WINDOWS-1250", "8A", "U+0160"},
    {"WINDOWS-1258", "61 EC", "U+0061 U+0301"},
    {"IBM852", "A5", "U+0105"},
    {"ISO-8859-3", "A5", UDE "'iso8859-3' codec can't decode byte 0xa5 in position 0: character maps to <undefined>"},
    // Multi-byte: characters, stray bytes, cut-off sequences.
    {"SHIFT_JIS", "82 A0 41 C8", "U+3042 U+0041 U+FF88"},
    {"SHIFT_JIS", "41 82 20", UDE "'shift_jis' codec can't decode byte 0x82 in position 1: illegal multibyte sequence"},
    {"SHIFT_JIS", "41 82", UDE "'shift_jis' codec can't decode byte 0x82 in position 1: incomplete multibyte sequence"},
    {"SHIFT_JIS", "87 40", UDE "'shift_jis' codec can't decode byte 0x87 in position 0: illegal multibyte sequence"},
    {"CP932", "87 40", "U+2460"},
    {"EUC-JP", "A4 A2 8E B1", "U+3042 U+FF71"},
    {"EUC-JP", "41 81", UDE "'euc_jp' codec can't decode byte 0x81 in position 1: illegal multibyte sequence"},
    {"GB2312", "B0 A1", "U+554A"},
    {"GB2312", "81 40", UDE "'gb2312' codec can't decode byte 0x81 in position 0: illegal multibyte sequence"},
    {"GB2312", "B0", UDE "'gb2312' codec can't decode byte 0xb0 in position 0: incomplete multibyte sequence"},
    {"EUC-KR", "B0 A1", "U+AC00"},
    {"EUC-KR", "81 41", UDE "'euc_kr' codec can't decode byte 0x81 in position 0: illegal multibyte sequence"},
    {"EUC-KR", "B0 81", UDE "'euc_kr' codec can't decode byte 0xb0 in position 0: illegal multibyte sequence"},
    {"CP949", "81 41 B0 A1", "U+AC02 U+AC00"},
    {"Big5", "A4 40", "U+4E00"},
    {"Big5", "A4 40 80", UDE "'big5' codec can't decode byte 0x80 in position 2: illegal multibyte sequence"},
    {"Johab", "88 61", "U+AC00"},
    {"ISO-2022-JP", "1B 24 42 24 22 1B 28 42 41", "U+3042 U+0041"},
    {"ISO-2022-JP", "1B 28 4A 5C", "U+00A5"},
    {"ISO-2022-JP", "41 1B 24 28 44 22 22", UDE "'iso2022_jp' codec can't decode byte 0x1b in position 1: illegal multibyte sequence"},
    {"ISO-2022-JP", "41 0E", UDE "'iso2022_jp' codec can't decode byte 0x0e in position 1: illegal multibyte sequence"},
    {"ISO-2022-JP", "80", UDE "'iso2022_jp' codec can't decode byte 0x80 in position 0: illegal multibyte sequence"},
    {"ISO-2022-KR", "1B 24 29 43 0E 30 21 0F 41", "U+AC00 U+0041"},
    {"ISO-2022-KR", "1B 24 5A", UDE "'iso2022_kr' codec can't decode byte 0x1b in position 0: illegal multibyte sequence"},
    // HZ: outside the escapes ASCII, "~~" and "~" line feed; inside, GB2312
    // pairs of bytes 21..7E.
    {"HZ-GB-2312", "41 7E 7E 42", "U+0041 U+007E U+0042"},
    {"HZ-GB-2312", "41 7E 0A 42", "U+0041 U+0042"},
    {"HZ-GB-2312", "7E 7B 30 21 7E 7D 41", "U+554A U+0041"},
    {"HZ-GB-2312", "7E 7B 30 21", "U+554A"},
    {"HZ-GB-2312", "7E 41", UDE "'hz' codec can't decode byte 0x7e in position 0: illegal multibyte sequence"},
    {"HZ-GB-2312", "41 7E", UDE "'hz' codec can't decode byte 0x7e in position 1: incomplete multibyte sequence"},
    {"HZ-GB-2312", "7E 7D", UDE "'hz' codec can't decode byte 0x7e in position 0: illegal multibyte sequence"},
    {"HZ-GB-2312", "7E 7B 7E 7E 7E 7D", UDE "'hz' codec can't decode byte 0x7e in position 2: illegal multibyte sequence"},
    {"HZ-GB-2312", "7E 7B 7E 7B", UDE "'hz' codec can't decode byte 0x7e in position 2: illegal multibyte sequence"},
    {"HZ-GB-2312", "7E 7B 30", UDE "'hz' codec can't decode byte 0x30 in position 2: incomplete multibyte sequence"},
    {"HZ-GB-2312", "7E 7B 2A 21 7E 7D", UDE "'hz' codec can't decode byte 0x2a in position 2: illegal multibyte sequence"},
    {"HZ-GB-2312", "7E 7B 0A 21 7E 7D", UDE "'hz' codec can't decode byte 0x0a in position 2: illegal multibyte sequence"},
    {"HZ-GB-2312", "7E 7B 30 7F", UDE "'hz' codec can't decode byte 0x30 in position 2: illegal multibyte sequence"},
    {"HZ-GB-2312", "41 B0 A1", UDE "'hz' codec can't decode byte 0xb0 in position 1: illegal multibyte sequence"},
};
#undef UDE

// Makes each row a test of its own, numbered by its place in the table. A row inserted in the
// middle shifts the numbers of those after it, which matters to filters that select by number.
INSTANTIATE_TEST_SUITE_P(Table, Mappings, ::testing::ValuesIn(kMappings));

TEST(MultiByte, LongInputCrossesTheConversionBuffer) {
  // More output than one iconv call's buffer holds.
  std::string bytes;
  std::u32string expected;
  // Each round adds three bytes and two characters, which makes 60000 bytes and 40000 characters
  // in all.
  for (int i = 0; i < 20000; ++i) {
    // The literal is split because a hex escape takes in every hex digit that follows: written
    // together, "\xA0a" would be read as one escape.
    bytes += "\x82\xA0" "a";
    expected += U"\u3042a";
  }
  // A lone lead byte behind the good text, at offset 60000.
  bytes += "\x82";
  // Without the last byte the input is whole, so this compares the complete text and would show a
  // character lost or doubled where one buffer ends and the next begins.
  EXPECT_EQ(decode_with(std::string_view("SHIFT_JIS"), bytes.substr(0, bytes.size() - 1)), expected);
  // The position must count from the start of the whole input, not from the start of the last
  // converted piece.
  EXPECT_EQ(code_points_or_failure("SHIFT_JIS", bytes),
            "!UnicodeDecodeError: 'shift_jis' codec can't decode byte 0x82 in position 60000: "
            "incomplete multibyte sequence");
}

}  // namespace
}  // namespace um::encoding
