// Tests of the Descriptor value model: strings in each unit width, object key
// identity across kinds, repeated keys, and that building large objects stays
// linear.
#include "value.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace um {
namespace {

Value integer(const char* digits) { return Value(Integer(digits)); }
Value decimal(const char* digits, long long exponent, bool negative = false) {
  Decimal d;
  d.digits = digits;
  d.exponent = exponent;
  d.negative = negative;
  return Value(d);
}
Value decimal_form(Decimal::Form form, bool negative = false) {
  Decimal d;
  d.form = form;
  d.negative = negative;
  return Value(d);
}
Value power_of_ten(unsigned long exponent) {
  Integer z;
  mpz_ui_pow_ui(z.get_mpz_t(), 10, exponent);
  return Value(z);
}
Value integer_of_double(double d) {
  Integer z;
  mpz_set_d(z.get_mpz_t(), d);
  return Value(z);
}

// Texts at and across the limits of each unit width.
const std::vector<std::u32string> kWidthTexts = {
    U"",
    U"a",
    U"FifteenLetters.",
    U"SixteenLetters..",
    U"\u00ff\u0000\u007f",
    U"caf\u00e9\u0100",
    U"\uffff",
    std::u32string{0xD800},
    std::u32string{0xDFFF, U'x', 0xD800},
    U"\U00010000",
    U"\U0010FFFF",
    std::u32string{U'a', 0xDC80, 0x10FFFF, 0xFF, 0},
    // Widened past the 16 bytes held in place, and widened when already past them.
    U"TwelveLetter\u0100",
    U"SeventeenLetters.\u20ac",
    U"\u0100\u0101\u0102\u0103\u0104\u0105\u0106\u0107\U0001F600",
    std::u32string(40, U'x') + U"\U0010FFFF" + std::u32string(40, U'y'),
};

TEST(StringUnits, HoldEveryCodePointExactly) {
  for (const std::u32string& text : kWidthTexts) {
    const String s(text);
    ASSERT_EQ(s.size(), text.size());
    EXPECT_EQ(s.to_u32string(), text);
    for (std::size_t i = 0; i < text.size(); ++i) EXPECT_EQ(s[i], text[i]) << i;
  }
}

TEST(StringUnits, AppendingInPiecesEqualsBuildingWhole) {
  // Every text of the table split at every place, the second part appended
  // as a run or code point by code point onto the first.
  for (const std::u32string& text : kWidthTexts) {
    const String whole(text);
    for (std::size_t split = 0; split <= text.size(); ++split) {
      String by_run(std::u32string_view(text).substr(0, split));
      by_run.append(std::u32string_view(text).substr(split));
      String by_code_point(std::u32string_view(text).substr(0, split));
      for (std::size_t i = split; i < text.size(); ++i) by_code_point.push_back(text[i]);
      for (const String* built : {&by_run, &by_code_point}) {
        EXPECT_EQ(built->to_u32string(), text) << split;
        EXPECT_EQ(*built, whole) << split;
        EXPECT_EQ(built->hash(), whole.hash()) << split;
      }
    }
  }
}

TEST(StringUnits, CopiesAndMovesKeepTheCodePoints) {
  for (const std::u32string& text : kWidthTexts) {
    const String original(text);
    String copy(original);
    String assigned(U"previous text, longer than what is held in place");
    assigned = copy;
    String moved(std::move(copy));
    String move_assigned(U"x");
    move_assigned = std::move(assigned);
    const std::vector<const String*> holders = {&original, &moved, &move_assigned};
    for (const String* s : holders) EXPECT_EQ(s->to_u32string(), text);
    // What is left behind is empty and still usable.
    EXPECT_EQ(copy.size(), 0u);
    copy.append(U"again");
    EXPECT_EQ(copy, String(U"again"));
  }
}

TEST(StringUnits, DifferOnlyWhereTheirCodePointsDiffer) {
  // Pairs that a unit cut to a narrower width would make equal.
  const std::vector<std::pair<std::u32string, std::u32string>> pairs = {
      {U"\u0100", std::u32string(1, U'\0')},
      {U"a\u0141", U"aA"},
      {U"\U00010041", U"A"},
      {U"\U00010041", U"\u0041"},
      {U"\U00010000", std::u32string{0xD800}},
      {std::u32string{0xDC80}, U"\u0080"},
      {U"ab", U"abc"},
  };
  for (const auto& [a, b] : pairs) {
    EXPECT_NE(String(a), String(b));
    Object object;
    object.set(Value(a), Value(Integer(1)));
    object.set(Value(b), Value(Integer(2)));
    EXPECT_EQ(object.size(), 2u);
    EXPECT_EQ(*object.find(Value(a)), Value(Integer(1)));
    EXPECT_EQ(*object.find(Value(b)), Value(Integer(2)));
  }
}

// Each group holds keys that must all be the same key; keys of different
// groups must all be different keys.
TEST(ObjectKeyIdentity, SameKeyWithinGroupsDifferentAcrossGroups) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<std::vector<Value>> groups = {
      {integer("1"), Value(1.0), decimal("1", 0), decimal("10", -1), decimal("0001000", -3)},
      {integer("0"), Value(0.0), Value(-0.0), decimal("0", 0), decimal("0", 5, true)},
      {Value(nan), Value(-nan), Value(std::nan("7")), decimal_form(Decimal::Form::NaN)},
      {Value(inf), decimal_form(Decimal::Form::Infinity)},
      {Value(-inf), decimal_form(Decimal::Form::Infinity, true)},
      {Value(0.5), decimal("5", -1), decimal("50", -2)},
      {integer("-1"), Value(-1.0), decimal("1", 0, true)},
      {integer("100"), Value(100.0), decimal("1", 2)},
      {Value(0.1)},  // the double nearest 0.1 is not exactly 1/10
      {decimal("1", -1)},
      {Value(1e300), integer_of_double(1e300)},
      {power_of_ten(300), decimal("1", 300)},
      {Value(5e-324)},
      {integer("9007199254740993")},  // 2^53 + 1, no double holds it
      {Value(9007199254740992.0), integer("9007199254740992")},
      {integer("-9223372036854775808"), Value(-9223372036854775808.0),
       decimal("9223372036854775808", 0, true)},
      {integer("9223372036854775808"), Value(9223372036854775808.0)},
      {integer("9223372036854775807"), decimal("9223372036854775807", 0)},
      {integer("18446744073709551616"), Value(18446744073709551616.0),
       decimal("18446744073709551616", 0)},
      {Value(1.5), decimal("15", -1)},
      {Value(U"1")},
      {Value(U"")},
      {Value(U"1.0")},
      {Value(U"NaN")},
  };
  Object object;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    for (const Value& key : groups[g]) object.set(key, Value(Integer(static_cast<long>(g))));
  }
  ASSERT_EQ(object.size(), groups.size());
  for (std::size_t g = 0; g < groups.size(); ++g) {
    // Each member keeps the key form of its group's first key.
    EXPECT_EQ(object.members()[g].key, groups[g].front()) << "group " << g;
    for (const Value& key : groups[g]) {
      const Value* found = object.find(key);
      ASSERT_NE(found, nullptr) << "group " << g;
      EXPECT_EQ(*found, Value(Integer(static_cast<long>(g)))) << "group " << g;
    }
  }
}

