// Message forming for the reader's failures: display forms in the style of
// Python's repr, and the bare or pair form of a record's message.
#include "relaxed_json/errors.hpp"

#include "unicode.hpp"

namespace um::relaxed_json {

namespace {

constexpr std::u32string_view kExpectedBracketStart = U"Expected a '";
constexpr std::u32string_view kExpectedBracketMiddle = U"' but saw '";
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

std::u32string display_form(std::pair<char32_t, char32_t> pair) {
  std::u32string out(1, U'(');
  out += display_form(std::u32string_view(&pair.first, 1));
  out += U", ";
  out += display_form(std::u32string_view(&pair.second, 1));
  out.push_back(U')');
  return out;
}

std::u32string cannot_decode_value_message(char32_t c) {
  std::u32string out(message::kCannotDecodeValuePrefix);
  out += display_form(std::u32string_view(&c, 1));
  return out;
}

std::u32string expected_bracket_message(char32_t expected, char32_t seen) {
  std::u32string out(kExpectedBracketStart);
  out.push_back(expected);
  out += kExpectedBracketMiddle;
  out.push_back(seen);
  out.push_back(U'\'');
  return out;
}

std::u32string failure_message(const ErrorRecord& record) {
  if (std::holds_alternative<std::monostate>(record.detail)) return record.message;
  std::u32string out(1, U'(');
  out += display_form(record.message);
  out += U", ";
  if (const auto* text = std::get_if<std::u32string>(&record.detail)) {
    out += display_form(*text);
  } else {
    out += display_form(std::get<std::pair<char32_t, char32_t>>(record.detail));
  }
  out.push_back(U')');
  return out;
}

Failure to_failure(const ErrorRecord& record) {
  return Failure(kind::kJsonDecode, unicode::to_utf8(failure_message(record)));
}

}  // namespace um::relaxed_json
