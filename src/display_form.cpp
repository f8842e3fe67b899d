// The display form of a text, as Python's repr shows a string: the form in
// which failure messages quote the texts and characters they name.
#include "display_form.hpp"

#include "unicode.hpp"

namespace um {

namespace {

constexpr char32_t kHexDigits[] = U"0123456789abcdef";

void append_hex(std::u32string& out, char32_t c, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
    out.push_back(kHexDigits[(c >> shift) & 0xF]);
}

void append_displayed_char(std::u32string& out, char32_t c, char32_t quote) {
  if (c == U'\\' || c == quote) {
    out.push_back(U'\\');
    out.push_back(c);
  } else if (c == U'\t') {
    out += U"\\t";
  } else if (c == U'\n') {
    out += U"\\n";
  } else if (c == U'\r') {
    out += U"\\r";
  } else if (c < 0x7F && c >= 0x20) {
    out.push_back(c);
  } else if (c <= 0x10FFFF && unicode::is_printable(c)) {
    out.push_back(c);
  } else if (c <= 0xFF) {
    out += U"\\x";
    append_hex(out, c, 2);
  } else if (c <= 0xFFFF) {
    out += U"\\u";
    append_hex(out, c, 4);
  } else {
    out += U"\\U";
    append_hex(out, c, 8);
  }
}

}  // namespace

std::u32string display_form(std::u32string_view text) {
  bool has_apostrophe = text.find(U'\'') != std::u32string_view::npos;
  bool has_quotation = text.find(U'"') != std::u32string_view::npos;
  char32_t quote = has_apostrophe && !has_quotation ? U'"' : U'\'';
  std::u32string out;
  out.reserve(text.size() + 2);
  out.push_back(quote);
  for (char32_t c : text) append_displayed_char(out, c, quote);
  out.push_back(quote);
  return out;
}

}  // namespace um
