// The relaxed JSON reader: one forward pass over the code points of a text,
// building the Descriptor value. The text comes with one byte per code point
// when all of them are below U+0100, else with four; the reader is written
// once over the unit type. Objects and arrays are read with an explicit
// stack of open containers instead of recursion, so deep nesting costs heap,
// not machine stack. The reading stops at its first error: records after it
// could never be shown, and the errors are detected in the order in which
// they are to be reported (the missing comma after the value it precedes).
#include "relaxed_json/decode.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

#include "relaxed_json/errors.hpp"
#include "relaxed_json/numbers.hpp"
#include "unicode.hpp"

namespace um::relaxed_json {

namespace {

/// Objects and arrays may nest at most this deep. The JSON text writer and
/// the Value destructor recurse over the tree, so the limit keeps them too
/// within an ordinary thread stack.
constexpr std::size_t kMaxDepth = 10'000;

constexpr char32_t kZeroWidthNonJoiner = 0x200C;
constexpr char32_t kZeroWidthJoiner = 0x200D;
constexpr char32_t kLineSeparator = 0x2028;
constexpr char32_t kParagraphSeparator = 0x2029;
constexpr char32_t kHighSurrogateFirst = 0xD800;
constexpr char32_t kLowSurrogateFirst = 0xDC00;
constexpr char32_t kLowSurrogateLast = 0xDFFF;
constexpr char32_t kUnicodeLast = 0x10FFFF;

constexpr std::u32string_view kLineFeedDetail = U"U+000A";
constexpr std::u32string_view kCarriageReturnDetail = U"U+000D";

constexpr std::u32string_view kNull = U"null";
constexpr std::u32string_view kTrue = U"true";
constexpr std::u32string_view kFalse = U"false";
constexpr std::u32string_view kUndefined = U"undefined";
constexpr std::u32string_view kNaN = U"NaN";
constexpr std::u32string_view kInfinity = U"Infinity";

/// Unwinds the reading at its first error.
struct StopReading {
  ErrorRecord record;
};

constexpr bool is_ascii_letter(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}
constexpr bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
constexpr bool is_hex_digit(char32_t c) {
  return is_ascii_digit(c) || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F');
}

/// White space between tokens: exactly space, tab, line feed, carriage return.
constexpr bool is_token_space(char32_t c) {
  return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r';
}

/// White space in the wide sense (start check, after a number's sign).
bool is_wide_space(char32_t c) {
  if (c < 0x80) return is_token_space(c) || c == U'\f' || c == U'\v';
  return unicode::category(c) == unicode::Category::Zs;
}

bool is_letter(char32_t c) { return c < 0x80 ? is_ascii_letter(c) : unicode::is_letter(c); }
bool is_alnum(char32_t c) {
  return c < 0x80 ? is_ascii_letter(c) || is_ascii_digit(c) : unicode::is_alnum(c);
}
bool is_value_digit(char32_t c) { return c < 0x80 ? is_ascii_digit(c) : unicode::is_digit(c); }

/// First character of a keyword or identifier (and of a number's word).
bool is_word_start(char32_t c) { return c == U'_' || c == U'$' || is_letter(c); }

/// Later characters of a number's word (NaN, Infinity after a sign).
bool is_number_word_part(char32_t c) { return c == U'_' || c == U'$' || is_alnum(c); }

/// Later characters of a keyword or identifier.
bool is_identifier_part(char32_t c) {
  return is_number_word_part(c) || c == kZeroWidthNonJoiner || c == kZeroWidthJoiner;
}

bool is_separator_or_format(char32_t c) {
  switch (unicode::category(c)) {
    case unicode::Category::Zs:
    case unicode::Category::Zl:
    case unicode::Category::Zp:
    case unicode::Category::Cf:
      return true;
    default:
      return false;
  }
}

bool is_number_key(const Value& v) { return v.is<Integer>() || v.is<double>() || v.is<Decimal>(); }

template <class Unit>
std::u32string to_u32string(std::span<const Unit> units) {
  return std::u32string(units.begin(), units.end());
}

template <class Unit>
bool same_code_points(std::span<const Unit> units, std::u32string_view word) {
  return std::equal(units.begin(), units.end(), word.begin(), word.end(),
                    [](Unit a, char32_t b) { return static_cast<char32_t>(a) == b; });
}

void append_units(String& out, std::span<const unsigned char> units) { out.append(units); }
void append_units(String& out, std::span<const char32_t> units) {
  out.append(std::u32string_view(units.data(), units.size()));
}

/// Calls `use` with the code points of `units` as a std::u32string_view: the
/// units themselves when they are four bytes wide, else a copy (numbers are
/// short, so mostly on the stack).
template <class Use>
decltype(auto) with_code_points(std::span<const char32_t> units, Use&& use) {
  return use(std::u32string_view(units.data(), units.size()));
}
template <class Use>
decltype(auto) with_code_points(std::span<const unsigned char> units, Use&& use) {
  constexpr std::size_t kOnStack = 64;
  if (units.size() <= kOnStack) {
    char32_t copy[kOnStack];
    std::copy(units.begin(), units.end(), copy);
    return use(std::u32string_view(copy, units.size()));
  }
  const std::u32string copy = to_u32string(units);
  return use(std::u32string_view(copy));
}

template <class Unit>
class Reader {
 public:
  explicit Reader(std::span<const Unit> text) : text_(text) {}

