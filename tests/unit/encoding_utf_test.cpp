// The hand-written Unicode codecs at their edges: the first invalid sequence
// fails with Python's wording and the offset in the whole input.
#include <gtest/gtest.h>

#include "encoding/codec_table.hpp"
#include "encoding/code_pages.hpp"
#include "encoding/decode_text.hpp"
#include "encoding/utf.hpp"
#include "encoding_test_support.hpp"

namespace um::encoding {
namespace {

using testing::code_points_or_failure;
using testing::hex;

// The input is spelled as hex digits so that zero bytes can stand in a plain C string; as raw
// bytes, the first one would end it. The name is the codec asked for and repeats across rows.
struct UtfCase {
  const char* name;
  const char* bytes;   // hex
  const char* result;  // code points, or "!" + failure
};

// Test names show the case's label, not its bytes.
void PrintTo(const UtfCase& c, std::ostream* os) { *os << c.name; }

class UtfEdges : public ::testing::TestWithParam<UtfCase> {};

// Results are compared as a list of code points, so a NUL or a kept U+FEFF is visible in the
// expected value and in a failure message.
TEST_P(UtfEdges, DecodeOrFail) {
  const UtfCase& c = GetParam();
  EXPECT_EQ(code_points_or_failure(c.name, hex(c.bytes)), c.result)
      << c.name << " " << c.bytes;
}

// A macro because adjacent string literals join at compile time, which a named constant could not
// do inside the table. It is undefined again after the last row.
#define UDE "!UnicodeDecodeError: "
// A fault covers the bytes accepted before the offending one. In E2 82 41 the lead and 82 are fine
// and 41 is not, so positions 0-1 are reported. In E0 80 80 the second byte is already too low for
// E0, so only position 0 is. One byte is reported with its value, several as a range, and running
// out of input has its own reason.
const UtfCase kUtfCases[] = {
    // UTF-8: the limits of each sequence length.
    {"utf-8", "00 7F", "U+0000 U+007F"},
    {"utf-8", "C2 80 DF BF", "U+0080 U+07FF"},
    {"utf-8", "E0 A0 80 ED 9F BF EE 80 80 EF BF BF", "U+0800 U+D7FF U+E000 U+FFFF"},
    {"utf-8", "F0 90 80 80 F4 8F BF BF", "U+10000 U+10FFFF"},
    {"utf-8", "", ""},
    // UTF-8 faults.
    {"utf-8", "C0 80", UDE "'utf-8' codec can't decode byte 0xc0 in position 0: invalid start byte"},
    {"utf-8", "41 80", UDE "'utf-8' codec can't decode byte 0x80 in position 1: invalid start byte"},
    {"utf-8", "F5 80 80 80", UDE "'utf-8' codec can't decode byte 0xf5 in position 0: invalid start byte"},
    {"utf-8", "FF", UDE "'utf-8' codec can't decode byte 0xff in position 0: invalid start byte"},
    {"utf-8", "E0 80 80", UDE "'utf-8' codec can't decode byte 0xe0 in position 0: invalid continuation byte"},
    {"utf-8", "F0 80 80 80", UDE "'utf-8' codec can't decode byte 0xf0 in position 0: invalid continuation byte"},
    {"utf-8", "ED A0 80", UDE "'utf-8' codec can't decode byte 0xed in position 0: invalid continuation byte"},
    {"utf-8", "F4 90 80 80", UDE "'utf-8' codec can't decode byte 0xf4 in position 0: invalid continuation byte"},
    {"utf-8", "E2 82 41", UDE "'utf-8' codec can't decode bytes in position 0-1: invalid continuation byte"},
    {"utf-8", "E2 82", UDE "'utf-8' codec can't decode bytes in position 0-1: unexpected end of data"},
    {"utf-8", "41 F0 9F 98", UDE "'utf-8' codec can't decode bytes in position 1-3: unexpected end of data"},
    {"utf-8", "C3", UDE "'utf-8' codec can't decode byte 0xc3 in position 0: unexpected end of data"},
    // Past the eight-byte ASCII stride, offsets stay exact.
    {"utf-8", "30 31 32 33 34 35 36 37 38 39 41 42 43 44 45 46 C3 A9 FE",
     UDE "'utf-8' codec can't decode byte 0xfe in position 18: invalid start byte"},
    // The mark of UTF-8-SIG counts in the offset.
    {"UTF-8-SIG", "EF BB BF 41 FF", UDE "'utf-8' codec can't decode byte 0xff in position 4: invalid start byte"},
    {"UTF-8-SIG", "EF BB BF EF BB BF", "U+FEFF"},
    // UTF-16.
    {"utf-16le", "3D D8 00 DE 41 00", "U+1F600 U+0041"},
    {"utf-16be", "D8 3D DE 00 00 41", "U+1F600 U+0041"},
    {"utf-16le", "00 DE 41 00", UDE "'utf-16-le' codec can't decode bytes in position 0-1: illegal encoding"},
    {"utf-16le", "3D D8 41 00", UDE "'utf-16-le' codec can't decode bytes in position 0-1: illegal UTF-16 surrogate"},
    {"utf-16le", "3D D8 3D D8 00 DE", UDE "'utf-16-le' codec can't decode bytes in position 0-1: illegal UTF-16 surrogate"},
    {"utf-16le", "41 00 3D D8", UDE "'utf-16-le' codec can't decode bytes in position 2-3: unexpected end of data"},
    {"utf-16le", "41 00 42", UDE "'utf-16-le' codec can't decode byte 0x42 in position 2: truncated data"},
    {"utf-16le", "41 00 3D D8 00", UDE "'utf-16-le' codec can't decode bytes in position 2-4: truncated data"},
    {"utf-16be", "41", UDE "'utf-16-be' codec can't decode byte 0x41 in position 0: truncated data"},
    {"UTF-16", "FE FF D8 00", UDE "'utf-16-be' codec can't decode bytes in position 2-3: unexpected end of data"},
    {"UTF-16", "FF FE FF FE 41 00", "U+FEFF U+0041"},
    // UTF-32.
    {"utf-32le", "FF FF 10 00 00 00 00 00", "U+10FFFF U+0000"},
    {"utf-32be", "00 10 FF FF 00 00 D7 FF", "U+10FFFF U+D7FF"},
    {"utf-32le", "41 00 00 00 00 00 11 00",
     UDE "'utf-32-le' codec can't decode bytes in position 4-7: code point not in range(0x110000)"},
    {"utf-32be", "00 00 DF FF",
     UDE "'utf-32-be' codec can't decode bytes in position 0-3: code point in surrogate code point range(0xd800, 0xe000)"},
    {"utf-32le", "41 00 00 00 42", UDE "'utf-32-le' codec can't decode byte 0x42 in position 4: truncated data"},
    {"UTF-32", "00 00 FE FF 00 00 D8 00",
     UDE "'utf-32-be' codec can't decode bytes in position 4-7: code point in surrogate code point range(0xd800, 0xe000)"},
    // US-ASCII.
    {"ascii", "00 41 7F", "U+0000 U+0041 U+007F"},
    {"ascii", "41 80", UDE "'ascii' codec can't decode byte 0x80 in position 1: ordinal not in range(128)"},
};
#undef UDE

// Without a name generator the tests are numbered by row, so a row inserted in the middle
// renumbers those after it. The codec names could not serve as test names: they repeat and contain
// hyphens.
INSTANTIATE_TEST_SUITE_P(Table, UtfEdges, ::testing::ValuesIn(kUtfCases));

// Each round adds 19 bytes and 13 code points. As 19 leaves 3 when divided by 8, the ASCII run
// starts at each of the eight possible offsets within a stride as the rounds go on, and sequences
// of two, three and four bytes follow it every time.
TEST(Utf8, LongMixedTextRoundTrips) {
  std::string bytes;
  std::u32string expected;
  for (int i = 0; i < 1000; ++i) {
    bytes += "abcdefghij\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    expected += U"abcdefghij\u00E9\u20AC\U0001F600";
  }
  EXPECT_EQ(decode_with(std::string_view("utf-8"), bytes), expected);
}

// The one-byte text against the four-byte decoders it stands in for: the
// same code points, or the same failure, and one byte per code point exactly
// while every code point is below U+0100.
struct NarrowCase {
  // The part before the colon is looked up as a codec, so it must be a valid codec name; the rest
  // only describes the case.
  const char* name;
  std::string bytes;
  // Not checked when decoding fails; such rows hold false.
  bool narrow;  // expected width of a successful result
};

void PrintTo(const NarrowCase& c, std::ostream* os) { *os << c.name; }

class NarrowText : public ::testing::TestWithParam<NarrowCase> {};

// Takes a callable because the two sides of the comparison decode through different functions. A
// failure is turned into the same "!" form as in the shared helper, so failures compare as
// strings, offset included.
template <class Decode>
std::string code_points_or_failure_of(Decode&& decode) {
  try {
    return testing::code_points(decode());
  } catch (const Failure& failure) {
    return "!" + std::string(failure.what());
  }
}

// Decodes the bytes twice, once straight to four-byte text and once through decode_text_with, and
// expects equal code points or equal failures. The width is looked at separately, since a result
// that is right but needlessly wide would pass the first comparison.
TEST_P(NarrowText, SameAsFourByteDecoding) {
  const NarrowCase& c = GetParam();
  // "UTF-8-SIG: mark, then wide" gives "UTF-8-SIG". A name without a colon is used whole, because
  // substr accepts npos as a length.
  const std::string label = std::string(c.name).substr(0, std::string(c.name).find(':'));
  const Codec* codec = find_codec(label);
  ASSERT_NE(codec, nullptr) << label;
  // decode_utf8 does not choose the codec's treatment of a mark, so the test passes the three
  // bytes to skip. Only one mark is skipped, and only for UTF-8-SIG. The whole input is still
  // handed over, which keeps fault offsets counted from its first byte.
  const std::size_t skip = codec->kind == CodecKind::kUtf8Sig && c.bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  const std::string wide = code_points_or_failure_of([&] {
    // The default branch reads the bytes as UTF-8, so it suits only the two UTF-8 kinds. A row for
    // a codec of another kind needs its own branch first, or it would be compared with the wrong
    // decoder.
    switch (codec->kind) {
      case CodecKind::kAscii:
        return decode_ascii(c.bytes);
      case CodecKind::kSingleByte:
        return decode_single_byte(*codec, c.bytes);
      case CodecKind::kUtf16:
      case CodecKind::kUtf16Le:
      case CodecKind::kUtf16Be:
        // The codec deals with the mark and the byte order itself here, so skip plays no part.
        return decode_with(std::string_view(label), c.bytes);
      default:
        return decode_utf8(c.bytes, skip);
    }
  });
  bool narrow = false;
  const std::string text = code_points_or_failure_of([&] {
    Text t = decode_text_with(std::string_view(label), c.bytes);
    // Has to be read before the next line, which moves the text out. If decoding throws, narrow
    // keeps its initial false.
    narrow = t.is_narrow();
    return std::move(t).to_u32string();
  });
  EXPECT_EQ(text, wide);
  // A failure has no text and so no width to compare.
  if (!wide.starts_with("!")) {
    EXPECT_EQ(narrow, c.narrow);
  }
}

std::string times(std::string_view unit, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += unit;
  return out;
}

// 1003 bytes: 125 full strides of eight and three bytes over, so the end of the text is reached
// outside a full stride.
const std::string kLong = times("abcdefgh", 125) + "xyz";  // past many eight-byte strides
// 600 bytes for 300 code points, so positions in the input and in the output drift apart; a fault
// after this text shows whether the offset is counted in bytes.
const std::string kLatin = times("\xC3\xA9", 300);         // U+00E9, two bytes each

// Code points below U+0100, given one per byte, as UTF-16 units.
std::string utf16(std::string_view one_byte, bool big_endian = false) {
  std::string out;
  // The braces matter: they make a string of these two characters, while parentheses would take
  // the first as a repeat count. 0xE9 becomes E9 00, or 00 E9 in big-endian order.
  for (char c : one_byte) out += big_endian ? std::string{'\0', c} : std::string{c, '\0'};
  return out;
}
// 300 units, from U+0080 and U+00FF, the ends of the upper half of the one-byte range, and U+00E9
// between them.
const std::string kLatinUnits = utf16(times("\xE9\xFF\x80", 100));

// Rows differ in where the first code point from U+0100 up appears, since the text must change
// width there without losing what it holds. In "wide after a long prefix" 1303 code points from
// 1603 bytes are already stored when U+1F600 arrives. The texts used here must stay defined above
// the table, which copies them while it is initialized.
const NarrowCase kNarrowCases[] = {
    {"utf-8: ASCII", kLong, true},
    {"utf-8: empty", "", true},
    {"utf-8: U+0080 and U+00FF", "\xC2\x80" + kLong + "\xC3\xBF", true},
    {"utf-8: U+0100 alone", "\xC4\x80", false},
    {"utf-8: wide at the start", "\xE2\x82\xAC" + kLong, false},
    {"utf-8: wide after a long prefix", kLong + kLatin + "\xF0\x9F\x98\x80" + kLong, false},
    {"utf-8: wide at the very end", kLatin + kLong + "\xC4\xA7", false},
    {"utf-8: fault after a one-byte prefix", kLong + kLatin + "\xFF" + kLong, false},
    {"utf-8: cut off after a one-byte prefix", kLatin + kLong + "\xE2\x82", false},
    {"utf-8: fault after the widening", kLong + "\xE2\x82\xAC" + kLong + "\xC3\x28", false},
    {"utf-8: cut off after the widening", kLatin + "\xC5\x93" + kLong + "\xF0\x9F\x98", false},
    {"UTF-8-SIG: mark and Latin-1", "\xEF\xBB\xBF" + kLatin, true},
    {"UTF-8-SIG: mark, then wide", "\xEF\xBB\xBF\xE2\x82\xAC" + kLong, false},
    {"UTF-8-SIG: a second mark is text", "\xEF\xBB\xBF" + kLong + "\xEF\xBB\xBF", false},
    {"UTF-8-SIG: fault after the mark", "\xEF\xBB\xBF" + kLatin + "\x80", false},
    {"ascii: long", kLong, true},
    {"ascii: fault at the end", kLong + "\x80", false},
    {"ISO-8859-1: every byte", [] {
       std::string all;
       // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
       // loop. ISO-8859-1 maps each byte to the code point of the same number, so all 256 fit one
       // byte each.
       for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
       return all;
     }(), true},
    {"WINDOWS-1252: U+20AC after a prefix", kLong + "\x80" + kLong, false},
    {"WINDOWS-1252: unassigned byte after a prefix", kLong + "\xE9\x81", false},
    {"WINDOWS-1252: unassigned after a wide character", kLong + "\x80\x81", false},
    {"WINDOWS-1251: wide at the start", "\xC0" + kLong, false},
    {"UTF-16: little-endian mark, Latin-1", "\xFF\xFE" + kLatinUnits + utf16(kLong), true},
    {"UTF-16: big-endian mark", "\xFE\xFF" + utf16(kLong + "\xE9", true), true},
    {"UTF-16: no mark reads little-endian", utf16(kLong), true},
    {"UTF-16: only the mark", "\xFF\xFE", true},
    {"UTF-16: U+0100 after a prefix", "\xFF\xFE" + utf16(kLong) + std::string("\x00\x01", 2), false},
    {"UTF-16: big-endian, U+0100 at the start", "\xFE\xFF" + std::string("\x01\x00", 2) + utf16(kLong, true), false},
    {"UTF-16: a surrogate pair", utf16(kLong) + "\x3D\xD8\x00\xDE", false},
    {"UTF-16: a lone low surrogate", utf16(kLong) + std::string("\x00\xDC", 2) + utf16("a"), false},
    {"UTF-16: an odd byte at the end", "\xFF\xFE" + utf16(kLong) + "a", false},
    {"UTF-16LE: a mark is text", "\xFF\xFE" + utf16("ab"), false},
    {"UTF-16BE: Latin-1", utf16(times("\xE9z", 50), true), true},
};

// Numbered by row as well: the names contain spaces and colons, which test names may not.
INSTANTIATE_TEST_SUITE_P(Table, NarrowText, ::testing::ValuesIn(kNarrowCases));

}  // namespace
}  // namespace um::encoding
