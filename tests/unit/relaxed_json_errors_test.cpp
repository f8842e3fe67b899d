// Display forms and failure messages of the reader's error records.
#include <gtest/gtest.h>

#include "relaxed_json/errors.hpp"
#include "unicode.hpp"

namespace um::relaxed_json {
namespace {

// Turns the UTF-32 display form into UTF-8, so the tables can state what they expect as plain byte
// strings.
std::string shown(std::u32string_view text) { return unicode::to_utf8(display_form(text)); }

TEST(RelaxedJsonDisplayForm, QuotesEscapesAndPrintables) {
  struct Case {
    std::u32string text;
    const char* expected;
  };
  const Case table[] = {
      {U"abc", "'abc'"},
      {U"", "''"},
      {U"it's", "\"it's\""},
      {U"a'b\"c", "'a\\'b\"c'"},
      {U"say \"hi\"", "'say \"hi\"'"},
      {U"a\\b", "'a\\\\b'"},
      {U"\t\n\r", "'\\t\\n\\r'"},
      {std::u32string(1, U'\0'), "'\\x00'"},
      {U"\x1f\x7f", "'\\x1f\\x7f'"},
      {U" ", "' '"},
      {U"\u00a0", "'\\xa0'"},                                           // Zs
      {U"\u00ad", "'\\xad'"},                                           // Cf
      {U"\u00e9", "'\xC3\xA9'"},                                        // a letter stands as itself
      {U"\u200b\u2028\u2029\u3000", "'\\u200b\\u2028\\u2029\\u3000'"},  // Cf Zl Zp Zs
      {U"\ufeff", "'\\ufeff'"},
      {U"\ue000", "'\\ue000'"},                            // Co
      {std::u32string(1, char32_t{0xD800}), "'\\ud800'"},  // Cs
      {U"\u0378", "'\\u0378'"},                            // Cn (unassigned)
      {U"\U0001F600", "'\xF0\x9F\x98\x80'"},
      {U"\U000E0001", "'\\U000e0001'"},
      {U"\U0010FFFF", "'\\U0010ffff'"},
  };
  for (const Case& c : table) EXPECT_EQ(shown(c.text), c.expected) << unicode::to_utf8(c.text);
}

// A record without a detail gives its bare message. With one, it reads as a Python tuple whose
// parts are quoted independently, so a message containing '}' takes double quotes beside a
// single-quoted detail. A pair of characters becomes a nested tuple.
TEST(RelaxedJsonFailureMessage, BareAndPairForms) {
  struct Case {
    ErrorRecord record;
    const char* expected;
  };
  const Case table[] = {
      {{U"No value to decode", {}}, "No value to decode"},
      {{U"Bad number, not a valid octal value", std::u32string(U"08")},
       "('Bad number, not a valid octal value', '08')"},
      {{U"Line terminator characters must be escaped inside string literals",
        std::u32string(U"U+000A")},
       "('Line terminator characters must be escaped inside string literals', 'U+000A')"},
      {{U"Unicode escape sequence is missing closing '}'", std::u32string(U"\\u{41")},
       "(\"Unicode escape sequence is missing closing '}'\", '\\\\u{41')"},
      {{U"Unknown identifier", std::u32string(U"it's\"")}, "('Unknown identifier', 'it\\'s\"')"},
      {{U"illegal Unicode surrogate pair", std::pair<char32_t, char32_t>(0xD800, U'A')},
       "('illegal Unicode surrogate pair', ('\\ud800', 'A'))"},
  };
  for (const Case& c : table) EXPECT_EQ(unicode::to_utf8(failure_message(c.record)), c.expected);
}

TEST(RelaxedJsonFailureMessage, FilledMessages) {
  EXPECT_EQ(unicode::to_utf8(cannot_decode_value_message(U'}')),
            "Can not decode value starting with character '}'");
  EXPECT_EQ(unicode::to_utf8(cannot_decode_value_message(U'\'')),
            "Can not decode value starting with character \"'\"");
  // Form feed has no short escape here, unlike tab or newline, so it appears as \x0c.
  EXPECT_EQ(unicode::to_utf8(cannot_decode_value_message(U'\f')),
            "Can not decode value starting with character '\\x0c'");
  EXPECT_EQ(unicode::to_utf8(expected_bracket_message(U']', U'}')), "Expected a ']' but saw '}'");
}

TEST(RelaxedJsonFailureMessage, FailureCarriesTheDecoderKind) {
  // The text of what() is the kind's name, a colon and the tuple form of the record.
  Failure f = to_failure({U"Bad number", std::u32string(U".")});
  EXPECT_EQ(f.kind(), kind::kJsonDecode);
  EXPECT_STREQ(f.what(), "demjson3.JSONDecodeError: ('Bad number', '.')");
  // Both records differ only in severity, so that alone decides the answer.
  EXPECT_TRUE(is_failing({U"x", {}, Severity::Fatal}));
  EXPECT_FALSE(is_failing({U"x", {}, Severity::Warning}));
}

}  // namespace
}  // namespace um::relaxed_json
