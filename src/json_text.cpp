// The manifest's JSON text, written character by character from a value tree.
//
// The walk is iterative (an explicit stack of open containers), so a tree of
// any depth is written without growing the call stack. A first walk over the
// tree's nodes estimates the text's length so that the output is reserved
// once; the text is then built in one pass, strings that need no escape
// copied whole and others in runs between escapes. The same walk writes
// either the text as code points or, for the manifest, its file bytes
// directly, so a large manifest never exists as UTF-32. A value that JSON text
// cannot hold (an exact decimal number, the undefined marker) stops the walk
// at the first one in text order, a member's key before its value, and no
// text is returned.
//
// No circular-reference check is made: Values own their children by value, so
// a tree can never hold itself and the walk always ends.
#include "json_text.hpp"

#include <gmp.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <vector>

#include "failure.hpp"

namespace um {

namespace {

constexpr std::string_view kNotSerializablePrefix = "Object of type ";
constexpr std::string_view kNotSerializableSuffix = " is not JSON serializable";
constexpr std::string_view kBadKeyPrefix = "keys must be str, int, float, bool or None, not ";

// Kind names as the messages give them.
constexpr std::string_view kDecimalName = "Decimal";
constexpr std::string_view kUndefinedName = "_undefined_class";

constexpr std::string_view kNull = "null";
constexpr std::string_view kTrue = "true";
constexpr std::string_view kFalse = "false";
constexpr std::string_view kNaN = "NaN";
constexpr std::string_view kInfinity = "Infinity";
constexpr std::string_view kNegativeInfinity = "-Infinity";

constexpr std::size_t kIndentWidth = 2;
// Exponent form is used outside this range of decimal exponents.
constexpr int kLowestPositionalExponent = -4;
constexpr int kHighestPositionalExponent = 15;

[[noreturn]] void fail_value_kind(std::string_view kind_name) {
  std::string message(kNotSerializablePrefix);
  message += kind_name;
  message += kNotSerializableSuffix;
  throw Failure(kind::kType, std::move(message));
}

[[noreturn]] void fail_key_kind(std::string_view kind_name) {
  std::string message(kBadKeyPrefix);
  message += kind_name;
  throw Failure(kind::kType, std::move(message));
}

// The string form: between quotation marks, escaping only the quotation mark,
// the backslash and U+0000..U+001F; every other code point, lone surrogates
// included, is copied as it is. Written for each unit width of String, so
// each loop runs over units of one type.
template <class Unit>
bool needs_escape(Unit c) {
  return (c < 0x20) | (c == U'"') | (c == U'\\');
}

// Whether any code point of `text` needs an escape: a branch-free scan in
// blocks of a fixed length, which the compiler vectorises, since most strings
// need none.
template <class Unit>
bool any_needs_escape(std::span<const Unit> text) {
  constexpr std::size_t kBlock = 16;
  const Unit* p = text.data();
  const Unit* const end = p + text.size();
  unsigned any = 0;
  for (; static_cast<std::size_t>(end - p) >= kBlock; p += kBlock) {
    for (std::size_t j = 0; j < kBlock; ++j) any |= needs_escape(p[j]);
    if (any != 0) return true;
  }
  for (; p != end; ++p) any |= needs_escape(*p);
  return any != 0;
}

// The end of a string's text: its closing quotation mark, and for an
// object's key the ": " after it.
constexpr std::string_view kStringEnd = "\"";
constexpr std::string_view kKeyEnd = "\": ";

std::string_view string_end(bool key) { return key ? kKeyEnd : kStringEnd; }

template <class Sink>
void put_ascii(Sink& out, std::string_view text) {
  out.put_units(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

// A string between its quotation marks (with ": " after a key) when none of
// its units needs an escape, else nothing and false; for sinks with no faster
// way, and apart from the faster ones so that those stay small.
template <class Sink, class Unit>
[[gnu::noinline]] bool put_plain_string(Sink& out, std::span<const Unit> text, bool key) {
  if (any_needs_escape(text)) return false;
  out.put(U'"');
  out.put_units(text.data(), text.size());
  put_ascii(out, string_end(key));
  return true;
}

// Where the writer puts the text. Each sink takes code points one at a time
// or as runs of units of any width, each unit one code point; a string whole,
// as put_plain_string writes it, when none of its units needs an escape
// (put_whole_string, else nothing and false); and line breaks with their
// indentation, each after a "," or not. A line feed comes only through
// line_break: strings hold none unescaped, and no other text holds one.

// The text as code points. Reserved ahead, so appending never moves it.
class CodePoints {
 public:
  explicit CodePoints(std::size_t estimated_length) { text_.reserve(estimated_length); }

  void put(char32_t c) { text_.push_back(c); }
  template <class Unit>
  void put_units(const Unit* units, std::size_t count) {
    if constexpr (std::is_same_v<Unit, char32_t>) {
      text_.append(units, count);
    } else {
      const std::size_t old_size = text_.size();
      text_.resize(old_size + count);
      char32_t* const to = text_.data() + old_size;
      for (std::size_t i = 0; i < count; ++i) to[i] = units[i];
    }
  }
  // A "," when `comma`, a line feed and `indent` spaces, copied from a line
  // start ",\n  ..." that grows to the deepest indentation met.
  void line_break(std::size_t indent, bool comma) {
    if (line_start_.size() < indent + 2) line_start_.resize(indent + 2, U' ');
    const std::size_t skip = comma ? 0 : 1;
    text_.append(line_start_.data() + skip, indent + 2 - skip);
  }
  template <class Unit>
  bool put_whole_string(std::span<const Unit> text, bool key) {
    return put_plain_string(*this, text, key);
  }
  std::u32string take() { return std::move(text_); }

 private:
  std::u32string text_;
  std::u32string line_start_ = U",\n";
};

// Whether a code point can be encoded in UTF-16: not a surrogate, not beyond
// U+10FFFF.
bool utf16_encodable(char32_t c) { return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF); }

// No text at all: only whether UTF-16 could encode it. Numbers and one-byte
// units always can.
class Encodability {
 public:
  void put(char32_t) {}
  template <class Unit>
  void put_units(const Unit* units, std::size_t count) {
    if constexpr (sizeof(Unit) > 1) {
      for (std::size_t i = 0; i < count; ++i) encodable_ &= utf16_encodable(units[i]);
    }
  }
  // Escapes are ASCII, so whether a string needs any does not matter here:
  // every string is taken whole.
  template <class Unit>
  bool put_whole_string(std::span<const Unit> text, bool) {
    put_units(text.data(), text.size());
    return true;
  }
  void line_break(std::size_t, bool) {}
  bool encodable() const { return encodable_; }

 private:
  bool encodable_ = true;
};

// The helpers of widen_unless_escape, for a fixed number N of one-byte units
// (code points U+0000..U+00FF), so that the compiler turns each loop into a
// few vector operations; inlined, so that their values stay in registers.

// Widens N units to UTF-16LE.
template <std::size_t N>
[[gnu::always_inline]] inline void widen_block(char* __restrict to, const unsigned char* __restrict from) {
  for (std::size_t j = 0; j < N; ++j) {
    to[2 * j] = static_cast<char>(from[j]);
    to[2 * j + 1] = 0;
  }
}

// Marks in `flags` the positions of the N units that need an escape.
template <std::size_t N>
[[gnu::always_inline]] inline void mark_escapes(const unsigned char* __restrict from,
                                                unsigned char* __restrict flags) {
  for (std::size_t j = 0; j < N; ++j) flags[j] |= needs_escape(from[j]);
}

// Whether none of N flags, N a multiple of 8, is set.
template <std::size_t N>
[[gnu::always_inline]] inline bool none_marked(const unsigned char* flags) {
  std::uint64_t any = 0;
  for (std::size_t j = 0; j < N; j += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, flags + j, 8);
    any |= word;
  }
  return any == 0;
}

// Widens `count` units, N <= count <= 2N, as its first N and its last N,
// which overlap unless count is 2N, and tells whether none needs an escape.
// The two are gathered first, so that they are widened and checked as one
// block of 2N units.
template <std::size_t N>
[[gnu::always_inline]] inline bool widen_ends_unless_escape(char* __restrict to, const unsigned char* __restrict from,
                                                            std::size_t count) {
  unsigned char ends[2 * N];
  std::memcpy(ends, from, N);
  std::memcpy(ends + N, from + count - N, N);
  char wide[4 * N];
  widen_block<2 * N>(wide, ends);
  std::memcpy(to, wide, 2 * N);
  std::memcpy(to + 2 * (count - N), wide + 2 * N, 2 * N);
  unsigned char flags[2 * N] = {};
  mark_escapes<2 * N>(ends, flags);
  return none_marked<2 * N>(flags);
}

// Widens `count` one-byte units to UTF-16LE and tells whether none needs an
// escape; when one does, the units written are not to be used. 16 units or
// more in blocks of 16, the last one overlapping the one before it when the
// length is not a multiple of 16 (the units written twice are the same); 4
// to 15 units as their first and last 4 or 8. So only strings of 0 to 3
// units take a loop over single units. Inlined, as most strings are short
// and the call would cost as much as the widening.
[[gnu::always_inline]] inline bool widen_unless_escape(char* __restrict to, const unsigned char* __restrict from,
                                                       std::size_t count) {
  if (count >= 16) {
    // One flag per block position, ORed together once at the end.
    unsigned char flags[16] = {};
    for (std::size_t i = 0; i + 16 < count; i += 16) {
      widen_block<16>(to + 2 * i, from + i);
      mark_escapes<16>(from + i, flags);
    }
    widen_block<16>(to + 2 * (count - 16), from + count - 16);
    mark_escapes<16>(from + count - 16, flags);
    return none_marked<16>(flags);
  }
  if (count >= 8) return widen_ends_unless_escape<8>(to, from, count);
  if (count >= 4) return widen_ends_unless_escape<4>(to, from, count);
  unsigned char flags[8] = {};
  for (std::size_t i = 0; i < count; ++i) {
    widen_block<1>(to + 2 * i, from + i);
    mark_escapes<1>(from + i, flags + i);
  }
  return none_marked<8>(flags);
}

// The text in the manifest file's form, as manifest_file_bytes would encode
// it: UTF-16 little-endian behind the mark FF FE, line feeds as CR LF. A code
// point that UTF-16 cannot hold is noted and left out, so the walk still
// meets every value that stops it. Encoded through a block that is handed to
// `Output` (a callable taking std::string_view) whenever it fills up and at
// the end, so the output is never zero-filled.
template <class Output>
class FileBytes {
 public:
  explicit FileBytes(Output output)
      : output_(std::move(output)), block_(new char[kBlockSize + kOvershoot]) {
    put(0xFEFF);
  }

