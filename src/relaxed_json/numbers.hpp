// Number literals of the relaxed JSON reader, turned into values: decimal
// runs (integers, octal leading-zero integers, doubles and exact decimals)
// and prefixed hexadecimal, octal and binary digit runs. Pure functions: the
// reader scans the text and hands the characters over.
#pragma once

#include <string_view>

#include "value.hpp"

namespace um::relaxed_json {

/// The largest number of decimal digits an integer built from an exponent
/// form may have (1e100000000 would have a hundred million). Beyond it the
/// reading fails with its unexpected-failure error.
inline constexpr long long kMaxExponentIntegerDigits = 4'000'000;

/// The most decimal digits that exponent-form integers may have together in
/// one text, so that a short text of many such literals cannot exhaust memory.
inline constexpr long long kMaxExponentIntegerDigitsPerText = 16'000'000;

/// Thrown where an implementation limit of the reader is exceeded; the reader
/// turns it into its fatal unexpected-failure error.
struct LimitExceeded {};

/// True for the characters a decimal literal's run is made of: 0-9 . + - e E.
constexpr bool is_decimal_run_char(char32_t c) {
  return (c >= U'0' && c <= U'9') || c == U'.' || c == U'+' || c == U'-' || c == U'e' || c == U'E';
}

/// The outcome of a decimal run: a value, or the message of the error whose
/// detail is the run itself.
struct DecimalOutcome {
  Value value;
  std::u32string_view error;  // empty on success
};

/// Reads a non-empty run of is_decimal_run_char characters under a sign:
/// integer, leading-zero octal integer, double or exact decimal by the rules
/// of significant digits and exponent range. An integer built from an
/// exponent takes its digits from `digit_budget`; beyond that budget, or
/// beyond kMaxExponentIntegerDigits, it throws LimitExceeded.
DecimalOutcome convert_decimal_run(std::u32string_view run, bool negative, long long& digit_budget);

/// The integer of a non-empty run of digits in `base` (2, 8 or 16), with the
/// sign applied (an integer zero under a minus sign becomes the double -0.0).
Value convert_prefixed_digits(std::u32string_view digits, int base, bool negative);

/// An integer with a sign applied; zero under a minus sign is the double -0.0.
Value signed_integer(Integer magnitude, bool negative);

}  // namespace um::relaxed_json
