// Character properties, case mapping and UTF-8 at the edges, over ICU.
// Text in the core is a sequence of code points (std::u32string); these
// helpers are the only place that asks the Unicode database anything.
#pragma once

#include <string>
#include <string_view>

namespace um::unicode {

/// General categories, named as the Unicode standard names them.
enum class Category {
  Lu, Ll, Lt, Lm, Lo, Mn, Mc, Me, Nd, Nl, No, Pc, Pd, Ps, Pe, Pi, Pf, Po,
  Sm, Sc, Sk, So, Zs, Zl, Zp, Cc, Cf, Cs, Co, Cn
};

Category category(char32_t c);

/// Simple (one-to-one) lower-case mapping.
char32_t simple_lower(char32_t c);

/// Default full lower-casing of a whole text (special casings included, no
/// locale tailoring).
std::u32string full_lower(std::u32string_view text);

/// A letter: general category Lu, Ll, Lt, Lm or Lo.
bool is_letter(char32_t c);

/// The digit property: numeric type Decimal or Digit (0-9, other scripts'
/// decimal digits, superscripts and the like).
bool is_digit(char32_t c);

/// Alphanumeric: a letter or any character with a numeric type.
bool is_alnum(char32_t c);

/// Printable: everything outside Cc, Cf, Cs, Co, Cn, Zl, Zp and Zs, plus the
/// space U+0020.
bool is_printable(char32_t c);

/// UTF-8 out. Lone surrogates U+DC80..U+DCFF stand for the single bytes 80..FF
/// that a name held (see from_utf8_escaped) and turn back into them; any other
/// surrogate, which UTF-8 cannot hold, becomes U+FFFD.
std::string to_utf8(std::u32string_view text);

/// UTF-8 for a message: like to_utf8, but every lone surrogate is written
/// as the escape \udXXX, so the message stays valid UTF-8 and shows what the
/// text held.
std::string to_utf8_escaping_surrogates(std::u32string_view text);

/// UTF-8 in, never failing: every byte that is not part of a well-formed
/// sequence becomes the lone surrogate U+DC00 + byte, so the text turns back
/// into the same bytes through to_utf8.
std::u32string from_utf8_escaped(std::string_view bytes);

/// ASCII or UTF-8 literal to code points (for constants and tests).
inline std::u32string from_utf8(std::string_view bytes) { return from_utf8_escaped(bytes); }

}  // namespace um::unicode