  void put(char32_t c) {
    if (room() < kMostBytesPerCodePoint) flush();
    encode(c);
  }
  template <class Unit>
  void put_units(const Unit* units, std::size_t count) {
    for (;;) {
      const std::size_t n = std::min(count, room() / kMostBytesPerCodePoint);
      if constexpr (sizeof(Unit) == 1) {
        // Only the widening is wanted here, not the escape test.
        widen_unless_escape(p_, units, n);
        p_ += 2 * n;
      } else {
        for (std::size_t i = 0; i < n; ++i) encode(units[i]);
      }
      units += n;
      count -= n;
      if (count == 0) return;
      flush();
    }
  }
  template <class Unit>
  bool put_whole_string(std::span<const Unit> text, bool key) {
    if constexpr (sizeof(Unit) == 1) {
      // Most strings: the opening quotation mark, the units widened while
      // they are checked, and the end copied whole, after one room check.
      // Written through a local pointer, which the byte stores cannot
      // change, so that p_ is loaded and stored once; no call on this way,
      // so that it saves no registers.
      if (whole_string_size(text.size()) <= room()) {
        char* p = p_;
        if (!widen_unless_escape(p + 2, text.data(), text.size())) return false;
        p[0] = '"';
        p[1] = 0;
        p += 2 + 2 * text.size();
        std::memcpy(p, kEncodedKeyEnd, sizeof kEncodedKeyEnd);
        p_ = p + 2 * string_end(key).size();
        return true;
      }
    }
    return put_whole_string_slowly(text, key);
  }
  // A "," when `comma`, CR LF and `indent` spaces, copied from an encoded
  // line start ",\r\n  ..." that grows to the deepest indentation met. Copied
  // in pieces of kOvershoot bytes, the last of which may run past the line
  // break: the block and the line start have room for that, and what it
  // writes beyond the line break is written over next.
  void line_break(std::size_t indent, bool comma) {
    const std::size_t skip = comma ? 0 : 2;
    const std::size_t size = 6 + 2 * indent - skip;
    if (room() < size || line_start_.size() < 6 + 2 * indent + kOvershoot) {
      rare_line_break(indent, skip, size);
      return;
    }
    copy_line_start(line_start_.data() + skip, size);
  }
  // Hands over what is left; false when a code point could not be encoded.
  bool finish() {
    flush();
    return encodable_;
  }