TEST(ObjectSet, RepeatedKeyKeepsFirstPlaceAndFormTakesLastValue) {
  Object object;
  object.set(Value(Integer(1)), Value(U"a"));
  object.set(Value(U"x"), Value(U"b"));
  object.set(Value(1.0), Value(U"c"));
  object.set(Value(U"1"), Value(U"d"));
  object.set(decimal("10", -1), Value(U"e"));
  ASSERT_EQ(object.size(), 3u);
  EXPECT_EQ(object.members()[0].key, Value(Integer(1)));
  EXPECT_EQ(object.members()[0].value, Value(U"e"));
  EXPECT_EQ(object.members()[1].key, Value(U"x"));
  EXPECT_EQ(object.members()[2].key, Value(U"1"));
  EXPECT_EQ(object.members()[2].value, Value(U"d"));
  EXPECT_EQ(object.find(Value(U"y")), nullptr);
  EXPECT_EQ(object.find(Value(2.0)), nullptr);
}

// Small objects look keys up by comparing them with each member's; larger
// ones through an index built when they grow past a few members, or at once
// when reserved for more. Each way of building must give the same object:
// repeated keys (numbers across kinds, NaNs, the first key) on either side of
// the crossing, and keys found before and after it.
TEST(ObjectSet, SameMembersWithOrWithoutAnIndex) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<std::pair<Value, long>> sets = {
      {Value(U"a"), 0}, {Value(Integer(1)), 1}, {Value(U"b"), 2},      {Value(1.0), 3},
      {Value(nan), 4},  {Value(U"c"), 5},       {decimal("5", -1), 6}, {Value(U"1"), 7},
      {Value(U"d"), 8}, {Value(-nan), 9},       {Value(U"e"), 10},     {decimal("10", -1), 11},
      {Value(0.5), 12}, {Value(U"a"), 13},      {Value(2.0), 14},      {Value(U"1"), 15},
  };
  // The first key form of each member and its last value, in order.
  std::vector<std::pair<Value, long>> members = {
      {Value(U"a"), 13}, {Value(Integer(1)), 11}, {Value(U"b"), 2},  {Value(nan), 9},
      {Value(U"c"), 5},  {decimal("5", -1), 12},  {Value(U"1"), 15}, {Value(U"d"), 8},
      {Value(U"e"), 10}, {Value(2.0), 14},
  };
  // Then enough new keys, with a repeat of an early number key, for the index
  // to grow again.
  for (long i = 0; i < 30; ++i) {
    const std::string digits = std::to_string(i);
    sets.emplace_back(Value(U"k" + std::u32string(digits.begin(), digits.end())), 16 + i);
    members.emplace_back(sets.back());
  }
  sets.emplace_back(Value(Integer(2)), 46);
  members[9].second = 46;  // the member whose key is 2.0

  const std::size_t all = sets.size();
  for (const std::size_t reserved :
       {std::size_t{0}, std::size_t{1}, std::size_t{8}, std::size_t{9}, all}) {
    Object object;
    object.reserve(reserved);
    for (std::size_t i = 0; i < sets.size(); ++i) {
      object.set(sets[i].first, Value(Integer(sets[i].second)));
      for (std::size_t j = 0; j <= i; ++j) {
        const Value* found = object.find(sets[j].first);
        ASSERT_NE(found, nullptr) << "reserved " << reserved << ", set " << i << ", key " << j;
      }
      ASSERT_EQ(*object.find(sets[i].first), Value(Integer(sets[i].second)))
          << "reserved " << reserved << ", set " << i;
    }
    ASSERT_EQ(object.size(), members.size()) << "reserved " << reserved;
    for (std::size_t m = 0; m < members.size(); ++m) {
      const Member& member = object.members()[m];
      EXPECT_EQ(member.key, members[m].first) << "reserved " << reserved << ", member " << m;
      EXPECT_EQ(member.value, Value(Integer(members[m].second)))
          << "reserved " << reserved << ", member " << m;
    }
    for (const Value& absent : {Value(U"z"), Value(3.0), Value(Integer(5)), Value(U"2")})
      EXPECT_EQ(object.find(absent), nullptr) << "reserved " << reserved;
    EXPECT_EQ(Object(object), object);
  }
}

