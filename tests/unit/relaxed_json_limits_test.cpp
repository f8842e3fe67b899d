// The reader's limits: deep nesting, huge exponent integers and exhausted
// input end in the fatal unexpected-failure error, never in a crash.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "failure.hpp"
#include "relaxed_json/decode.hpp"
#include "relaxed_json_describe.hpp"
#include "unicode.hpp"

namespace um {
namespace {

constexpr const char* kUnexpectedFailure = "error: An unexpected failure occured";

std::u32string repeated(std::u32string_view unit, std::size_t count) {
  std::u32string out;
  out.reserve(unit.size() * count);
  for (std::size_t i = 0; i < count; ++i) out += unit;
  return out;
}

std::string read(const std::u32string& text) {
  try {
    relaxed_json::decode(text);
    return "ok";
  } catch (const Failure& f) {
    return "error: " + f.message();
  }
}

TEST(RelaxedJsonLimits, NestingDepth) {
  EXPECT_EQ(read(repeated(U"[", 10'000) + repeated(U"]", 10'000)), "ok");
  EXPECT_EQ(read(repeated(U"{'a':", 5'000) + repeated(U"[", 5'000) + U"1" + repeated(U"]", 5'000) +
                 repeated(U"}", 5'000)),
            "ok");
  EXPECT_EQ(read(repeated(U"[", 10'001) + repeated(U"]", 10'001)), kUnexpectedFailure);
  EXPECT_EQ(read(repeated(U"[", 1'000'000)), kUnexpectedFailure);
  // An error inside the allowed depth is reported as itself.
  EXPECT_EQ(read(repeated(U"[", 10'000)), "error: Array literal (list) is not terminated");
}

TEST(RelaxedJsonLimits, DeepValueIsBuiltAndReleased) {
  Value v = relaxed_json::decode(repeated(U"[", 10'000) + U"7" + repeated(U"]", 10'000));
  const Value* p = &v;
  int depth = 0;
  while (p->is<Array>()) {
    p = &p->as<Array>().front();
    ++depth;
  }
  EXPECT_EQ(depth, 10'000);
  EXPECT_EQ(test::describe(*p), "i7");
}

TEST(RelaxedJsonLimits, ExponentIntegers) {
  EXPECT_EQ(test::read("1e100000000"), kUnexpectedFailure);
  EXPECT_EQ(test::read("[1e99999999999999999999999999]"), kUnexpectedFailure);
  EXPECT_EQ(test::read("-0e99999999999999999999999999"), "d-0");
  EXPECT_EQ(test::read("1e3999999").size(), 1u + 4'000'000u);
  // Many such integers together are bounded too.
  EXPECT_EQ(test::read("[1e3999999,1e3999999,1e3999999,1e3999999,1e3999999]"), kUnexpectedFailure);
  EXPECT_EQ(test::read("{1e3999999:1,1e3999999:2}"), "{i1" + std::string(3'999'999, '0') + ":i2}");
}

TEST(RelaxedJsonLimits, LongStringsAndDigitRuns) {
  std::u32string text = U"'" + std::u32string(2'000'000, U'a') + U"'";
  EXPECT_EQ(read(text), "ok");
  EXPECT_EQ(read(U"1." + std::u32string(1'000'000, U'3')), "ok");  // exact decimal of a long run
  EXPECT_EQ(read(std::u32string(1'000'000, U'7')), "ok");          // integer of a million digits
}

TEST(RelaxedJsonLimits, RandomTextEndsInValueOrDecoderFailure) {
  // Short texts over the characters that matter to the reader, from a fixed
  // seed: every one gives a value or the decoder's failure.
  const std::u32string alphabet =
      U"{}[],:'\"\\/*+-.eExob0189aAfFnNuItrl_$ \t\n\r\f\u00a0\u2028\U0001F600dc{}";
  std::uint32_t state = 12345;
  auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  for (int round = 0; round < 20'000; ++round) {
    std::u32string text;
    std::size_t length = next() % 24;
    for (std::size_t i = 0; i < length; ++i) text.push_back(alphabet[next() % alphabet.size()]);
    try {
      relaxed_json::decode(text);
    } catch (const Failure& f) {
      ASSERT_EQ(f.kind(), kind::kJsonDecode) << unicode::to_utf8(text);
      ASSERT_FALSE(f.message().empty());
    }
  }
}

}  // namespace
}  // namespace um