 private:
  // A surrogate pair.
  static constexpr std::size_t kMostBytesPerCodePoint = 4;
  static constexpr std::size_t kBlockSize = 256 * 1024;
  // How far past the end of the block a fixed-length copy may write: the
  // length of a line break's pieces, which covers most line breaks at once.
  static constexpr std::size_t kOvershoot = 32;
  // The end of a key, UTF-16LE; a string's end is its first unit.
  static constexpr char kEncodedKeyEnd[] = {'"', 0, ':', 0, ' ', 0};

  std::size_t room() const { return static_cast<std::size_t>(end_ - p_); }
  // The room that put_whole_string takes for a one-byte string of `count`
  // units, whole end included.
  static std::size_t whole_string_size(std::size_t count) {
    return 2 * (1 + count) + sizeof kEncodedKeyEnd;
  }
  // A string that put_whole_string does not write on its fast way: a
  // one-byte string that fits an empty block after the block is handed
  // over, any other through put_plain_string.
  template <class Unit>
  [[gnu::noinline]] bool put_whole_string_slowly(std::span<const Unit> text, bool key) {
    if constexpr (sizeof(Unit) == 1) {
      if (whole_string_size(text.size()) <= kBlockSize) {
        flush();
        return put_whole_string(text, key);
      }
    }
    return put_plain_string(*this, text, key);
  }
  void copy_line_start(const char* from, std::size_t size) {
    char* const p = p_;
    std::size_t i = 0;
    do {
      std::memcpy(p + i, from + i, kOvershoot);
      i += kOvershoot;
    } while (i < size);
    p_ = p + size;
  }
  // A line break for which the line start must grow or the block be handed
  // over first; apart, so that the common one stays small.
  [[gnu::noinline]] void rare_line_break(std::size_t indent, std::size_t skip, std::size_t size) {
    while (line_start_.size() < 6 + 2 * indent + kOvershoot) line_start_.append(" \0", 2);
    const char* const from = line_start_.data() + skip;
    if (room() < size) {
      flush();
      if (size > kBlockSize) {
        output_(std::string_view(from, size));
        return;
      }
    }
    copy_line_start(from, size);
  }
  // Apart, so that the writing around the rare call stays small.
  [[gnu::noinline]] void flush() {
    if (p_ != block_.get()) output_(std::string_view(block_.get(), static_cast<std::size_t>(p_ - block_.get())));
    p_ = block_.get();
  }
  void unit(std::uint32_t u) {
    p_[0] = static_cast<char>(u & 0xFF);
    p_[1] = static_cast<char>(u >> 8);
    p_ += 2;
  }
  void encode(char32_t c) {
    if (!utf16_encodable(c)) {
      encodable_ = false;
    } else if (c <= 0xFFFF) {
      unit(c);
    } else {
      const std::uint32_t offset = c - 0x10000;
      unit(0xD800 + (offset >> 10));
      unit(0xDC00 + (offset & 0x3FF));
    }
  }