  Value read_document() {
    start_check();
    skip_space();
    if (at_end()) fail(message::kNoValue);
    Value value = read_value_tree();
    skip_space();
    if (!at_end()) fail(message::kTextAfterValue);
    return value;
  }

 private:
  // Where a finished value goes.
  enum class Slot : unsigned char { Top, Element, Key, MemberValue };

  // An open object or array. Its elements (for an object, keys and values
  // alternating) sit on the shared value stack from `start` on, so one buffer
  // serves every container and each finished container is built at its exact
  // size.
  struct Frame {
    std::size_t start = 0;
    Slot slot = Slot::Top;  // the slot this container fills when it is complete
    bool is_object = false;
    bool value_seen = false;
  };

  static constexpr std::size_t npos = std::size_t(-1);

  bool at_end() const { return pos_ >= text_.size(); }
  char32_t peek() const { return text_[pos_]; }

  std::span<const Unit> slice(std::size_t start, std::size_t length) const {
    return text_.subspan(start, length);
  }

  // The first i in [from, end - 1) with text_[i] == a and text_[i + 1] == b,
  // or npos.
  std::size_t find_pair(char32_t a, char32_t b, std::size_t from, std::size_t end) const {
    for (std::size_t i = from; i + 1 < end; ++i) {
      if (text_[i] == a && text_[i + 1] == b) return i;
    }
    return npos;
  }

  [[noreturn]] void fail(std::u32string_view text, Detail detail = {},
                         Severity severity = Severity::Error) const {
    throw StopReading{ErrorRecord{std::u32string(text), std::move(detail), severity, pos_}};
  }

  void start_check() const {
    if (text_.size() < 2) return;
    char32_t a = text_[0], b = text_[1];
    if (a == U'"' || a == U'\'') return;
    if (a >= 0x20 && a <= 0x7F && b >= 0x20 && b <= 0x7F) return;
    if (is_wide_space(a) || is_wide_space(b)) return;
    if (is_separator_or_format(a) && is_separator_or_format(b)) return;
    fail(message::kGibberish, {}, Severity::Fatal);
  }

  // Skips white space and comments.
  void skip_space() {
    // Most tokens follow each other directly or after one blank.
    if (pos_ < text_.size() && text_[pos_] > U' ' && text_[pos_] != U'/') return;
    if (pos_ + 1 < text_.size() && text_[pos_] == U' ' && text_[pos_ + 1] > U' ' &&
        text_[pos_ + 1] != U'/') {
      ++pos_;
      return;
    }
    skip_space_and_comments();
  }

  void skip_space_and_comments() {
    const std::size_t n = text_.size();
    for (;;) {
      while (pos_ < n && is_token_space(text_[pos_])) ++pos_;
      if (pos_ + 1 >= n || text_[pos_] != U'/') return;
      char32_t next = text_[pos_ + 1];
      if (next == U'/') {
        pos_ += 2;
        while (pos_ < n) {
          char32_t c = text_[pos_++];
          if (c == U'\r') {
            if (pos_ < n && text_[pos_] == U'\n') ++pos_;
            break;
          }
          if (c == U'\n' || c == kLineSeparator || c == kParagraphSeparator) break;
        }
      } else if (next == U'*') {
        pos_ += 2;
        std::size_t close = find_pair(U'*', U'/', pos_, n);
        std::size_t content_end = close == npos ? n : close;
        std::size_t nested = find_pair(U'/', U'*', pos_, content_end);
        if (nested != npos) {
          pos_ = nested;
          fail(message::kNestedComment);
        }
        if (close == npos) {
          pos_ = n;
          fail(message::kCommentNotTerminated);
        }
        pos_ = close + 2;
      } else {
        return;
      }
    }
  }