TEST(ValueEquality, DoublesCompareBySignAndNaNsAreEqual) {
  EXPECT_EQ(Value(std::nan("")), Value(-std::nan("")));
  EXPECT_NE(Value(0.0), Value(-0.0));
  EXPECT_NE(Value(1.0), Value(Integer(1)));
  Object a, b;
  a.set(Value(U"k"), Value(std::nan("")));
  b.set(Value(U"k"), Value(std::nan("")));
  EXPECT_EQ(Value(Array{Value(a)}), Value(Array{Value(b)}));
}

// Arrays and objects alternating, `depth` levels around `leaf`.
Value nested(int depth, Value leaf) {
  for (int level = 0; level < depth; ++level) {
    if (level % 2 == 0) {
      Array array;
      array.push_back(std::move(leaf));
      leaf = Value(std::move(array));
    } else {
      Object object;
      object.set(Value(U"k"), std::move(leaf));
      leaf = Value(std::move(object));
    }
  }
  return leaf;
}

TEST(ValueEquality, DeepTreesCompareWithoutExhaustingTheStack) {
  // Deeper than the reader's nesting limit.
  constexpr int kDepth = 10003;
  EXPECT_EQ(nested(kDepth, Value(1.5)), nested(kDepth, Value(1.5)));
  EXPECT_NE(nested(kDepth, Value(1.5)), nested(kDepth, Value(2.5)));
  EXPECT_NE(nested(kDepth, Value(1.5)), nested(kDepth - 1, Value(1.5)));
}