  Output output_;
  std::string line_start_ = std::string(",\0\r\0\n\0", 6);
  std::unique_ptr<char[]> block_;
  char* p_ = block_.get();
  const char* const end_ = block_.get() + kBlockSize;
  bool encodable_ = true;
};

// Writes the decimal digits of `z`, with "-" when negative, as ASCII into
// `out`. Small values avoid GMP's string conversion.
void integer_ascii(const Integer& z, std::string& out) {
  const mpz_srcptr raw = z.get_mpz_t();
  if (mpz_fits_slong_p(raw)) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, mpz_get_si(raw));
    out.assign(buffer, result.ptr);
    return;
  }
  // mpz_sizeinbase may overstate the digit count by one; room for "-" and NUL.
  out.resize(mpz_sizeinbase(raw, 10) + 2);
  mpz_get_str(out.data(), 10, raw);
  out.resize(std::strlen(out.data()));
}

// The number form of a double: bare words for NaN and the infinities, else the
// shortest round-trip digits laid out positionally for decimal exponents
// -4..15 and in exponent form outside it.
void double_ascii(double d, std::string& out) {
  out.clear();
  if (std::isnan(d)) {
    out = kNaN;
    return;
  }
  if (std::isinf(d)) {
    out = d > 0 ? kInfinity : kNegativeInfinity;
    return;
  }
  // Scientific form with no precision gives the shortest digits that read
  // back as the same double, nearest to the exact value: "d.ddde+XX".
  char buffer[40];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(d), std::chars_format::scientific);
  const char* const end = result.ptr;
  const char* const e_mark =
      static_cast<const char*>(std::memchr(buffer, 'e', static_cast<std::size_t>(end - buffer)));
  char digits[20];
  std::size_t n = 0;
  for (const char* p = buffer; p != e_mark; ++p) {
    if (*p != '.') digits[n++] = *p;
  }
  const char* exponent_begin = e_mark + 1;
  if (*exponent_begin == '+') ++exponent_begin;
  int exponent = 0;
  std::from_chars(exponent_begin, end, exponent);

  if (std::signbit(d)) out.push_back('-');
  if (exponent < kLowestPositionalExponent || exponent > kHighestPositionalExponent) {
    out.push_back(digits[0]);
    if (n > 1) {
      out.push_back('.');
      out.append(digits + 1, n - 1);
    }
    out.push_back('e');
    out.push_back(exponent < 0 ? '-' : '+');
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10) out.push_back('0');
    char exponent_digits[8];
    const auto written =
        std::to_chars(exponent_digits, exponent_digits + sizeof exponent_digits, magnitude);
    out.append(exponent_digits, written.ptr);
  } else if (exponent < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out.append(digits, n);
  } else {
    const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
    if (n <= whole) {
      out.append(digits, n);
      out.append(whole - n, '0');
      out += ".0";
    } else {
      out.append(digits, whole);
      out.push_back('.');
      out.append(digits + whole, n - whole);
    }
  }
}

