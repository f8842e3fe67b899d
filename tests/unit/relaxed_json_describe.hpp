// Test support for the relaxed JSON reader tests: a compact text of a value
// that names every kind, so a table can state the exact value expected.
//   i<digits>            integer          d<shortest>   double (d-0, dnan, dinf, d-inf)
//   x<digits>e<exp>      exact decimal    xinf, x-inf, xnan
//   s"<utf-8>"           string (non-printable ASCII as \u{hex})
//   [a,b]  {k:v,...}     array, object    null true false undefined
#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <span>
#include <string_view>
#include <vector>

#include "failure.hpp"
#include "relaxed_json/decode.hpp"
#include "unicode.hpp"
#include "value.hpp"

namespace um::test {

inline std::string describe(const Value& v);

inline std::string describe_string(const String& s) {
  std::string out = "s\"";
  for (char32_t c : s.to_u32string()) {
    if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF)) {
      char buf[16];
      auto r = std::to_chars(buf, buf + sizeof buf, static_cast<unsigned>(c), 16);
      out += "\\u{" + std::string(buf, r.ptr) + "}";
    } else {
      out += unicode::to_utf8(std::u32string_view(&c, 1));
    }
  }
  return out + "\"";
}

inline std::string describe_double(double d) {
  if (std::isnan(d)) return "dnan";
  if (std::isinf(d)) return d > 0 ? "dinf" : "d-inf";
  if (d == 0) return std::signbit(d) ? "d-0" : "d0";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, d);
  return "d" + std::string(buf, r.ptr);
}

inline std::string describe_decimal(const Decimal& x) {
  std::string sign = x.negative ? "-" : "";
  switch (x.form) {
    case Decimal::Form::NaN:
      return "xnan";
    case Decimal::Form::Infinity:
      return "x" + sign + "inf";
    case Decimal::Form::Finite:
      break;
  }
  return "x" + sign + x.digits + "e" + std::to_string(x.exponent);
}

inline std::string describe(const Value& v) {
  if (v.is<Null>()) return "null";
  if (v.is<Undefined>()) return "undefined";
  if (v.is<bool>()) return v.as<bool>() ? "true" : "false";
  if (v.is<Integer>()) return "i" + v.as<Integer>().get_str();
  if (v.is<double>()) return describe_double(v.as<double>());
  if (v.is<Decimal>()) return describe_decimal(v.as<Decimal>());
  if (v.is<String>()) return describe_string(v.as<String>());
  std::string out;
  if (v.is<Array>()) {
    out = "[";
    for (const Value& e : v.as<Array>()) out += (out.size() > 1 ? "," : "") + describe(e);
    return out + "]";
  }
  out = "{";
  for (const Member& m : v.as<Object>().members()) {
    out += (out.size() > 1 ? "," : "") + describe(m.key) + ":" + describe(m.value);
  }
  return out + "}";
}

template <class Text>
std::string read_text(const Text& text) {
  try {
    return describe(relaxed_json::decode(text));
  } catch (const Failure& f) {
    return "error: " + f.message();
  }
}

/// Decodes UTF-8 test text and describes the value, or gives "error: " and the
/// failure's message (kind checked separately). A text whose code points are
/// all below U+0100 is read from its one-byte form as well, which must read
/// the same.
inline std::string read(std::string_view utf8) {
  const std::u32string text = unicode::from_utf8(utf8);
  std::string outcome = read_text(std::u32string_view(text));
  if (std::all_of(text.begin(), text.end(), [](char32_t c) { return c <= 0xFF; })) {
    const std::vector<unsigned char> narrow(text.begin(), text.end());
    const std::string narrow_outcome = read_text(std::span<const unsigned char>(narrow));
    if (narrow_outcome != outcome) return "one-byte text: " + narrow_outcome + "; four-byte text: " + outcome;
  }
  return outcome;
}

}  // namespace um::test
