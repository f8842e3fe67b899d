// Tests of the text helpers whose fast paths for ASCII must give what the
// general path gives.
#include "unicode.hpp"

#include <gtest/gtest.h>

namespace um {
namespace {

// Every ASCII character lower-cases alone (the ASCII path) as it does next to
// a non-ASCII letter (the path through ICU).
TEST(FullLower, AsciiAgreesWithTheGeneralMapping) {
  for (char32_t c = 0; c < 0x80; ++c) {
    SCOPED_TRACE(static_cast<unsigned>(c));
    const std::u32string alone = unicode::full_lower(std::u32string(1, c));
    const std::u32string mixed = unicode::full_lower(std::u32string{c, U'\u00C9'});
    EXPECT_EQ(alone, mixed.substr(0, 1));
  }
  EXPECT_EQ(unicode::full_lower(U"Plugins\\MyMod.UPLUGIN"), U"plugins\\mymod.uplugin");
  EXPECT_EQ(unicode::full_lower(U"\u0130X"), U"i\u0307x");  // the general path's longer mapping
}

// A leading ASCII run, then the rest, in both directions; raw bytes that are
// not UTF-8 round-trip as lone surrogates.
TEST(Utf8, AsciiRunThenTheRestRoundTrips) {
  const std::string cases[] = {"", "abc", "\xC3\xA9", "ab\xC3\xA9z", "a\xFF" "b", "\xE2\x82\xAC/x"};
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(unicode::to_utf8(unicode::from_utf8_escaped(bytes)), bytes);
  }
  EXPECT_EQ(unicode::from_utf8_escaped("ab\xC3\xA9"), U"ab\u00E9");
  EXPECT_EQ(unicode::from_utf8_escaped("a\xFF"), U"a\xDCFF");
}

}  // namespace
}  // namespace um