// A string that needs an escape; apart, so that the common case stays small.
template <class Sink, class Unit>
[[gnu::noinline]] void put_escaped_string_units(Sink& out, std::span<const Unit> text, bool key) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  out.put(U'"');
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (!needs_escape(c)) continue;
    out.put_units(text.data() + run_start, i - run_start);
    run_start = i + 1;
    out.put(U'\\');
    switch (c) {
      case U'"':
        out.put(U'"');
        break;
      case U'\\':
        out.put(U'\\');
        break;
      case U'\b':
        out.put(U'b');
        break;
      case U'\t':
        out.put(U't');
        break;
      case U'\n':
        out.put(U'n');
        break;
      case U'\f':
        out.put(U'f');
        break;
      case U'\r':
        out.put(U'r');
        break;
      default:
        put_ascii(out, "u00");
        out.put(static_cast<char32_t>(kHexDigits[c >> 4]));
        out.put(static_cast<char32_t>(kHexDigits[c & 0xF]));
        break;
    }
  }
  out.put_units(text.data() + run_start, text.size() - run_start);
  put_ascii(out, string_end(key));
}

// A string's text, and a key's ": " after it when `key`. Inlined, so that
// the writer calls the sink's fast way straight.
template <class Sink, class Unit>
[[gnu::always_inline]] inline void put_string_units(Sink& out, std::span<const Unit> text, bool key) {
  if (!out.put_whole_string(text, key)) put_escaped_string_units(out, text, key);
}

