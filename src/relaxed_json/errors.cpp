// Message forming for the reader's failures: display forms in the style of
// Python's repr, and the bare or pair form of a record's message.
#include "relaxed_json/errors.hpp"

#include "display_form.hpp"
#include "unicode.hpp"

namespace um::relaxed_json {

namespace {

// Turns an error record into the text a failure carries: to_failure has failure_message build the
// whole message in code points and converts it to UTF-8 only at the end. Nothing here checks
// severity, so callers choose the record with is_failing first.
constexpr std::u32string_view kExpectedBracketStart = U"Expected a '";
constexpr std::u32string_view kExpectedBracketMiddle = U"' but saw '";
}  // namespace

std::u32string display_form(std::pair<char32_t, char32_t> pair) {
  std::u32string out(1, U'(');
  // The one-character view selects the text overload, not this one, and points into the by-value
  // parameter, which outlives the call.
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
  // Brackets go in raw, without display_form: ']' and '}' give "Expected a ']' but saw '}'".
  out.push_back(expected);
  out += kExpectedBracketMiddle;
  out.push_back(seen);
  out.push_back(U'\'');
  return out;
}

std::u32string failure_message(const ErrorRecord& record) {
  // Tests for an absent detail, not an empty one; an empty text detail still yields the pair form.
  if (std::holds_alternative<std::monostate>(record.detail)) return record.message;
  std::u32string out(1, U'(');
  out += display_form(record.message);
  out += U", ";
  if (const auto* text = std::get_if<std::u32string>(&record.detail)) {
    out += display_form(*text);
  } else {
    // Only the character pair is left here; a further alternative in Detail would make std::get
    // throw.
    out += display_form(std::get<std::pair<char32_t, char32_t>>(record.detail));
  }
  out.push_back(U')');
  return out;
}

Failure to_failure(const ErrorRecord& record) {
  return Failure(kind::kJsonDecode, unicode::to_utf8(failure_message(record)));
}

}  // namespace um::relaxed_json
