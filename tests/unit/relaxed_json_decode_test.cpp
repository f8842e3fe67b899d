// The relaxed JSON reader, one table per reading rule: values checked by kind
// (see relaxed_json_describe.hpp), failures by their exact message.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "failure.hpp"
#include "relaxed_json/decode.hpp"
#include "relaxed_json_describe.hpp"
#include "unicode.hpp"

namespace um {
namespace {

using test::read;

// In the expected texts i marks an integer, d a double, x an exact decimal given as digits and a
// power of ten, and s a string; words such as null stand for themselves. The prefix matters as
// much as the number, since 1500 read as i1500 and as d1500 are different results.
struct Case {
  const char* input;     // UTF-8
  const char* expected;  // describe() text, or "error: " and the message
};

// A failing row does not stop the table, and the input is printed because many rows share the same
// expected text. Inputs are C strings, so a row cannot contain a raw NUL.
void check_table(const std::vector<Case>& table) {
  for (const Case& c : table) EXPECT_EQ(read(c.input), c.expected) << "input: " << c.input;
}

// White space and comments alone count as no value at all, and only they may follow a value. Thus
// "1 2" fails on the 2 although both numbers are valid.
TEST(RelaxedJsonDocument, WholeText) {
  check_table({
      {"", "error: No value to decode"},
      {" \t\r\n", "error: No value to decode"},
      {"// only a note\n/* and a block */ ", "error: No value to decode"},
      {"5", "i5"},
      {"'text'", "s\"text\""},
      {"null", "null"},
      {"{}", "{}"},
      {"[]", "[]"},
      {" [ ] ", "[]"},
      {"{ }", "{}"},
      {"1 2", "error: Unexpected text after end of JSON value"},
      {"{} x", "error: Unexpected text after end of JSON value"},
      {"undefined", "undefined"},
  });
}

// The tables compare the message only, so the kind and the combined form of what(), kind, colon
// and message, are checked here once.
TEST(RelaxedJsonDocument, FailureKindIsTheDecoderError) {
  try {
    relaxed_json::decode(U"");
    FAIL() << "no failure";
  } catch (const Failure& f) {
    EXPECT_STREQ(f.what(), "demjson3.JSONDecodeError: No value to decode");
    EXPECT_EQ(f.kind(), kind::kJsonDecode);
  }
}

// The encoding check looks at no more than the first two characters. In {é:1} the second one is é
// and the text is refused, while in { é:1} a space moves it to third place and it is read as a
// key. Rows with the "Can not decode" message have passed this check and failed later, when a
// value was expected. Other tables put a space after the bracket for this reason.
TEST(RelaxedJsonStartCheck, FirstTwoCharacters) {
  check_table({
      {"\xEF\xBB\xBF{}", "error: The input is gibberish, is the Unicode encoding correct?"},
      {"{\xC3\xA9:1}", "error: The input is gibberish, is the Unicode encoding correct?"},
      {"{ \xC3\xA9:1}", "{s\"\xC3\xA9\":i1}"},
      {"'\xC3\xA9'", "s\"\xC3\xA9\""},  // an apostrophe first always passes
      {"\xC3\xA9", "error: ('Unknown identifier', '\xC3\xA9')"},  // one character always passes
      {"1\xE2\x80\xA8", "error: The input is gibberish, is the Unicode encoding correct?"},
      {"\f1",
       "error: Can not decode value starting with character '\\x0c'"},  // wide white space passes
      {"\xC2\xA0\xC2\xA0", "error: Can not decode value starting with character '\\xa0'"},
      {"\xE2\x80\x8B\xE2\x80\x8B",
       "error: Can not decode value starting with character '\\u200b'"},  // Cf, Cf
      {"\xE2\x80\xA8\xE2\x80\x8B",
       "error: Can not decode value starting with character '\\u2028'"},  // Zl, Cf
  });
}

TEST(RelaxedJsonWhiteSpace, SpacesAndComments) {
  // Only space, tab, CR and LF separate tokens; form feed, vertical tab, no-break space and a
  // later byte-order mark do not. A line comment, however, also ends at U+2028 and U+2029. A
  // second opening inside a block comment is reported as nesting even if the comment never ends.
  // Some literals are cut in two because a hexadecimal escape would swallow a following digit such
  // as the 1.
  check_table({
      {"1 // note", "i1"},
      {"// note\r1", "i1"},
      {"// note\r\n1", "i1"},
      {"// note\xE2\x80\xA8"
       "1",
       "i1"},
      {"// note\xE2\x80\xA9"
       "1",
       "i1"},
      {"/* a */ [ /* b */ 1 /* c */ , // d\n 2 /**/ ] /* e */", "[i1,i2]"},
      {"{/**/'a'/**/:/**/1/**/,/**/}", "{s\"a\":i1}"},
      {"/* never closed", "error: Comment was never terminated"},
      {"1 /*", "error: Comment was never terminated"},
      {"/* a /* b */ 1", "error: Multiline /* */ comments may not nest"},
      {"/* a /* b", "error: Multiline /* */ comments may not nest"},
      {"1 /", "error: Unexpected text after end of JSON value"},
      {"[1,\f2]", "error: Can not decode value starting with character '\\x0c'"},
      {"[1,\v2]", "error: Can not decode value starting with character '\\x0b'"},
      {" \xC2\xA0"
       "1",
       "error: Can not decode value starting with character '\\xa0'"},
      {"1\xC2\xA0", "error: Unexpected text after end of JSON value"},
      {"1\f", "error: Unexpected text after end of JSON value"},
      {" \xEF\xBB\xBF"
       "1",
       "error: Can not decode value starting with character '\\ufeff'"},
      {"{'a'\f:1}", "error: Missing value for object property, expected \":\""},
      {"-/**/1", "error: Missing numeric value"},
  });
}

// The first character chooses the reader, and the reader chosen decides the message. Digits
// outside ASCII go to the number reader, which finds no digit it can use and reports a missing
// value; a letter such as é starts an identifier, which is then unknown; anything else cannot
// start a value. A text that ends after the colon is reported as the end of input, not as an
// unterminated object.
TEST(RelaxedJsonValues, DispatchOnFirstCharacter) {
  check_table({
      {"{'a':", "error: Unexpected end of input"},
      {"{'a': ", "error: Unexpected end of input"},
      {"{'a':}", "error: Can not decode value starting with character '}'"},
      {"#", "error: Can not decode value starting with character '#'"},
      {"[\"a\",@]", "error: Can not decode value starting with character '@'"},
      {"[\\]", "error: Can not decode value starting with character '\\\\'"},
      {"[ \xD9\xA3]", "error: Missing numeric value"},  // ARABIC-INDIC DIGIT THREE
      {"[ \xC2\xB2]", "error: Missing numeric value"},  // SUPERSCRIPT TWO
      {"[ \xC3\xA9t\xC3\xA9]", "error: ('Unknown identifier', '\xC3\xA9t\xC3\xA9')"},
      {"['\"']", "[s\"\"\"]"},
  });
}

// In an array a comma with no value before it adds undefined, but a single comma after the last
// value adds nothing. So [1,] has one element, [,] has one undefined and [,,] has two. Objects
// allow the trailing comma but no gap. When a comma is missing, the next item is read first, so
// its own error wins: [1 08] reports the bad octal number, not the comma.
TEST(RelaxedJsonContainers, CommasElisionsAndBrackets) {
  check_table({
      {"[1,]", "[i1]"},
      {"[1,,2]", "[i1,undefined,i2]"},
      {"[,]", "[undefined]"},
      {"[,,]", "[undefined,undefined]"},
      {"[,1]", "[undefined,i1]"},
      {"[ , 1 , ]", "[undefined,i1]"},
      {"{'a':1,}", "{s\"a\":i1}"},
      {"{,}", "error: Can not omit elements of an object (dictionary)"},
      {"{'a':1,,}", "error: Can not omit elements of an object (dictionary)"},
      {"[1 2]", "error: Values must be separated by a comma"},
      {"[[] {}]", "error: Values must be separated by a comma"},
      {"{'a':1 'b':2}", "error: Values must be separated by a comma"},
      {"[1 08]",
       "error: ('Bad number, not a valid octal value', '08')"},  // recorded before the comma
      {"[1 'a\nb']",
       "error: ('Line terminator characters must be escaped inside string literals', 'U+000A')"},
      {"{'a':1 true:2}", "error: Values must be separated by a comma"},  // before the key check
      {"{'a' 1}", "error: Missing value for object property, expected \":\""},
      {"{'a'", "error: Missing value for object property, expected \":\""},
      {"{'a':1", "error: Object literal (dictionary) is not terminated"},
      {"{'a':1,", "error: Object literal (dictionary) is not terminated"},
      {"{", "error: Object literal (dictionary) is not terminated"},
      {"[1", "error: Array literal (list) is not terminated"},
      {"[1, // note", "error: Array literal (list) is not terminated"},
      {"[", "error: Array literal (list) is not terminated"},
      {"[1}", "error: Expected a ']' but saw '}'"},
      {"{'a':1]", "error: Expected a '}' but saw ']'"},
      {"[}", "error: Expected a ']' but saw '}'"},
      {"[[1,[2]],{'a':[{}]}]", "[[i1,[i2]],{s\"a\":[{}]}]"},
  });
}

// A repeated key keeps its first place and first spelling and takes the last value:
// {1:'x',1.0:'y'} leaves the integer key 1 with 'y'. Numbers are compared by value across integers
// and doubles, so 0 meets -0 and 16 meets 0x10, and NaN equals NaN here, unlike in arithmetic. A
// number never equals a string, so 1 and '1' stay apart. Words with a meaning as values, such as
// true, are no keys.
TEST(RelaxedJsonContainers, KeysAndDuplicates) {
  check_table({
      {"{'a':1,'b':2,'a':3}", "{s\"a\":i3,s\"b\":i2}"},
      {"{1:'x','1':'y'}", "{i1:s\"x\",s\"1\":s\"y\"}"},
      {"{1:'x',1.0:'y'}", "{i1:s\"y\"}"},
      {"{1e0:'x',1:'y'}", "{i1:s\"y\"}"},
      {"{0:1,-0:2}", "{i0:i2}"},
      {"{NaN:1,NaN:2}", "{dnan:i2}"},
      {"{Infinity:1}", "{dinf:i1}"},
      {"{0x10:1,16:2}", "{i16:i2}"},
      {"{1.5:1,1.50:2}", "{d1.5:i2}"},
      {"{foo:1}", "{s\"foo\":i1}"},
      {"{foo:1,'foo':2}", "{s\"foo\":i2}"},
      {"{_a$1:1,$:2}", "{s\"_a$1\":i1,s\"$\":i2}"},
      {"{a\xE2\x80\x8D"
       "b:1}",
       "{s\"a\xE2\x80\x8D"
       "b\":i1}"},  // zero width joiner inside
      {"{'':1}", "{s\"\":i1}"},
      {"{true:1}",
       "error: Object properties (keys) must be string literals, numbers, or identifiers"},
      {"{null:1}",
       "error: Object properties (keys) must be string literals, numbers, or identifiers"},
      {"{undefined:1}",
       "error: Object properties (keys) must be string literals, numbers, or identifiers"},
      {"{[1]:2}",
       "error: Object properties (keys) must be string literals, numbers, or identifiers"},
      {"{{}:2}",
       "error: Object properties (keys) must be string literals, numbers, or identifiers"},
      {"{[1 2]:3}", "error: Values must be separated by a comma"},  // the key's own error first
      {"[foo]", "error: ('Unknown identifier', 'foo')"},
      {"{'a':foo}", "error: ('Unknown identifier', 'foo')"},
  });
}

TEST(RelaxedJsonContainers, RepeatedKeysInLargeObjects) {
  // Small objects find a repeated key by scanning, large ones by an index:
  // the rule must hold on both sides of that switch.
  std::string text = "{";
  // The expected text is built alongside the input with the replaced values already in place,
  // since a repeated key must not move to the end.
  std::string expected = "{";
  for (int i = 0; i < 20; ++i) {
    // Each round adds a number key and a string key, so the object has 40 distinct keys before the
    // repeats arrive.
    text += std::to_string(i) + ":" + std::to_string(i) + ",'k" + std::to_string(i) + "':0,";
    expected += "i" + std::to_string(i) + ":" +
                (i == 3    ? "s\"three\""
                 : i == 15 ? "dnan"
                           : "i" + std::to_string(i)) +
                ",s\"k" + std::to_string(i) + "\":" + (i == 2 ? "true" : "i0") + ",";
  }
  // The first three keys repeat earlier ones in another spelling: 3.0 is the integer 3, 0xF is 15,
  // and the bare k2 is the string 'k2'. The string '3' is new, because the earlier 3 is a number,
  // and so it is the only key added at the end.
  text += "3.0:'three',0xF:NaN,k2:true,'3':null}";
  expected += "s\"3\":null}";
  EXPECT_EQ(read(text), expected);
}

// An octal escape takes up to three digits as long as the value fits in a byte. '\400' is
// therefore octal 40, a space, followed by "0", '\777' is "?" followed by "7", and '\1234' is "S"
// followed by "4". An unknown escape gives the character itself, and a backslash before a line
// feed keeps the line feed. Two escaped surrogates join into one character, in either notation:
// D83D with DE00 gives U+1F600.
TEST(RelaxedJsonStrings, CharactersAndEscapes) {
  // Some expected texts spell bytes in octal, as in \304\200 for U+0100, because a hexadecimal
  // escape would also take in the letters c and d after it.
  check_table({
      {R"('a"b')", R"(s"a"b")"},
      {R"("a'b")", R"(s"a'b")"},
      {R"('\x41\u0042\u{43}\103\v\/')", "s\"ABCC\\u{b}/\""},
      {R"('\b\f\n\r\t\"\'\\')", "s\"\\u{8}\\u{c}\\u{a}\\u{d}\\u{9}\"'\\\""},
      {R"('\q\8\9\ ')", R"(s"q89 ")"},
      {"'\\\nx'", "s\"\\u{a}x\""},
      {R"('\0')", "s\"\\u{0}\""},
      {R"('\08')", "s\"\\u{0}8\""},
      {R"('\400')", R"(s" 0")"},
      {R"('\777')", R"(s"?7")"},
      {R"('\1234')", R"(s"S4")"},
      {R"('\u{0000000041}')", R"(s"A")"},
      {R"('\u{10FFFF}')", "s\"\xF4\x8F\xBF\xBF\""},
      {R"('\ud83d\ude00')", "s\"\xF0\x9F\x98\x80\""},
      {R"('\uD83D\uDE00')", "s\"\xF0\x9F\x98\x80\""},
      {R"('\ud83d\u{de00}')", "s\"\xF0\x9F\x98\x80\""},
      {R"('\u{1F600}')", "s\"\xF0\x9F\x98\x80\""},
      {"'a\tb\x01\xE2\x80\xA8'", "s\"a\\u{9}b\\u{1}\xE2\x80\xA8\""},
      {"'\xC3\xA9\xF0\x9F\x98\x80'", "s\"\xC3\xA9\xF0\x9F\x98\x80\""},
      {"''", "s\"\""},
      // Text that needs wider units only part of the way through.
      {R"('ab\u0100cd')", "s\"ab\304\200cd\""},
      {"'caf\xC3\xA9 \\u{1F600}!'", "s\"caf\xC3\xA9 \xF0\x9F\x98\x80!\""},
      {"'\xC3\xBF\xC4\x80\\x41\xF4\x8F\xBF\xBF\\u00ff'",
       "s\"\xC3\xBF\304\200A\xF4\x8F\xBF\xBF\xC3\xBF\""},
  });
}

// Where the one-byte form of a text takes paths of its own: its runs added to
// a string already wider, numbers too long to copy on the stack, comments,
// Latin-1 characters quoted in messages. read() checks both forms.
TEST(RelaxedJsonOneByteText, ReadsAsTheFourByteText) {
  check_table({
      {"'\\u{1F600}caf\xC3\xA9'", "s\"\xF0\x9F\x98\x80" "caf\xC3\xA9\""},
      {"'\\u0100\xC3\xBF'", "s\"\xC4\x80\xC3\xBF\""},
      {"{ \xC3\xBF\xC3\xA9: 1}", "{s\"\xC3\xBF\xC3\xA9\":i1}"},
      {"[ \xC2\xA7]", "error: Can not decode value starting with character '\xC2\xA7'"},
      {"[1 \xC3\x97]", "error: Can not decode value starting with character '\xC3\x97'"},
      {"-Infinit\xC3\xA9", "error: ('Unknown numeric value keyword', 'Infinit\xC3\xA9')"},
      {"[ Nul\xC3\xA9]", "error: ('Unknown identifier', 'Nul\xC3\xA9')"},
      {"'\\x\xC3\xA9'", R"(error: ('numeric character escape sequence is truncated', '\\x'))"},
      {"/* a /* b */ 1", "error: Multiline /* */ comments may not nest"},
      {"1 /* never", "error: Comment was never terminated"},
      {"1 /*/", "error: Comment was never terminated"},
      {"/**/1/**/", "i1"},
      {"// note\xC3\xA9\n2", "i2"},
  });
  // Seventy digits also exceed what a built-in integer can hold, so the plain and prefixed forms
  // check exact big integers. With ".5" the 71 digits are rounded to 28: 42 of the 70 integer
  // digits are dropped, hence e42. In the "0." form the last digit stands at minus 70, the
  // exponent adds 5 and the dropped digits 42, hence e-23.
  const std::string d(70, '7');
  // These rows own their texts because they are put together at run time; the pointers in Case
  // would outlive such temporary strings.
  const struct {
    std::string input, expected;
  } numbers[] = {
      {d, "i" + d},
      {"-" + d, "i-" + d},
      {d + ".5", "x7777777777777777777777777778e42"},
      {"0." + d + "e5", "x7777777777777777777777777778e-23"},
      {"0x" + d, "i906578816372006899762415556517642156433123191557665109917512457878155333095763965815"},
      {"0o" + d, "i1645504557321206042154969182557350504982735865633579863348609023"},
      {"1" + d + "e", "error: ('Bad number, exponent is missing', '1" + d + "e')"},
      {"0" + d + "9", "error: ('Bad number, not a valid octal value', '0" + d + "9')"},
  };
  for (const auto& n : numbers) EXPECT_EQ(read(n.input), n.expected) << n.input;
}

TEST(RelaxedJsonStrings, Errors) {
  check_table({
      {"'abc", "error: String literal is not terminated"},
      {"'abc\\'", "error: String literal is not terminated"},
      {"'\\", "error: Escape in string literal is incomplete"},
      {"'a\nb'",
       "error: ('Line terminator characters must be escaped inside string literals', 'U+000A')"},
      {"'a\rb'",
       "error: ('Line terminator characters must be escaped inside string literals', 'U+000D')"},
      {R"('\x')", R"(error: ('numeric character escape sequence is truncated', '\\x'))"},
      {R"('\xg')", R"(error: ('numeric character escape sequence is truncated', '\\x'))"},
      {R"('\u')", R"(error: ('numeric character escape sequence is truncated', '\\u'))"},
      {R"('\u{}')", R"(error: ('numeric character escape sequence is truncated', '\\u{}'))"},
      {R"('\x4')", R"(error: ('escape sequence has too few hexadecimal digits', '\\x4'))"},
      {R"('\u12x')", R"(error: ('escape sequence has too few hexadecimal digits', '\\u12'))"},
      {R"('\u{41')", R"(error: ("Unicode escape sequence is missing closing '}'", '\\u{41'))"},
      {R"('\u{110000}')", R"(error: ('Unicode codepoint is beyond U+10FFFF', '\\u{110000}'))"},
      {R"('\u{FFFFFFFFFFFF}')",
       R"(error: ('Unicode codepoint is beyond U+10FFFF', '\\u{FFFFFFFFFFFF}'))"},
      {R"('\ud800')", "error: High unicode surrogate must be followed by a low surrogate"},
      {R"('\ud800x')", "error: High unicode surrogate must be followed by a low surrogate"},
      {R"('\ud800\n')", "error: High unicode surrogate must be followed by a low surrogate"},
      {R"('\ud800\u0041')", R"(error: ('illegal Unicode surrogate pair', ('\ud800', 'A')))"},
      {R"('\ud800\ud800')", R"(error: ('illegal Unicode surrogate pair', ('\ud800', '\ud800')))"},
      {R"('\ud800\u12')", R"(error: ('escape sequence has too few hexadecimal digits', '\\u12'))"},
      {R"('\udc00')", "error: Low unicode surrogate must be proceeded by a high surrogate"},
      {R"('\u{dfff}')", "error: Low unicode surrogate must be proceeded by a high surrogate"},
  });
}

// Signs may repeat and cancel in pairs, but neither a space nor a comment may stand between them
// and the digits. Negative zero becomes a double, since an integer has no sign on zero, and this
// holds for -0x0 too. After a prefix the number ends at the first digit that does not fit: 0x1G
// leaves "G" over, and [0b12] reads 1 and then misses a comma before 2. Hexadecimal values may
// exceed 64 bits.
TEST(RelaxedJsonNumbers, SignsWordsAndPrefixes) {
  check_table({
      {"+1", "i1"},
      {"--1", "i1"},
      {"-+-1", "i1"},
      {"-1", "i-1"},
      {"- 1", "error: Spaces may not appear between a +/- number sign and the digits"},
      {"-\xC2\xA0"
       "1",
       "error: Spaces may not appear between a +/- number sign and the digits"},
      {"- ", "error: Spaces may not appear between a +/- number sign and the digits"},
      {"-", "error: Missing numeric value after sign"},
      {"[+", "error: Missing numeric value after sign"},
      {"[-]", "error: Missing numeric value"},
      {"NaN", "dnan"},
      {"-NaN", "dnan"},
      {"Infinity", "dinf"},
      {"+Infinity", "dinf"},
      {"-Infinity", "d-inf"},
      {"--Infinity", "dinf"},
      {"-Infinityx", "error: ('Unknown numeric value keyword', 'Infinityx')"},
      {"-nan", "error: ('Unknown numeric value keyword', 'nan')"},
      {"-e5", "error: ('Unknown numeric value keyword', 'e5')"},
      {"0x1F", "i31"},
      {"0XfF", "i255"},
      {"0o17", "i15"},
      {"0O17", "i15"},
      {"0b101", "i5"},
      {"0B0", "i0"},
      {"-0x10", "i-16"},
      {"-0x0", "d-0"},
      {"0x123456789abcdef0123", "i5373003642731685151011"},
      {"0x", "error: Hexadecimal number is invalid"},
      {"0xg", "error: Hexadecimal number is invalid"},
      {"0o8", "error: Octal number is invalid"},
      {"0b2", "error: Binary number is invalid"},
      {"0x1G", "error: Unexpected text after end of JSON value"},
      {"[0b12]", "error: Values must be separated by a comma"},
  });
}

// A leading zero makes a number octal only if it has neither point nor exponent: 017 is 15 and 08
// is an error, but 08.5 is a decimal and 01e2 is 100. Without a point, an exponent that is not
// negative keeps the value an integer, so 1e3 is an integer while 1.5e3 is a double. Digits,
// points, signs and exponent letters are taken as one run, which is why 1+2 is a single bad number
// rather than 1 with text left over.
TEST(RelaxedJsonNumbers, DecimalLiterals) {
  check_table({
      {"0", "i0"},
      {"-0", "d-0"},
      {"-00", "d-0"},
      {"-0e5", "d-0"},
      {"-0.0", "d-0"},
      {"017", "i15"},
      {"00", "i0"},
      {"-017", "i-15"},
      {"08", "error: ('Bad number, not a valid octal value', '08')"},
      {"0779", "error: ('Bad number, not a valid octal value', '0779')"},
      {"08.5", "d8.5"},
      {"01e2", "i100"},
      {"1e3", "i1000"},
      {"1E+2", "i100"},
      {"1e-0", "i1"},
      {"007e1", "i70"},
      {"0e100000000", "i0"},
      {"123456789012345678901234567890", "i123456789012345678901234567890"},
      {"-123456789012345678901", "i-123456789012345678901"},
      {"1e-3", "d0.001"},
      {"1.5e3", "d1500"},
      {".5", "d0.5"},
      {"5.", "d5"},
      {"1.e5", "d1e+05"},
      {"-.5", "d-0.5"},
      {"1.2.3", "error: ('Bad number', '1.2.3')"},
      {"1e2e3", "error: ('Bad number', '1e2e3')"},
      {"1e2.3", "error: ('Bad number', '1e2.3')"},
      {"1+2", "error: ('Bad number', '1+2')"},
      {"1e5-", "error: ('Bad number', '1e5-')"},
      {".", "error: ('Bad number', '.')"},
      {".e5", "error: ('Bad number', '.e5')"},
      {"1e", "error: ('Bad number, exponent is missing', '1e')"},
      {"1.5E-", "error: ('Bad number, exponent is missing', '1.5E-')"},
      {"1e-+2", "i100"},  // the last sign is the exponent's
      {"1e+-2", "dnan"},  // repeated signs do not convert
      {"[1,-2]", "[i1,i-2]"},
  });
}

// Up to 16 significant digits with a written exponent within 308 either way give a double; beyond
// either limit the value is kept as an exact decimal. The exponent as written decides, not the
// size: 9.9e308 is a double and overflows to infinity, while 1.0e309 stays exact as 10e308.
// Decimals are rounded to 28 digits, an exact half going to the even neighbour: a last digit of 0
// followed by 50 stays 0, and 1 followed by 50 becomes 2.
TEST(RelaxedJsonNumbers, DoublesAndExactDecimals) {
  check_table({
      {"0.1234567890123456", "d0.1234567890123456"},      // 16 significant digits
      {"0.12345678901234567", "x12345678901234567e-17"},  // 17
      {"1234567890123456.0", "d1234567890123456"},
      {"100000000000000000000.5", "x1000000000000000000005e-1"},
      {"0.000000000000000000000001", "d1e-24"},  // zeros do not count
      {"1.0e308", "d1e+308"},
      {"9.9e308", "dinf"},
      {"-9.9e308", "d-inf"},
      {"1.0e309", "x10e308"},
      {"1e-308", "d1e-308"},
      {"1e-309", "x1e-309"},
      {"0.00001e-308", "d1e-313"},                             // subnormal
      {"0.0000000000000000000000000000000000001e-300", "d0"},  // below the subnormals
      {"-0.0000000000000000000000000000000000001e-300", "d-0"},
      {"0.0e-400", "x0e-401"},
      {"-1e-400", "x-1e-400"},
      // 28 significant digits, ties to even, carries into the exponent
      {"1.00000000000000000000000000050", "x1000000000000000000000000000e-27"},
      {"1.00000000000000000000000000150", "x1000000000000000000000000002e-27"},
      {"1.000000000000000000000000000501", "x1000000000000000000000000001e-27"},
      {"-9.9999999999999999999999999999", "x-1000000000000000000000000000e-26"},
      {"1.0e999999", "x10e999998"},
      {"1.0e1000000", "xinf"},
      {"-1.0e1000000", "x-inf"},
      {"1.0e-1000030", "x0e-1000026"},
      {"1.5e+-2000", "xnan"},
      {"NaN", "dnan"},
  });
}

TEST(RelaxedJsonNumbers, LargeValues) {
  std::string big = read("1e309");
  // The value is an integer, so it is written out in full: the letter i, a 1 and 309 zeros.
  EXPECT_EQ(big.size(), 1u + 310u);
  EXPECT_EQ(big.substr(0, 3), "i10");
  // Zeros next to the point do not count as significant and no exponent is written, so both texts
  // take the double path however long they are, and end in infinity and zero.
  EXPECT_EQ(read("1" + std::string(400, '0') + ".0"), "dinf");  // one significant digit, too large
  EXPECT_EQ(read("0." + std::string(400, '0') + "1"), "d0");    // one significant digit, too small
}

// Words are case-sensitive and must match as a whole, so "truex" is an identifier and not true
// with text left over. An identifier may contain a zero width joiner, but the message shows it
// escaped because it is not printable, whereas the superscript two appears as it is.
TEST(RelaxedJsonKeywords, WordsAndIdentifiers) {
  check_table({
      {"true", "true"},
      {"false", "false"},
      {"null", "null"},
      {"[undefined]", "[undefined]"},
      {"NaN", "dnan"},
      {"Infinity", "dinf"},
      {"True", "error: ('Unknown identifier', 'True')"},
      {"NULL", "error: ('Unknown identifier', 'NULL')"},
      {"nan", "error: ('Unknown identifier', 'nan')"},
      {"truex", "error: ('Unknown identifier', 'truex')"},
      {"[a\xE2\x80\x8D"
       "b]",
       "error: ('Unknown identifier', 'a\\u200db')"},
      {"[it\xC2\xB2]", "error: ('Unknown identifier', 'it\xC2\xB2')"},
      {"{\xC2\xA0:1}", "error: Can not decode value starting with character '\\xa0'"},
  });
}

}  // namespace
}  // namespace um
