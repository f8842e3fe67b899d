// Helpers for the encoding tests: bytes from hex, sample bytes in a given
// encoding (through iconv, or on Windows through the system's code pages),
// and the outcome of decoding as one string.
#pragma once

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <iconv.h>
#endif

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

#ifdef _WIN32
namespace detail {

inline void put_unit(std::string& out, char32_t unit, int bytes, bool big_endian) {
  for (int i = 0; i < bytes; ++i) {
    const int shift = 8 * (big_endian ? bytes - 1 - i : i);
    out += static_cast<char>((unit >> shift) & 0xFF);
  }
}

/// UTF-8 `text` in a Windows code page; unmappable text throws.
inline std::string to_code_page(std::string_view text, unsigned code_page, const char* encoding) {
  const int n16 = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                      static_cast<int>(text.size()), nullptr, 0);
  if (n16 <= 0 && !text.empty()) throw std::runtime_error(encoding);
  std::wstring wide(static_cast<std::size_t>(n16), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                      wide.data(), n16);
  BOOL defaulted = FALSE;
  const int n = WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide.data(), n16, nullptr, 0,
                                    nullptr, &defaulted);
  if (n <= 0 && !wide.empty()) throw std::runtime_error(encoding);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide.data(), n16, out.data(), n, nullptr,
                      &defaulted);
  if (defaulted) throw std::runtime_error(encoding);
  return out;
}

/// The 7-bit form of EUC bytes: ASCII as itself, each two-byte character
/// behind `shift_in_escape` (or SO), ASCII again behind `shift_out` (or SI).
inline std::string seven_bit(const std::string& euc, const std::string& header,
                             const std::string& to_double, const std::string& to_ascii) {
  std::string out = header;
  bool in_double = false;
  for (std::size_t i = 0; i < euc.size(); ++i) {
    const auto b = static_cast<unsigned char>(euc[i]);
    if (b < 0x80) {
      if (in_double) out += to_ascii;
      in_double = false;
      out += static_cast<char>(b);
    } else {
      if (b < 0xA1 || i + 1 >= euc.size()) throw std::runtime_error("not 7-bit EUC: " + euc);
      if (!in_double) out += to_double;
      in_double = true;
      out += static_cast<char>(b & 0x7F);
      out += static_cast<char>(static_cast<unsigned char>(euc[++i]) & 0x7F);
    }
  }
  if (in_double) out += to_ascii;
  return out;
}

}  // namespace detail

/// UTF-8 `text` converted to `encoding` (iconv's name for it), for realistic
/// samples: the Unicode forms by hand, the rest through Windows' code pages
/// (the ISO-2022 forms from the EUC ones, which Wine knows).
inline std::string encode_as(std::string_view text, const char* encoding) {
  const std::string_view name(encoding);
  if (name == "UTF-8" || name == "ASCII") return std::string(text);
  const struct {
    std::string_view name;
    int unit;
    bool big_endian;
  } unicode_forms[] = {
      {"UTF-16LE", 2, false}, {"UTF-16BE", 2, true}, {"UTF-32LE", 4, false}, {"UTF-32BE", 4, true}};
  for (const auto& form : unicode_forms) {
    if (name != form.name) continue;
    std::string out;
    for (char32_t c : unicode::from_utf8_escaped(text)) {
      if (form.unit == 2 && c >= 0x10000) {
        c -= 0x10000;
        detail::put_unit(out, 0xD800 + (c >> 10), 2, form.big_endian);
        detail::put_unit(out, 0xDC00 + (c & 0x3FF), 2, form.big_endian);
      } else {
        detail::put_unit(out, c, form.unit, form.big_endian);
      }
    }
    return out;
  }
  if (name == "ISO-2022-JP") {
    return detail::seven_bit(detail::to_code_page(text, 20932, encoding), "", "\x1B$B", "\x1B(B");
  }
  if (name == "ISO-2022-KR") {
    return detail::seven_bit(detail::to_code_page(text, 949, encoding), "\x1B$)C", "\x0E", "\x0F");
  }
  const struct {
    std::string_view name;
    unsigned code_page;
  } code_pages[] = {{"CP1251", 1251},   {"CP1252", 1252},      {"CP1255", 1255},
                    {"KOI8-R", 20866},  {"ISO-8859-5", 28595}, {"ISO-8859-7", 28597},
                    {"IBM866", 866},    {"EUC-CN", 936},       {"EUC-KR", 949},
                    {"SHIFT_JIS", 932}, {"EUC-JP", 20932},     {"TIS-620", 874}};
  for (const auto& page : code_pages) {
    if (name == page.name) return detail::to_code_page(text, page.code_page, encoding);
  }
  throw std::runtime_error(std::string("no Windows code page for ") + encoding);
}
#else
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
#endif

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