  // Reads one value, objects and arrays included, without recursion. On entry
  // white space has been skipped and the text has not ended.
  Value read_value_tree() {
    enum class Step { ReadValue, Completed, Pass };
    Slot slot = Slot::Top;  // where the value being read, or just finished, goes
    Step step = Step::ReadValue;
    for (;;) {
      switch (step) {
        case Step::ReadValue: {
          if (at_end()) fail(message::kUnexpectedEnd);
          char32_t c = peek();
          if (c != U'{' && c != U'[') {
            push_scalar(c, slot == Slot::Key);
            if (slot == Slot::Top) return pop_value();
            step = Step::Completed;
            break;
          }
          if (frames_.size() >= kMaxDepth) throw LimitExceeded{};
          ++pos_;
          frames_.push_back(Frame{values_.size(), slot, c == U'{', false});
          skip_space();
          if (!at_end() && peek() == closing_bracket(frames_.back())) {
            ++pos_;
            if (Value* top = close_container(slot)) return std::move(*top);
            step = Step::Completed;
          } else {
            step = Step::Pass;
          }
          break;
        }
        case Step::Completed: {  // values_.back() is the value just finished for `slot`
          Frame& frame = frames_.back();
          step = Step::Pass;
          if (slot == Slot::MemberValue) {
            skip_space();
            break;
          }
          if (frame.value_seen) fail(message::kMissingComma);
          frame.value_seen = true;
          skip_space();
          if (slot == Slot::Element) break;
          const Value& key = values_.back();
          if (!key.is<String>() && !is_number_key(key)) fail(message::kBadKey);
          if (at_end() || peek() != U':') fail(message::kMissingColon);
          ++pos_;
          skip_space();
          slot = Slot::MemberValue;
          step = Step::ReadValue;
          break;
        }
        case Step::Pass: {
          Frame& frame = frames_.back();
          skip_space();
          if (at_end())
            fail(frame.is_object ? message::kObjectNotTerminated : message::kArrayNotTerminated);
          char32_t c = peek();
          char32_t close = closing_bracket(frame);
          if (c == U',') {
            if (!frame.value_seen) {
              if (frame.is_object) fail(message::kOmittedObjectElement);
              values_.push_back(Value(Undefined{}));
            }
            ++pos_;
            frame.value_seen = false;
          } else if (c == close) {
            ++pos_;
            if (Value* top = close_container(slot)) return std::move(*top);
            step = Step::Completed;
          } else if (c == U']' || c == U'}') {
            fail(expected_bracket_message(close, c));
          } else {
            slot = frame.is_object ? Slot::Key : Slot::Element;
            step = Step::ReadValue;
          }
          break;
        }
      }
    }
  }

  static char32_t closing_bracket(const Frame& frame) { return frame.is_object ? U'}' : U']'; }

  // Builds the innermost open container from its part of the value stack and
  // sets `slot` to the slot it fills. A top-level container is returned (it
  // lives in top_); any other is pushed on the value stack and nullptr returned.
  Value* close_container(Slot& slot) {
    Frame frame = frames_.back();
    frames_.pop_back();
    auto first = values_.begin() + static_cast<std::ptrdiff_t>(frame.start);
    if (frame.is_object) {
      Object object;
      object.reserve((values_.size() - frame.start) / 2);
      for (auto it = first; it != values_.end(); it += 2)
        object.set(std::move(*it), std::move(*(it + 1)));
      values_.erase(first, values_.end());
      values_.emplace_back(std::move(object));
    } else {
      Array array(std::make_move_iterator(first), std::make_move_iterator(values_.end()));
      values_.erase(first, values_.end());
      values_.emplace_back(std::move(array));
    }
    slot = frame.slot;
    if (slot == Slot::Top) {
      top_ = pop_value();
      return &top_;
    }
    return nullptr;
  }

  // Reads a scalar onto the value stack.
  void push_scalar(char32_t c, bool key_slot) {
    if (c == U'"' || c == U'\'') return read_string();
    if (c == U'.' || c == U'+' || c == U'-' || is_value_digit(c)) return values_.push_back(read_number());
    if (is_word_start(c)) return values_.push_back(read_word(key_slot));
    fail(cannot_decode_value_message(c));
  }

  Value pop_value() {
    Value value = std::move(values_.back());
    values_.pop_back();
    return value;
  }

