// Helpers for the encoding tests: bytes from hex, sample bytes in a given
// encoding (through iconv), and the outcome of decoding as one string.
#pragma once

#include <iconv.h>

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "encoding/decode_text.hpp"
#include "failure.hpp"
#include "unicode.hpp"

namespace um::encoding::testing {

/// "EF BB BF 7B" -> the four bytes; spaces are ignored.
inline std::string hex(std::string_view digits) {
  std::string bytes;
  int pending = -1;
  for (char c : digits) {
    if (c == ' ') continue;
    const int v = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : c - 'A' + 10;
    if (pending < 0) {
      pending = v;
    } else {
      bytes += static_cast<char>(pending * 16 + v);
      pending = -1;
    }
  }
  return bytes;
}

/// UTF-8 `text` converted to `encoding` by iconv, for realistic samples.
inline std::string encode_as(std::string_view text, const char* encoding) {
  iconv_t cd = iconv_open(encoding, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(encoding);
  std::string out(text.size() * 4 + 16, '\0');
  char* in_p = const_cast<char*>(text.data());
  size_t in_left = text.size();
  char* out_p = out.data();
  size_t out_left = out.size();
  const size_t r = iconv(cd, &in_p, &in_left, &out_p, &out_left);
  iconv(cd, nullptr, nullptr, &out_p, &out_left);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1)) throw std::runtime_error(encoding);
  out.resize(out.size() - out_left);
  return out;
}

/// The decoded text as UTF-8, or "!" followed by the failure's report line.
inline std::string outcome(const std::optional<std::string>& name, std::string_view bytes) {
  try {
    return unicode::to_utf8(decode_with(name, bytes));
  } catch (const Failure& failure) {
    return "!" + std::string(failure.what());
  }
}

/// outcome for a name given by hand.
inline std::string decoded(std::string_view name, std::string_view bytes) {
  return outcome(std::optional<std::string>(std::string(name)), bytes);
}

/// Code points as "U+0041 U+1F600", for texts with controls or surrogates.
inline std::string code_points(const std::u32string& text) {
  std::string out;
  char buf[16];
  for (char32_t c : text) {
    std::snprintf(buf, sizeof buf, "%sU+%04X", out.empty() ? "" : " ", static_cast<unsigned>(c));
    out += buf;
  }
  return out;
}

inline std::string code_points_or_failure(std::string_view name, std::string_view bytes) {
  try {
    return code_points(decode_with(name, bytes));
  } catch (const Failure& failure) {
    return "!" + std::string(failure.what());
  }
}

}  // namespace um::encoding::testing
