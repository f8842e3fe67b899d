// Conversion of number literals to values. A decimal run is split into its
// whole, fraction and exponent parts; integers are built with GMP, doubles
// with std::from_chars (correctly rounded), and literals a double cannot hold
// closely (more than 16 significant digits, or an exponent beyond +-308)
// become exact decimals rounded to 28 significant digits, half to even.
#include "relaxed_json/numbers.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

#include "relaxed_json/errors.hpp"

namespace um::relaxed_json {

namespace {

// Exact decimal context: 28 significant digits and the exponent range of a
// default decimal context (adjusted exponents -999999 .. 999999, subnormals
// down to an exponent of -1000026).
constexpr long long kDecimalPrecision = 28;
constexpr long long kDecimalMaxExponent = 999'999;
constexpr long long kDecimalTinyExponent = -999'999 - kDecimalPrecision + 1;
constexpr long long kDecimalTopExponent = kDecimalMaxExponent - kDecimalPrecision + 1;

// The double rule covers literals of at most this many significant digits
// whose exponent lies within +-kDoubleExponentLimit.
constexpr std::size_t kDoubleSignificantDigits = 16;
constexpr long long kDoubleExponentLimit = 308;

// Exponent digits are read up to this magnitude; any larger exponent acts
// the same (an integer too large to build, a decimal infinity or zero).
constexpr long long kExponentSaturation = 1'000'000'000'000'000LL;

int digit_value(char32_t c) {
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
  if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a' + 10);
  return static_cast<int>(c - U'A' + 10);
}

Integer digits_to_integer(std::u32string_view digits, int base) {
  int bits_per_digit = base == 2 ? 1 : base == 8 ? 3 : base == 16 ? 4 : 0;
  std::size_t fast_limit = bits_per_digit != 0 ? static_cast<std::size_t>(63 / bits_per_digit) : 18;
  if (digits.size() <= fast_limit) {
    std::uint64_t v = 0;
    for (char32_t c : digits)
      v = v * static_cast<unsigned>(base) + static_cast<unsigned>(digit_value(c));
    Integer z;
    mpz_set_ui(z.get_mpz_t(), static_cast<unsigned long>(v));
    return z;
  }
  std::string ascii(digits.begin(), digits.end());
  Integer z;
  mpz_set_str(z.get_mpz_t(), ascii.c_str(), base);
  return z;
}

std::u32string_view strip_leading_zeros(std::u32string_view digits) {
  std::size_t first = digits.find_first_not_of(U'0');
  return first == std::u32string_view::npos ? std::u32string_view() : digits.substr(first);
}

// Drops the last `drop` digits of `digits` (no leading zero), rounding half
// to even. The result may be one digit longer than expected after a carry
// ("999" dropping 1 gives "100"); an empty result is "0".
std::string round_half_even(const std::string& digits, long long drop) {
  if (drop <= 0) return digits;
  if (static_cast<unsigned long long>(drop) > digits.size()) return "0";
  std::size_t keep = digits.size() - static_cast<std::size_t>(drop);
  char first_dropped = digits[keep];
  bool rest_nonzero = digits.find_first_not_of('0', keep + 1) != std::string::npos;
  bool last_kept_odd = keep > 0 && ((digits[keep - 1] - '0') % 2 == 1);
  bool round_up = first_dropped > '5' || (first_dropped == '5' && (rest_nonzero || last_kept_odd));
  std::string kept = digits.substr(0, keep);
  if (!round_up) return kept.empty() ? "0" : kept;
  std::size_t i = kept.size();
  while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
  if (i == 0) {
    kept.insert(kept.begin(), '1');
  } else {
    ++kept[i - 1];
  }
  return kept;
}

struct DecimalParts {
  std::u32string_view whole;
  std::u32string_view fraction;
  long long exponent = 0;  // saturated
};

Decimal exact_decimal(const DecimalParts& parts, bool negative) {
  Decimal d;
  d.negative = negative;
  std::string digits;
  digits.reserve(parts.whole.size() + parts.fraction.size());
  for (char32_t c : parts.whole) digits.push_back(static_cast<char>(c));
  for (char32_t c : parts.fraction) digits.push_back(static_cast<char>(c));
  std::size_t first = digits.find_first_not_of('0');
  long long exponent = parts.exponent - static_cast<long long>(parts.fraction.size());
  if (first == std::string::npos) {
    // digits keep their default "0"
    d.exponent = std::clamp(exponent, kDecimalTinyExponent, kDecimalMaxExponent);
    return d;
  }
  digits.erase(0, first);
  long long exp_min = static_cast<long long>(digits.size()) + exponent - kDecimalPrecision;
  if (exp_min > kDecimalTopExponent) {
    d.form = Decimal::Form::Infinity;
    return d;
  }
  exp_min = std::max(exp_min, kDecimalTinyExponent);
  if (exponent < exp_min) {
    long long drop = exp_min - exponent;
    digits = round_half_even(digits, drop);
    exponent = exp_min;
    if (static_cast<long long>(digits.size()) > kDecimalPrecision) {
      digits.pop_back();
      ++exponent;
      if (exponent > kDecimalTopExponent) {
        d.form = Decimal::Form::Infinity;
        return d;
      }
    }
  }
  d.digits = std::move(digits);
  d.exponent = exponent;
  return d;
}

double nearest_double(std::u32string_view run, const DecimalParts& parts) {
  std::array<char, 64> small{};
  std::string large;
  char* begin = small.data();
  if (run.size() > small.size()) {
    large.resize(run.size());
    begin = large.data();
  }
  for (std::size_t i = 0; i < run.size(); ++i) begin[i] = static_cast<char>(run[i]);
  double value = 0;
  auto result = std::from_chars(begin, begin + run.size(), value);
  if (result.ec != std::errc::result_out_of_range) return value;
  // Out of range: beyond the largest double it is an infinity, below the
  // smallest subnormal it is zero. Which one follows from the position of the
  // first non-zero digit.
  long long first_nonzero = 0;
  std::size_t w = parts.whole.find_first_not_of(U'0');
  if (w != std::u32string_view::npos) {
    first_nonzero = static_cast<long long>(parts.whole.size() - w) - 1;
  } else {
    std::size_t f = parts.fraction.find_first_not_of(U'0');
    first_nonzero = -static_cast<long long>(f) - 1;
  }
  return first_nonzero + parts.exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

std::size_t significant_digits(std::u32string_view whole, std::u32string_view fraction) {
  std::size_t total = whole.size() + fraction.size();
  auto at = [&](std::size_t i) { return i < whole.size() ? whole[i] : fraction[i - whole.size()]; };
  std::size_t first = 0;
  while (first < total && at(first) == U'0') ++first;
  if (first == total) return 0;
  std::size_t last = total - 1;
  while (at(last) == U'0') --last;
  return last - first + 1;
}

}  // namespace

Value signed_integer(Integer magnitude, bool negative) {
  if (!negative) return Value(std::move(magnitude));
  if (sgn(magnitude) == 0) return Value(-0.0);
  mpz_neg(magnitude.get_mpz_t(), magnitude.get_mpz_t());
  return Value(std::move(magnitude));
}

Value convert_prefixed_digits(std::u32string_view digits, int base, bool negative) {
  return signed_integer(digits_to_integer(digits, base), negative);
}

DecimalOutcome convert_decimal_run(std::u32string_view run, bool negative,
                                   long long& digit_budget) {
  enum class Part { Whole, Fraction, Exponent };
  Part part = Part::Whole;
  std::size_t whole_end = 0, fraction_begin = 0, fraction_end = 0, exp_begin = 0, exp_end = 0;
  bool has_point = false, has_marker = false, exp_negative = false;
  int exp_signs = 0;
  for (std::size_t i = 0; i < run.size(); ++i) {
    char32_t c = run[i];
    if (c == U'.') {
      if (part != Part::Whole) return {Value(), message::kBadNumber};
      part = Part::Fraction;
      has_point = true;
      fraction_begin = fraction_end = i + 1;
    } else if (c == U'e' || c == U'E') {
      if (has_marker) return {Value(), message::kBadNumber};
      part = Part::Exponent;
      has_marker = true;
      exp_begin = exp_end = i + 1;
    } else if (c == U'+' || c == U'-') {
      if (part != Part::Exponent || exp_end > exp_begin) return {Value(), message::kBadNumber};
      exp_negative = c == U'-';
      ++exp_signs;
      exp_begin = exp_end = i + 1;
    } else if (part == Part::Whole) {
      whole_end = i + 1;
    } else if (part == Part::Fraction) {
      fraction_end = i + 1;
    } else {
      exp_end = i + 1;
    }
  }
  DecimalParts parts;
  parts.whole = run.substr(0, whole_end);
  if (has_point) parts.fraction = run.substr(fraction_begin, fraction_end - fraction_begin);
  std::u32string_view exp_digits =
      has_marker ? run.substr(exp_begin, exp_end - exp_begin) : std::u32string_view();

  if (parts.whole.empty() && parts.fraction.empty()) return {Value(), message::kBadNumber};
  if (has_marker && exp_digits.empty()) return {Value(), message::kExponentMissing};

  bool leading_zero = parts.whole.size() >= 2 && parts.whole[0] == U'0';
  if (leading_zero && !has_point && !has_marker) {
    for (char32_t c : parts.whole) {
      if (c > U'7') return {Value(), message::kBadOctalValue};
    }
    return {convert_prefixed_digits(parts.whole, 8, negative), {}};
  }

  long long exponent = 0;
  for (char32_t c : strip_leading_zeros(exp_digits)) {
    exponent = exponent * 10 + (c - U'0');
    if (exponent >= kExponentSaturation) {
      exponent = kExponentSaturation;
      break;
    }
  }
  if (exp_negative) exponent = -exponent;
  parts.exponent = exponent;

  if (!has_point && exponent >= 0) {
    std::u32string_view digits = strip_leading_zeros(parts.whole);
    if (digits.empty()) return {signed_integer(Integer(0), negative), {}};
    Integer value = digits_to_integer(digits, 10);
    if (exponent > 0) {
      long long total_digits = static_cast<long long>(digits.size()) + exponent;
      if (total_digits > kMaxExponentIntegerDigits || total_digits > digit_budget)
        throw LimitExceeded{};
      digit_budget -= total_digits;
      Integer scale;
      mpz_ui_pow_ui(scale.get_mpz_t(), 10, static_cast<unsigned long>(exponent));
      value *= scale;
    }
    return {signed_integer(std::move(value), negative), {}};
  }

  // An exponent with more than one sign character does not convert.
  bool convertible = exp_signs <= 1;
  if (exponent < -kDoubleExponentLimit || exponent > kDoubleExponentLimit ||
      significant_digits(parts.whole, parts.fraction) > kDoubleSignificantDigits) {
    if (!convertible) {
      Decimal nan;
      nan.form = Decimal::Form::NaN;
      nan.negative = negative;
      return {Value(std::move(nan)), {}};
    }
    return {Value(exact_decimal(parts, negative)), {}};
  }
  double value =
      convertible ? nearest_double(run, parts) : std::numeric_limits<double>::quiet_NaN();
  return {Value(negative ? -value : value), {}};
}

}  // namespace um::relaxed_json