  // Reads a string onto the value stack (as a String, so that no Value is
  // built only to be moved there).
  void read_string() {
    const std::size_t n = text_.size();
    const char32_t quote = text_[pos_++];
    String out;
    char32_t high = 0;  // a first surrogate half from an escape, waiting for its second
    for (;;) {
      if (high == 0) {
        std::size_t run = pos_;
        while (run < n) {
          char32_t c = text_[run];
          // Every character that ends the run is at most the backslash.
          if (c <= U'\\' && (c == quote || c == U'\\' || c == U'\n' || c == U'\r')) break;
          ++run;
        }
        append_units(out, slice(pos_, run - pos_));
        pos_ = run;
      }
      if (at_end()) fail(message::kStringNotTerminated);
      char32_t c = peek();
      if (high != 0 && !(c == U'\\' && pos_ + 1 < n && text_[pos_ + 1] == U'u'))
        fail(message::kLoneHighSurrogate);
      if (c == quote) {
        ++pos_;
        values_.emplace_back(std::move(out));
        return;
      }
      if (c == U'\n' || c == U'\r') {
        fail(message::kLineTerminatorInString,
             std::u32string(c == U'\n' ? kLineFeedDetail : kCarriageReturnDetail));
      }
      std::size_t escape_start = pos_;
      char32_t code = read_escape();
      bool is_low = code >= kLowSurrogateFirst && code <= kLowSurrogateLast;
      if (high != 0) {
        if (!is_low) {
          pos_ = escape_start;
          fail(message::kIllegalSurrogatePair, std::pair<char32_t, char32_t>(high, code));
        }
        out.push_back(0x10000 + ((high - kHighSurrogateFirst) << 10) + (code - kLowSurrogateFirst));
        high = 0;
      } else if (code >= kHighSurrogateFirst && code < kLowSurrogateFirst) {
        high = code;
      } else if (is_low) {
        fail(message::kLoneLowSurrogate);
      } else {
        out.push_back(code);
      }
    }
  }

  // Reads the escape that starts at the backslash under pos_ and gives its
  // code point.
  char32_t read_escape() {
    const std::size_t start = pos_++;
    if (at_end()) fail(message::kEscapeIncomplete);
    char32_t c = text_[pos_++];
    if (c >= U'0' && c <= U'7') {
      int max_digits = c <= U'3' ? 3 : 2;
      char32_t code = c - U'0';
      for (int i = 1; i < max_digits && !at_end() && peek() >= U'0' && peek() <= U'7'; ++i) {
        code = code * 8 + (text_[pos_++] - U'0');
      }
      return code;
    }
    switch (c) {
      case U'"':
      case U'\'':
      case U'\\':
        return c;
      case U'b':
        return U'\b';
      case U'f':
        return U'\f';
      case U'n':
        return U'\n';
      case U'r':
        return U'\r';
      case U't':
        return U'\t';
      case U'v':
        return U'\v';
      case U'x':
        return read_hex_escape(start, 2, false);
      case U'u':
        if (!at_end() && peek() == U'{') {
          ++pos_;
          return read_hex_escape(start, 0, true);
        }
        return read_hex_escape(start, 4, false);
      default:
        return c;
    }
  }

  // Hexadecimal digits of \x (2), \u (4) or \u{...} (any number, braced).
  char32_t read_hex_escape(std::size_t start, int required, bool braced) {
    char32_t code = 0;
    int digits = 0;
    while (!at_end() && is_hex_digit(peek()) && (braced || digits < required)) {
      char32_t c = text_[pos_++];
      // Past U+10FFFF the exact value no longer matters.
      if (code <= kUnicodeLast)
        code = code * 16 + static_cast<char32_t>(c <= U'9' ? c - U'0' : (c | 0x20) - U'a' + 10);
      ++digits;
    }
    auto escape = [&] { return to_u32string(slice(start, pos_ - start)); };
    if (digits == 0) {
      if (braced && !at_end() && peek() == U'}') ++pos_;
      fail(message::kEscapeTruncated, escape());
    }
    if (!braced && digits < required) fail(message::kTooFewHexDigits, escape());
    if (braced) {
      if (at_end() || peek() != U'}') fail(message::kMissingClosingBrace, escape());
      ++pos_;
    }
    if (code > kUnicodeLast) fail(message::kBeyondUnicode, escape());
    return code;
  }