TEST(ValueCopy, DeepTreesCopyWithoutExhaustingTheStack) {
  constexpr int kDepth = 10003;
  const Value original = nested(kDepth, Value(U"leaf"));
  const Value copy = original;
  EXPECT_EQ(copy, original);
  Value assigned;
  assigned = original;
  EXPECT_EQ(assigned, original);
}

TEST(ValueCopy, CopiesAreIndependentAndKeepOrderAndKeyForms) {
  Object inner;
  inner.set(Value(Integer(1)), Value(U"one"));
  inner.set(Value(U"list"),
            Value(Array{Value(0.5), Value(Object{}), Value(Array{Value(Undefined{})})}));
  inner.set(Value(2.0), Value(Null{}));
  Object outer;
  outer.set(Value(U"inner"), Value(inner));
  const Value original(outer);
  Value copy = original;
  ASSERT_EQ(copy, original);
  copy.as<Object>().find(Value(U"inner"))->as<Object>().set(Value(U"new"), Value(true));
  copy.as<Object>().find(Value(U"inner"))->as<Object>().set(Value(1.0), Value(U"uno"));
  const Object& copied_inner = copy.as<Object>().find(Value(U"inner"))->as<Object>();
  EXPECT_EQ(copied_inner.size(), 4u);
  EXPECT_EQ(copied_inner.members()[0].key, Value(Integer(1)));
  EXPECT_EQ(copied_inner.members()[0].value, Value(U"uno"));
  EXPECT_EQ(copied_inner.members()[2].key, Value(2.0));
  EXPECT_EQ(original.as<Object>().find(Value(U"inner"))->as<Object>().size(), 3u);
  EXPECT_EQ(*original.as<Object>().find(Value(U"inner"))->as<Object>().find(Value(1.0)),
            Value(U"one"));
  // Assigning a part of a tree to the tree itself.
  Value tree = original;
  tree = *tree.as<Object>().find(Value(U"inner"));
  EXPECT_EQ(tree, Value(inner));
}

TEST(ObjectSet, ManyMembersStayLinear) {
  // Integer, string and double keys, then every tenth key set again.
  constexpr long kCount = 200000;
  auto key = [](long i) {
    const std::string digits = std::to_string(i);
    switch (i % 3) {
      case 0:
        return Value(Integer(i));
      case 1:
        return Value(U"key" + std::u32string(digits.begin(), digits.end()));
      default:
        return Value(static_cast<double>(i) + 0.5);
    }
  };
  const auto start = std::chrono::steady_clock::now();
  Object object;
  for (long i = 0; i < kCount; ++i) object.set(key(i), Value(true));
  for (long i = 0; i < kCount; i += 10) object.set(key(i), Value(false));
  const auto elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(object.size(), static_cast<std::size_t>(kCount));
  EXPECT_EQ(object.members()[10].value, Value(false));
  EXPECT_EQ(object.members()[11].value, Value(true));
  EXPECT_LT(elapsed, std::chrono::seconds(1));
}

}  // namespace
}  // namespace um
