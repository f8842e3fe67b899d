// Tests of the manifest's file form: the byte-order mark, UTF-16LE code units,
// CR LF line ends, nothing after the text, and the surrogate failure.
#include "manifest_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "failure.hpp"
#include "json_text.hpp"

namespace um {
namespace {

// Checks manifest_file_bytes against exact byte sequences and exact failure messages. Expected
// bytes are spelled out as integers and compared whole, so a wrong mark, unit order or line end
// shows up as a mismatch. Two tests first build a Value tree and pass it through to_json_text, so
// they cover the text layout and its encoding together; the others hand over raw code points.
// Failing inputs go through a helper that turns the thrown Failure into one comparable string.
std::string bytes_of(std::initializer_list<int> values) {
  std::string bytes;
  // The values arrive as int because 0xFF in a list of char would be a narrowing error where char
  // is signed; the cast keeps the low eight bits.
  for (const int b : values) bytes.push_back(static_cast<char>(b));
  return bytes;
}

std::string failure_of(std::u32string_view text) {
  try {
    // The bytes are dropped, since only the throw matters here. An exception of another type is
    // not caught and fails the running test.
    manifest_file_bytes(text);
  } catch (const Failure& failure) {
    return failure.kind() + ": " + failure.message();
  }
  return "no failure";
}

// The text has 20 code points, two of them line feeds that each gain a carriage return: 22 units
// of two bytes, plus the two-byte mark, give 46.
TEST(ManifestFileBytes, EmptyManifestIsExactly46Bytes) {
  Object record;
  record.set(Value(U"Contents"), Value(Array{}));
  const std::string expected =
      bytes_of({0xFF, 0xFE, 0x7B, 0x00, 0x0D, 0x00, 0x0A, 0x00, 0x20, 0x00, 0x20, 0x00,
                0x22, 0x00, 0x43, 0x00, 0x6F, 0x00, 0x6E, 0x00, 0x74, 0x00, 0x65, 0x00,
                0x6E, 0x00, 0x74, 0x00, 0x73, 0x00, 0x22, 0x00, 0x3A, 0x00, 0x20, 0x00,
                0x5B, 0x00, 0x5D, 0x00, 0x0D, 0x00, 0x0A, 0x00, 0x7D, 0x00});
  EXPECT_EQ(manifest_file_bytes(to_json_text(Value(std::move(record)))), expected);
}

// U+1F600 shows the pair arithmetic: less 0x10000 it is 0xF600, whose upper ten bits 0x3D give
// D83D and lower ten bits 0x200 give DE00, each stored low byte first.
TEST(ManifestFileBytes, CodePointsAsLittleEndianUnits) {
  const std::vector<std::pair<std::u32string, std::string>> cases = {
      {U"", bytes_of({0xFF, 0xFE})},
      {U"A", bytes_of({0xFF, 0xFE, 0x41, 0x00})},
      {U"é", bytes_of({0xFF, 0xFE, 0xE9, 0x00})},
      {U"€", bytes_of({0xFF, 0xFE, 0xAC, 0x20})},
      {U"\U0001F600", bytes_of({0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE})},
      {U"\U00010000\U0010FFFF",
       bytes_of({0xFF, 0xFE, 0x00, 0xD8, 0x00, 0xDC, 0xFF, 0xDB, 0xFF, 0xDF})},
      // A mark inside the text is an ordinary character.
      {U"\"\ufeff\"", bytes_of({0xFF, 0xFE, 0x22, 0x00, 0xFF, 0xFE, 0x22, 0x00})},
      {std::u32string(1, U'\0'), bytes_of({0xFF, 0xFE, 0x00, 0x00})},
      // Only the line feed is translated.
      {U"\n", bytes_of({0xFF, 0xFE, 0x0D, 0x00, 0x0A, 0x00})},
      {U"\n\n", bytes_of({0xFF, 0xFE, 0x0D, 0x00, 0x0A, 0x00, 0x0D, 0x00, 0x0A, 0x00})},
      {U"\u0085\u2028\u2029", bytes_of({0xFF, 0xFE, 0x85, 0x00, 0x28, 0x20, 0x29, 0x20})},
      {U"\uffff\ue000\ud7ff", bytes_of({0xFF, 0xFE, 0xFF, 0xFF, 0x00, 0xE0, 0xFF, 0xD7})},
  };
  for (const auto& [text, bytes] : cases) EXPECT_EQ(manifest_file_bytes(text), bytes);
}

TEST(ManifestFileBytes, LineEndsAndSizeOfARealManifest) {
  Object descriptor;
  descriptor.set(Value(U"Name"), Value(U"Caf\u00e9 \U0001F600"));
  descriptor.set(Value(U"List"), Value(Array{Value(1.5), Value(Null{})}));
  Object entry;
  entry.set(Value(U"File"), Value(U"../../../A/A.uplugin"));
  entry.set(Value(U"Descriptor"), Value(std::move(descriptor)));
  Object record;
  record.set(Value(U"Contents"), Value(Array{Value(std::move(entry))}));
  const std::u32string text = to_json_text(Value(std::move(record)));
  const std::string bytes = manifest_file_bytes(text);

  // The last line has no line feed after it, hence the added one.
  const std::size_t lines =
      1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), U'\n'));
  const std::string crlf = bytes_of({0x0D, 0x00, 0x0A, 0x00});
  std::size_t line_ends = 0;
  for (std::size_t at = bytes.find(crlf); at != std::string::npos; at = bytes.find(crlf, at + 1))
    ++line_ends;
  EXPECT_EQ(line_ends, lines - 1);
  // One unit per code point, one more per line end and per pair.
  EXPECT_EQ(bytes.size(), 2 + 2 * (text.size() + (lines - 1) + 1));
  // The last unit is the closing brace, so no line end follows the text.
  EXPECT_EQ(bytes.substr(bytes.size() - 2), bytes_of({0x7D, 0x00}));
  // Searching from offset 1 skips the leading mark and proves that no second one follows.
  EXPECT_EQ(bytes.find(bytes_of({0xFF, 0xFE}), 1), std::string::npos);
}

TEST(ManifestFileBytes, SurrogateCodePointFails) {
  const std::vector<std::pair<std::u32string, const char*>> cases = {
      {std::u32string{0xDC80}, "'\\udc80' in position 0"},
      // Each earlier line feed counts twice: it is encoded as CR LF.
      {std::u32string(U"{\n  \"../") + std::u32string{0xDC80} + U"\"\n}",
       "'\\udc80' in position 9"},
      {std::u32string(U"{\n\n  \"abc") + std::u32string{0xD800}, "'\\ud800' in position 11"},
      {std::u32string(U"\U0001F600é") + std::u32string{0xDFFF, 0xDC80}, "'\\udfff' in position 2"},
  };
  for (const auto& [text, where] : cases) {
    EXPECT_EQ(failure_of(text),
              std::string("UnicodeEncodeError: 'utf-16' codec can't encode character ") + where +
                  ": surrogates not allowed");
  }
}

// 0x110000 is one past the last code point a surrogate pair can express. The line feed takes
// positions 2 and 3, which puts the bad character at 4.
TEST(ManifestFileBytes, BeyondUnicodeFailsRatherThanCorrupting) {
  EXPECT_EQ(
      failure_of(std::u32string(U"ab\n") + std::u32string{0x110000}),
      "UnicodeEncodeError: 'utf-16' codec can't encode character '\\U00110000' in position 4: "
      "not a Unicode code point");
}

}  // namespace
}  // namespace um