  Value read_number() {
    const std::size_t n = text_.size();
    bool negative = false;
    bool spaced = false;
    while (!at_end() && (peek() == U'+' || peek() == U'-')) {
      if (peek() == U'-') negative = !negative;
      ++pos_;
      while (!at_end() && is_wide_space(peek())) {
        ++pos_;
        spaced = true;
      }
    }
    if (spaced) fail(message::kSpaceAfterSign);
    if (at_end()) fail(message::kMissingValueAfterSign);
    char32_t c = peek();
    if (is_word_start(c)) {
      std::size_t start = pos_;
      while (!at_end() && is_number_word_part(peek())) ++pos_;
      std::span<const Unit> word = slice(start, pos_ - start);
      if (same_code_points(word, kNaN)) return Value(std::numeric_limits<double>::quiet_NaN());
      if (same_code_points(word, kInfinity)) return Value(negative ? -HUGE_VAL : HUGE_VAL);
      fail(message::kUnknownNumericKeyword, to_u32string(word));
    }
    if (c == U'0' && pos_ + 1 < n) {
      char32_t prefix = text_[pos_ + 1] | 0x20;
      int base = prefix == U'x' ? 16 : prefix == U'o' ? 8 : prefix == U'b' ? 2 : 0;
      if (base != 0) {
        pos_ += 2;
        std::size_t start = pos_;
        while (!at_end() && is_base_digit(peek(), base)) ++pos_;
        if (pos_ == start) {
          fail(base == 16  ? message::kBadHex
               : base == 8 ? message::kBadOctal
                           : message::kBadBinary);
        }
        return with_code_points(slice(start, pos_ - start), [&](std::u32string_view digits) {
          return convert_prefixed_digits(digits, base, negative);
        });
      }
    }
    std::size_t start = pos_;
    while (!at_end() && is_decimal_run_char(peek())) ++pos_;
    if (pos_ == start) fail(message::kMissingNumber);
    std::span<const Unit> run = slice(start, pos_ - start);
    if (Value small; small_integer(run, negative, small)) return small;
    DecimalOutcome outcome = with_code_points(run, [&](std::u32string_view digits) {
      return convert_decimal_run(digits, negative, exponent_digit_budget_);
    });
    if (!outcome.error.empty()) fail(outcome.error, to_u32string(run));
    return std::move(outcome.value);
  }

  // The common plain integer (no leading zero, at most 18 digits) without the
  // general literal rules.
  static bool small_integer(std::span<const Unit> run, bool negative, Value& out) {
    if (run.size() > 18 || (run.size() > 1 && run[0] == U'0')) return false;
    long v = 0;
    for (char32_t c : run) {
      if (!is_ascii_digit(c)) return false;
      v = v * 10 + static_cast<long>(c - U'0');
    }
    if (v == 0 && negative) {
      out = Value(-0.0);
    } else {
      Integer z;
      mpz_set_si(z.get_mpz_t(), negative ? -v : v);
      out = Value(std::move(z));
    }
    return true;
  }

  static bool is_base_digit(char32_t c, int base) {
    if (base == 16) return is_hex_digit(c);
    return c >= U'0' && c < static_cast<char32_t>(U'0' + base);
  }

  Value read_word(bool key_slot) {
    std::size_t start = pos_++;
    while (!at_end() && is_identifier_part(peek())) ++pos_;
    std::span<const Unit> word = slice(start, pos_ - start);
    if (same_code_points(word, kNull)) return Value(Null{});
    if (same_code_points(word, kTrue)) return Value(true);
    if (same_code_points(word, kFalse)) return Value(false);
    if (same_code_points(word, kUndefined)) return Value(Undefined{});
    if (same_code_points(word, kNaN)) return Value(std::numeric_limits<double>::quiet_NaN());
    if (same_code_points(word, kInfinity)) return Value(HUGE_VAL);
    if (key_slot) {
      String key;
      append_units(key, word);
      return Value(std::move(key));
    }
    pos_ = start;
    fail(message::kUnknownIdentifier, to_u32string(word));
  }

  std::span<const Unit> text_;
  std::size_t pos_ = 0;
  std::vector<Frame> frames_;
  std::vector<Value> values_;
  Value top_;
  long long exponent_digit_budget_ = kMaxExponentIntegerDigitsPerText;
};

ErrorRecord unexpected_failure() {
  return ErrorRecord{std::u32string(message::kUnexpectedFailure), {}, Severity::Fatal, 0};
}

template <class Unit>
Value read_text(std::span<const Unit> text) {
  ErrorRecord record;
  try {
    return Reader<Unit>(text).read_document();
  } catch (StopReading& stop) {
    record = std::move(stop.record);
  } catch (const LimitExceeded&) {
    record = unexpected_failure();
  } catch (const std::bad_alloc&) {
    record = unexpected_failure();
  } catch (const std::length_error&) {
    record = unexpected_failure();
  }
  throw to_failure(record);
}

}  // namespace

Value decode(std::u32string_view text) {
  return read_text(std::span<const char32_t>(text.data(), text.size()));
}

Value decode(std::span<const unsigned char> text) { return read_text(text); }

}  // namespace um::relaxed_json