template <class Sink>
void put_string(Sink& out, const String& text, bool key = false) {
  text.visit([&out, key](auto units) { put_string_units(out, units, key); });
}

// The longest number form of a double ("-2.2250738585072014e-308") and of an
// integer that fits one limb.
constexpr std::size_t kLongestDouble = 24;
constexpr std::size_t kLongestOneLimbInteger = 21;

// Length of a scalar's text, or of a container's when it is empty; exact but
// for string escapes, with the longest form for doubles and small integers.
std::size_t estimated_leaf_length(const Value& value) {
  const Value::Storage& v = value.storage();
  if (const auto* s = std::get_if<String>(&v)) return s->size() + 2;
  if (const auto* z = std::get_if<Integer>(&v)) {
    const mpz_srcptr raw = z->get_mpz_t();
    return mpz_size(raw) <= 1 ? kLongestOneLimbInteger : mpz_sizeinbase(raw, 10) + 1;
  }
  if (value.is<double>()) return kLongestDouble;
  return kFalse.size();
}

bool is_filled_container(const Value& value) {
  if (const auto* array = std::get_if<Array>(&value.storage())) return !array->empty();
  if (const auto* object = std::get_if<Object>(&value.storage())) return !object->empty();
  return false;
}

// The length of the text, exact but for string escapes, doubles and small
// integers, with `line_feed_length` units per line feed: a walk over the
// tree's nodes (not the characters of its strings), so the text can be
// reserved once instead of growing by copies.
std::size_t estimated_length(const Value& root, std::size_t line_feed_length) {
  if (!is_filled_container(root)) return estimated_leaf_length(root);
  struct Open {
    const Value* value;
    std::size_t level;
  };
  std::vector<Open> stack{{&root, 0}};
  std::size_t total = 0;
  auto add_child = [&](const Value& child, std::size_t level) {
    if (is_filled_container(child)) {
      stack.push_back({&child, level});
    } else {
      total += estimated_leaf_length(child);
    }
  };
  while (!stack.empty()) {
    const Open open = stack.back();
    stack.pop_back();
    // Brackets, the closing line, and per child: "," or ": ", line feed, indent.
    const std::size_t child_line = 1 + line_feed_length + kIndentWidth * (open.level + 1);
    total += 2 + line_feed_length + kIndentWidth * open.level;
    if (const auto* array = std::get_if<Array>(&open.value->storage())) {
      total += child_line * array->size();
      for (const Value& element : *array) add_child(element, open.level + 1);
    } else {
      const Object& object = open.value->as<Object>();
      total += (child_line + 2) * object.size();
      for (const Member& member : object.members()) {
        total += estimated_leaf_length(member.key);
        add_child(member.value, open.level + 1);
      }
    }
  }
  return total;
}

// An object or array that holds something and is open in the text: its
// elements or members and their count, taken once when it is opened, the
// next one to write and the nesting level of the container itself.
struct OpenContainer {
  const Value* elements;  // exactly one of elements and members is set
  const Member* members;
  std::size_t count;
  std::size_t next;
  std::size_t level;
};

// Writes the text of a tree into a Sink.
template <class Sink>
class Writer {
 public:
  explicit Writer(Sink& out) : out_(out) {}

