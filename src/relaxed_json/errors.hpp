// Error records of the relaxed JSON reader and the failure they turn into.
// The reader records each irregularity it finds; the first record of severity
// fatal or error becomes the failure, whose message is either the record's
// bare text or, when it carries a detail, the Python-repr style pair
// "('message', 'detail')". This file holds every message text the reader can
// report, so each exact string lives in one place.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "display_form.hpp"
#include "failure.hpp"

namespace um::relaxed_json {

enum class Severity { Fatal, Error, Warning, Info };

/// No detail, a text detail, or (for the illegal surrogate pair) two characters.
using Detail = std::variant<std::monostate, std::u32string, std::pair<char32_t, char32_t>>;

struct ErrorRecord {
  std::u32string message;
  Detail detail;
  Severity severity = Severity::Error;
  std::size_t position = 0;  // code-point offset where it was detected; never shown
};

/// Message texts, verbatim (their spelling included).
namespace message {
inline constexpr std::u32string_view kGibberish =
    U"The input is gibberish, is the Unicode encoding correct?";
inline constexpr std::u32string_view kUnexpectedFailure = U"An unexpected failure occured";
inline constexpr std::u32string_view kNoValue = U"No value to decode";
inline constexpr std::u32string_view kTextAfterValue = U"Unexpected text after end of JSON value";
inline constexpr std::u32string_view kCommentNotTerminated = U"Comment was never terminated";
inline constexpr std::u32string_view kNestedComment = U"Multiline /* */ comments may not nest";
inline constexpr std::u32string_view kUnexpectedEnd = U"Unexpected end of input";
inline constexpr std::u32string_view kCannotDecodeValuePrefix =
    U"Can not decode value starting with character ";
inline constexpr std::u32string_view kOmittedObjectElement =
    U"Can not omit elements of an object (dictionary)";
inline constexpr std::u32string_view kMissingComma = U"Values must be separated by a comma";
inline constexpr std::u32string_view kBadKey =
    U"Object properties (keys) must be string literals, numbers, or identifiers";
inline constexpr std::u32string_view kMissingColon =
    U"Missing value for object property, expected \":\"";
inline constexpr std::u32string_view kObjectNotTerminated =
    U"Object literal (dictionary) is not terminated";
inline constexpr std::u32string_view kArrayNotTerminated =
    U"Array literal (list) is not terminated";
inline constexpr std::u32string_view kStringNotTerminated = U"String literal is not terminated";
inline constexpr std::u32string_view kLineTerminatorInString =
    U"Line terminator characters must be escaped inside string literals";
inline constexpr std::u32string_view kEscapeIncomplete = U"Escape in string literal is incomplete";
inline constexpr std::u32string_view kEscapeTruncated =
    U"numeric character escape sequence is truncated";
inline constexpr std::u32string_view kTooFewHexDigits =
    U"escape sequence has too few hexadecimal digits";
inline constexpr std::u32string_view kMissingClosingBrace =
    U"Unicode escape sequence is missing closing '}'";
inline constexpr std::u32string_view kBeyondUnicode = U"Unicode codepoint is beyond U+10FFFF";
inline constexpr std::u32string_view kLoneHighSurrogate =
    U"High unicode surrogate must be followed by a low surrogate";
inline constexpr std::u32string_view kIllegalSurrogatePair = U"illegal Unicode surrogate pair";
inline constexpr std::u32string_view kLoneLowSurrogate =
    U"Low unicode surrogate must be proceeded by a high surrogate";
inline constexpr std::u32string_view kSpaceAfterSign =
    U"Spaces may not appear between a +/- number sign and the digits";
inline constexpr std::u32string_view kMissingValueAfterSign = U"Missing numeric value after sign";
inline constexpr std::u32string_view kUnknownNumericKeyword = U"Unknown numeric value keyword";
inline constexpr std::u32string_view kBadHex = U"Hexadecimal number is invalid";
inline constexpr std::u32string_view kBadOctal = U"Octal number is invalid";
inline constexpr std::u32string_view kBadBinary = U"Binary number is invalid";
inline constexpr std::u32string_view kMissingNumber = U"Missing numeric value";
inline constexpr std::u32string_view kBadNumber = U"Bad number";
inline constexpr std::u32string_view kExponentMissing = U"Bad number, exponent is missing";
inline constexpr std::u32string_view kBadOctalValue = U"Bad number, not a valid octal value";
inline constexpr std::u32string_view kUnknownIdentifier = U"Unknown identifier";
}  // namespace message

/// "Can not decode value starting with character %r" filled with `c`.
std::u32string cannot_decode_value_message(char32_t c);

/// "Expected a '%c' but saw '%c'" filled with the two brackets.
std::u32string expected_bracket_message(char32_t expected, char32_t seen);

using um::display_form;

/// Display form of a pair of characters: "(" form ", " form ")".
std::u32string display_form(std::pair<char32_t, char32_t> pair);

/// The reported message of a record: the bare text, or the pair form
/// "(" display(message) ", " display(detail) ")" when it has a detail.
std::u32string failure_message(const ErrorRecord& record);

/// True for records that make the reading fail.
inline bool is_failing(const ErrorRecord& record) {
  return record.severity == Severity::Fatal || record.severity == Severity::Error;
}

/// The failure a failing record becomes: kind "demjson3.JSONDecodeError",
/// message as failure_message (UTF-8).
Failure to_failure(const ErrorRecord& record);

}  // namespace um::relaxed_json
