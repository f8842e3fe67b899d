// Tests of the manifest's JSON text: the exact layout, string escapes, the
// number forms, key texts, the failures and their order, and deep trees.
#include "json_text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "failure.hpp"
#include "manifest_file.hpp"
#include "unicode.hpp"

namespace um {
namespace {

using unicode::from_utf8;
using unicode::to_utf8;

Value integer(const char* digits) { return Value(Integer(digits)); }
Value decimal(const char* digits, long long exponent) {
  Decimal d;
  d.digits = digits;
  d.exponent = exponent;
  return Value(d);
}
Value object(std::vector<std::pair<Value, Value>> members) {
  Object o;
  for (auto& [key, value] : members) o.set(std::move(key), std::move(value));
  return Value(std::move(o));
}
Value entry(const char32_t* file, Value descriptor) {
  return object({{Value(U"File"), Value(file)}, {Value(U"Descriptor"), std::move(descriptor)}});
}
Value manifest(Array entries) { return object({{Value(U"Contents"), Value(std::move(entries))}}); }

// The manifest's file form written straight from `value` is the encoding of
// its text `text`, or nothing where that encoding fails; the check tells
// which, and the chunks written after it make up the same bytes.
void expect_same_file_bytes(const Value& value, const std::u32string& text) {
  std::optional<std::string> encoded;
  try {
    encoded = manifest_file_bytes(text);
  } catch (const Failure&) {
  }
  EXPECT_EQ(manifest_bytes(value), encoded) << to_utf8(text);
  EXPECT_EQ(check_json_text(value), encoded.has_value()) << to_utf8(text);
  if (encoded) {
    std::string chunks;
    write_manifest_bytes(value, [&chunks](std::string_view chunk) { chunks += chunk; });
    EXPECT_EQ(chunks, *encoded) << to_utf8(text);
  }
}

// The text as UTF-8, for readable comparisons. Every text checked here is
// also checked against the manifest's direct file form.
std::string text_of(const Value& value) {
  const std::u32string text = to_json_text(value);
  expect_same_file_bytes(value, text);
  return to_utf8(text);
}

// The failure's kind and message, or "no failure"; the manifest's direct file
// form and the check before it must fail in the same way.
std::string failure_of(const Value& value) {
  auto failure_in = [&value](auto make) -> std::string {
    try {
      make(value);
    } catch (const Failure& failure) {
      return failure.kind() + ": " + failure.message();
    }
    return "no failure";
  };
  const std::string failure = failure_in([](const Value& v) { to_json_text(v); });
  EXPECT_EQ(failure_in([](const Value& v) { manifest_bytes(v); }), failure);
  EXPECT_EQ(failure_in([](const Value& v) { check_json_text(v); }), failure);
  return failure;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(JsonTextLayout, WorkedExample) {
  const Value tools = object({
      {Value(U"FileVersion"), integer("3")},
      {Value(U"FriendlyName"), Value(from_utf8("Café \"Tools\" \\ 1/2"))},
      {Value(U"Description"), Value(U"Line 1\nLine 2\tend\u0001\u001f")},
      {Value(U"Ratio"), Value(0.5)},
      {Value(U"Small"), Value(0.00001)},
      {Value(U"Whole"), Value(1e15)},
      {Value(U"Big"), Value(1e16)},
      {Value(U"NegZero"), Value(-0.0)},
      {Value(U"Special"), Value(Array{Value(kNaN), Value(kInf), Value(-kInf)})},
      {integer("7"), Value(true)},
      {Value(U"Huge"), integer("12345678901234567890123")},
      {Value(U"Modules"), Value(Array{object({{Value(U"Name"), Value(U"Core")},
                                              {Value(U"Enabled"), Value(false)},
                                              {Value(U"Extra"), Value(Null{})}})})},
      {Value(U"Plugins"), Value(Array{})},
      {Value(U"Settings"), Value(Object{})},
  });
  const Value record = manifest({entry(U"../../../Plugins/Tools/Tools.uplugin", tools),
                                 entry(U"../../../Plugins/Empty/Empty.uplugin", Value(Object{}))});
  const char* const expected =
      "{\n"
      "  \"Contents\": [\n"
      "    {\n"
      "      \"File\": \"../../../Plugins/Tools/Tools.uplugin\",\n"
      "      \"Descriptor\": {\n"
      "        \"FileVersion\": 3,\n"
      "        \"FriendlyName\": \"Café \\\"Tools\\\" \\\\ 1/2\",\n"
      "        \"Description\": \"Line 1\\nLine 2\\tend\\u0001\\u001f\",\n"
      "        \"Ratio\": 0.5,\n"
      "        \"Small\": 1e-05,\n"
      "        \"Whole\": 1000000000000000.0,\n"
      "        \"Big\": 1e+16,\n"
      "        \"NegZero\": -0.0,\n"
      "        \"Special\": [\n"
      "          NaN,\n"
      "          Infinity,\n"
      "          -Infinity\n"
      "        ],\n"
      "        \"7\": true,\n"
      "        \"Huge\": 12345678901234567890123,\n"
      "        \"Modules\": [\n"
      "          {\n"
      "            \"Name\": \"Core\",\n"
      "            \"Enabled\": false,\n"
      "            \"Extra\": null\n"
      "          }\n"
      "        ],\n"
      "        \"Plugins\": [],\n"
      "        \"Settings\": {}\n"
      "      }\n"
      "    },\n"
      "    {\n"
      "      \"File\": \"../../../Plugins/Empty/Empty.uplugin\",\n"
      "      \"Descriptor\": {}\n"
      "    }\n"
      "  ]\n"
      "}";
  const std::u32string text = to_json_text(record);
  EXPECT_EQ(to_utf8(text), expected);
  expect_same_file_bytes(record, text);
  EXPECT_EQ(text.size(), 805u);
  EXPECT_EQ(std::count(text.begin(), text.end(), U'\n'), 36);
}

TEST(JsonTextLayout, EmptyRecord) {
  const std::u32string text = to_json_text(manifest({}));
  EXPECT_EQ(text, U"{\n  \"Contents\": []\n}");
  EXPECT_EQ(text.size(), 20u);
}

TEST(JsonTextLayout, DescriptorThatIsNotAnObject) {
  struct Case {
    Value descriptor;
    const char* lines;  // the entry's "Descriptor" line and any lines after it
  };
  const std::vector<Case> cases = {
      {integer("42"), "      \"Descriptor\": 42\n"},
      {Value(U"text"), "      \"Descriptor\": \"text\"\n"},
      {Value(true), "      \"Descriptor\": true\n"},
      {Value(Null{}), "      \"Descriptor\": null\n"},
      {Value(Array{integer("1"), Value(Array{}), Value(U"a")}),
       "      \"Descriptor\": [\n"
       "        1,\n"
       "        [],\n"
       "        \"a\"\n"
       "      ]\n"},
  };
  for (const Case& c : cases) {
    const std::string expected =
        std::string("{\n  \"Contents\": [\n    {\n      \"File\": \"f\",\n") + c.lines +
        "    }\n  ]\n}";
    EXPECT_EQ(text_of(manifest({entry(U"f", c.descriptor)})), expected);
  }
}

TEST(JsonTextLayout, TopLevelScalarsAndEmptyContainers) {
  EXPECT_EQ(text_of(Value(Object{})), "{}");
  EXPECT_EQ(text_of(Value(Array{})), "[]");
  EXPECT_EQ(text_of(Value(false)), "false");
  EXPECT_EQ(text_of(Value(U"")), "\"\"");
}

// A descriptor D levels deep has its innermost members indented by
// 2 x (D + 3) spaces: the record, "Contents" and the entry add three levels.
TEST(JsonTextLayout, NestingDepthIndentation) {
  for (const int depth : {1, 50}) {
    Value descriptor = object({{Value(U"leaf"), integer("1")}});
    for (int level = 1; level < depth; ++level) {
      Object o;
      o.set(Value(U"x"), std::move(descriptor));
      descriptor = Value(std::move(o));
    }
    const std::string text = text_of(manifest({entry(U"f", std::move(descriptor))}));
    const std::string leaf_line = "\n" + std::string(2 * (depth + 3), ' ') + "\"leaf\": 1\n";
    EXPECT_NE(text.find(leaf_line), std::string::npos) << "depth " << depth;
  }
}

TEST(JsonTextLayout, VeryDeepTreeIsWrittenWhole) {
  // Deeper than the reader ever builds, alternating arrays and objects.
  constexpr int kDepth = 10003;
  Value tree = integer("0");
  for (int level = 0; level < kDepth; ++level) {
    if (level % 2 == 0) {
      Array array;
      array.push_back(std::move(tree));
      tree = Value(std::move(array));
    } else {
      Object o;
      o.set(Value(U"k"), std::move(tree));
      tree = Value(std::move(o));
    }
  }
  const std::u32string text = to_json_text(tree);
  expect_same_file_bytes(tree, text);
  const std::u32string innermost = U"\n" + std::u32string(2 * kDepth, U' ') + U"0\n";
  EXPECT_NE(text.find(innermost), std::u32string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), U'\n'), 2 * kDepth);
  EXPECT_EQ(text.back(), U']');
}

// The file bytes are handed over in chunks of 256 KiB: strings of every short
// length, some of them escaped, and line breaks at depths up to 40 cross many
// chunk boundaries, and the chunks still make up the bytes of the text.
TEST(JsonTextLayout, TextOfManyChunks) {
  Array entries;
  for (int i = 0; i < 800; ++i) {
    std::u32string text(static_cast<std::size_t>(i % 41), static_cast<char32_t>(U'a' + i % 26));
    if (i % 7 == 0 && !text.empty()) text[text.size() / 2] = U'"';
    Value value(text);
    for (int level = 0; level < i % 40; ++level) {
      Array array;
      array.push_back(std::move(value));
      value = Value(std::move(array));
    }
    entries.push_back(std::move(value));
  }
  const Value tree(std::move(entries));
  const std::u32string text = to_json_text(tree);
  EXPECT_GT(2 * text.size(), 4u * 256 * 1024);
  expect_same_file_bytes(tree, text);
}

TEST(JsonTextStrings, EscapesOnlyQuoteBackslashAndControls) {
  const std::vector<std::pair<std::u32string, std::u32string>> cases = {
      {U"\"", U"\\\""},
      {U"\\", U"\\\\"},
      {U"\b", U"\\b"},
      {U"\t", U"\\t"},
      {U"\n", U"\\n"},
      {U"\f", U"\\f"},
      {U"\r\n", U"\\r\\n"},
      {std::u32string(1, U'\0'), U"\\u0000"},
      {U"\u000b", U"\\u000b"},
      {U"\u001b", U"\\u001b"},
      {U"\u001f", U"\\u001f"},
      {U"a\u0001b\"c", U"a\\u0001b\\\"c"},
      // Copied as they are:
      {U"/", U"/"},
      {U"\u007f\u0080\u009f", U"\u007f\u0080\u009f"},
      {U"\u2028\u2029\ufeff", U"\u2028\u2029\ufeff"},
      {U"é€", U"é€"},
      {U"\U0001F600\U0010FFFF", U"\U0001F600\U0010FFFF"},
      {std::u32string{0xD800, U'x', 0xDC80}, std::u32string{0xD800, U'x', 0xDC80}},
      {U" ", U" "},
      // Escapes in strings of each unit width, before and after the first
      // block of the escape scan.
      {U"\u00ff\t", U"\u00ff\\t"},
      {U"\u0100\n\u0001", U"\u0100\\n\\u0001"},
      {U"\U0001F600\\", U"\U0001F600\\\\"},
      {U"abcdefghijklmnopqrstuvwxyz\"\u00e9", U"abcdefghijklmnopqrstuvwxyz\\\"\u00e9"},
      {std::u32string(20, 0xDC80) + U"\u001f", std::u32string(20, 0xDC80) + U"\\u001f"},
      {std::u32string(20, 0x10FFFF) + U"\r", std::u32string(20, 0x10FFFF) + U"\\r"},
  };
  for (const auto& [raw, escaped] : cases) {
    EXPECT_EQ(to_json_text(Value(raw)), U"\"" + escaped + U"\"") << to_utf8(escaped);
    expect_same_file_bytes(Value(raw), U"\"" + escaped + U"\"");
  }
}

// One-byte strings are widened in blocks of 4, 8 and 16 units, a length
// between two block sizes as two blocks that overlap: every length around
// those sizes, with no special unit or one at the first, a middle or the
// last position, as a value and as a key. The units around it differ, so
// that a block written at a wrong place shows.
TEST(JsonTextStrings, EscapesAtBlockEdgesOfEveryLength) {
  const std::vector<std::pair<char32_t, std::u32string>> specials = {
      {U'"', U"\\\""},    {U'\\', U"\\\\"}, {U'\0', U"\\u0000"},
      {U'\x1f', U"\\u001f"}, {U' ', U" "},    {U'\xff', U"\xff"},
  };
  for (std::size_t length = 0; length <= 49; ++length) {
    std::u32string plain;
    for (std::size_t i = 0; i < length; ++i) plain += static_cast<char32_t>(U'a' + i % 26);
    std::vector<std::pair<std::u32string, std::u32string>> cases = {{plain, plain}};
    for (const std::size_t at : {std::size_t{0}, length / 2, length - 1}) {
      if (at >= length) continue;
      for (const auto& [unit, escaped] : specials) {
        std::u32string raw = plain;
        raw[at] = unit;
        cases.emplace_back(raw, plain.substr(0, at) + escaped + plain.substr(at + 1));
      }
    }
    for (const auto& [raw, escaped] : cases) {
      const std::string quoted = "\"" + to_utf8(escaped) + "\"";
      EXPECT_EQ(text_of(Value(raw)), quoted) << quoted;
      EXPECT_EQ(text_of(object({{Value(raw), Value(raw)}})), "{\n  " + quoted + ": " + quoted + "\n}")
          << quoted;
    }
  }
}

TEST(JsonTextNumbers, Doubles) {
  const std::vector<std::pair<double, const char*>> cases = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.0, "1.0"},
      {100.0, "100.0"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {0.0001, "0.0001"},
      {0.00012345, "0.00012345"},
      {0.00009999, "9.999e-05"},
      {0.00001, "1e-05"},
      {1.5e-7, "1.5e-07"},
      {1e15, "1000000000000000.0"},
      {9999999999999998.0, "9999999999999998.0"},
      {1e16, "1e+16"},
      {12345678901234567.0, "1.2345678901234568e+16"},
      {1e100, "1e+100"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {std::numeric_limits<double>::min(), "2.2250738585072014e-308"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
      {123.456, "123.456"},
      {-1e-300, "-1e-300"},
      {kNaN, "NaN"},
      {-kNaN, "NaN"},
      {kInf, "Infinity"},
      {-kInf, "-Infinity"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(text_of(Value(value)), text) << text;
}

TEST(JsonTextNumbers, IntegersInFullDecimal) {
  std::string many_digits = "9";
  many_digits.append(4999, '0');
  many_digits += "7";
  const std::vector<std::pair<Value, std::string>> cases = {
      {integer("0"), "0"},
      {integer("100"), "100"},
      {integer("-5"), "-5"},
      {integer("0x1F"), "31"},  // notation leaves no trace
      {integer("9223372036854775807"), "9223372036854775807"},
      {integer("-9223372036854775808"), "-9223372036854775808"},
      {integer("9223372036854775808"), "9223372036854775808"},
      {integer("-12345678901234567890123"), "-12345678901234567890123"},
      {integer(many_digits.c_str()), many_digits},
      {integer(("-" + many_digits).c_str()), "-" + many_digits},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(text_of(value), text);
}

TEST(JsonTextKeys, KeyTexts) {
  const std::vector<std::pair<Value, const char*>> cases = {
      {Value(U"name"), "\"name\""},
      {Value(U"a\"b\n"), "\"a\\\"b\\n\""},
      {Value(U""), "\"\""},
      {integer("7"), "\"7\""},
      {integer("-123456789012345678901234567890"), "\"-123456789012345678901234567890\""},
      {Value(1.5), "\"1.5\""},
      {Value(2.0), "\"2.0\""},
      {Value(-0.0), "\"-0.0\""},
      {Value(1e16), "\"1e+16\""},
      {Value(kNaN), "\"NaN\""},
      {Value(kInf), "\"Infinity\""},
      {Value(-kInf), "\"-Infinity\""},
  };
  for (const auto& [key, text] : cases) {
    EXPECT_EQ(text_of(object({{key, integer("0")}})), std::string("{\n  ") + text + ": 0\n}")
        << text;
  }
}

TEST(JsonTextKeys, IntegerAndStringKeyOneAreTwoMembersInOrder) {
  const Value value = object({{integer("1"), Value(U"number")}, {Value(U"1"), Value(U"string")}});
  EXPECT_EQ(text_of(value), "{\n  \"1\": \"number\",\n  \"1\": \"string\"\n}");
}

constexpr const char* kDecimalValue = "TypeError: Object of type Decimal is not JSON serializable";
constexpr const char* kUndefinedValue =
    "TypeError: Object of type _undefined_class is not JSON serializable";
constexpr const char* kDecimalKey =
    "TypeError: keys must be str, int, float, bool or None, not Decimal";

TEST(JsonTextFailures, ValuesTheTextCannotHold) {
  Decimal infinity;
  infinity.form = Decimal::Form::Infinity;
  const std::vector<std::pair<Value, const char*>> cases = {
      {decimal("1", -30), kDecimalValue},
      {Value(infinity), kDecimalValue},
      {Value(Undefined{}), kUndefinedValue},
      {Value(Array{integer("1"), Value(Undefined{})}), kUndefinedValue},
      {object({{decimal("15", -1), Value(true)}}), kDecimalKey},
      {manifest({entry(U"f", object({{Value(U"a"), object({{Value(U"b"), decimal("1", 40)}})}}))}),
       kDecimalValue},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(failure_of(value), expected);
}

TEST(JsonTextFailures, FirstInTextOrderIsReported) {
  const std::vector<std::pair<Value, const char*>> cases = {
      // An undefined marker in the first entry beats a decimal in a later one.
      {manifest({entry(U"a", Value(Array{Value(Undefined{})})), entry(U"b", decimal("1", -40))}),
       kUndefinedValue},
      {manifest({entry(U"a", decimal("1", -40)), entry(U"b", Value(Undefined{}))}), kDecimalValue},
      // A member's key comes before its value.
      {object({{decimal("1", -40), Value(Undefined{})}}), kDecimalKey},
      // An earlier member's value comes before a later member's key.
      {object({{Value(U"x"), Value(Undefined{})}, {decimal("1", -40), Value(true)}}),
       kUndefinedValue},
      // Depth first: a nested value comes before a later sibling.
      {Value(Array{Value(Array{Value(Array{decimal("1", -40)})}), Value(Undefined{})}),
       kDecimalValue},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(failure_of(value), expected);
}

}  // namespace
}  // namespace um