  void run(const Value& root) {
    write_value(root, 0);
    while (!open_.empty()) {
      OpenContainer& top = open_.back();
      if (top.next == top.count) {
        const bool is_array = top.elements != nullptr;
        line_break(top.level, false);
        out_.put(is_array ? U']' : U'}');
        open_.pop_back();
        continue;
      }
      const std::size_t index = top.next++;
      const std::size_t child_level = top.level + 1;
      const Value* child = nullptr;
      if (top.elements != nullptr) {
        child = &top.elements[index];
        line_break(child_level, index > 0);
      } else {
        const Member& member = top.members[index];
        child = &member.value;
        line_break(child_level, index > 0);
        write_key(member.key);
      }
      // May push a new container; `top` is not used after this.
      write_value(*child, child_level);
    }
  }

 private:
  // A "," when `comma`, a line feed and the indentation of `level`.
  void line_break(std::size_t level, bool comma) { out_.line_break(kIndentWidth * level, comma); }

  // A key and the ": " after it. Object keys are strings, integers, doubles
  // or exact decimals (Object refuses any other kind); the exact decimal is
  // the one that fails.
  void write_key(const Value& key) {
    if (const auto* s = std::get_if<String>(&key.storage())) {
      put_string(out_, *s, true);
      return;
    }
    if (const auto* d = std::get_if<double>(&key.storage())) {
      double_ascii(*d, scratch_);
    } else if (const auto* z = std::get_if<Integer>(&key.storage())) {
      integer_ascii(*z, scratch_);
    } else {
      fail_key_kind(kDecimalName);
    }
    // Number texts hold nothing that needs an escape.
    out_.put(U'"');
    put_ascii(out_, scratch_);
    put_ascii(out_, kKeyEnd);
  }

  // Writes a scalar or an empty container whole; opens a container that holds
  // something, to be filled by the loop in run(). Inlined there, as it runs
  // once per value.
  [[gnu::always_inline]] void write_value(const Value& value, std::size_t level) {
    const Value::Storage& v = value.storage();
    if (const auto* s = std::get_if<String>(&v)) {
      put_string(out_, *s);
    } else if (const auto* object = std::get_if<Object>(&v)) {
      if (object->empty()) {
        put_ascii(out_, "{}");
      } else {
        out_.put(U'{');
        const auto& members = object->members();
        open_.push_back(OpenContainer{nullptr, members.data(), members.size(), 0, level});
      }
    } else if (const auto* array = std::get_if<Array>(&v)) {
      if (array->empty()) {
        put_ascii(out_, "[]");
      } else {
        out_.put(U'[');
        open_.push_back(OpenContainer{array->data(), nullptr, array->size(), 0, level});
      }
    } else if (const auto* z = std::get_if<Integer>(&v)) {
      integer_ascii(*z, scratch_);
      put_ascii(out_, scratch_);
    } else if (const auto* d = std::get_if<double>(&v)) {
      double_ascii(*d, scratch_);
      put_ascii(out_, scratch_);
    } else if (const auto* b = std::get_if<bool>(&v)) {
      put_ascii(out_, *b ? kTrue : kFalse);
    } else if (value.is<Null>()) {
      put_ascii(out_, kNull);
    } else {
      fail_value_kind(kind_name(value));
    }
  }

  // Only these two kinds reach the failure: every other kind is written.
  static std::string_view kind_name(const Value& value) {
    return value.is<Decimal>() ? kDecimalName : kUndefinedName;
  }

  Sink& out_;
  std::string scratch_;
  std::vector<OpenContainer> open_;
};

}  // namespace

std::u32string to_json_text(const Value& value) {
  CodePoints text(estimated_length(value, 1));
  Writer(text).run(value);
  return text.take();
}

std::optional<std::string> manifest_bytes(const Value& value) {
  std::string bytes;
  bytes.reserve(2 + 2 * estimated_length(value, 2));
  FileBytes file([&bytes](std::string_view chunk) { bytes.append(chunk); });
  Writer(file).run(value);
  if (!file.finish()) return std::nullopt;
  return bytes;
}

bool check_json_text(const Value& value) {
  Encodability check;
  Writer(check).run(value);
  return check.encodable();
}

void write_manifest_bytes(const Value& value, const std::function<void(std::string_view)>& write) {
  FileBytes file(std::cref(write));
  Writer(file).run(value);
  file.finish();
}

}  // namespace um
