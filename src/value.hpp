// The Descriptor value: the tree that the relaxed JSON reader builds and the
// JSON text writer walks. Value-semantic: copying a Value copies the tree,
// so no tree can hold itself.
#pragma once

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace um {

struct Null {
  bool operator==(const Null&) const = default;
};

/// The reader's value for the keyword undefined and for an elided array
/// element. JSON text cannot hold it.
struct Undefined {
  bool operator==(const Undefined&) const = default;
};

/// An exact decimal number: a number that a double cannot hold closely
/// enough. Finite values are `digits` x 10^`exponent`; JSON text cannot hold it.
struct Decimal {
  enum class Form { Finite, Infinity, NaN };
  Form form = Form::Finite;
  bool negative = false;
  std::string digits = "0";  // ASCII digits, no leading zero unless "0"
  long long exponent = 0;
  bool operator==(const Decimal&) const = default;
};

using Integer = mpz_class;

/// A text of code points U+0000..U+10FFFF, lone surrogates included, held in
/// the narrowest of three unit widths that fits them all: one byte per code
/// point when every one is at most U+00FF, two when every one is at most
/// U+FFFF (a surrogate is one unit, never paired with another), else four.
/// Descriptor text is mostly ASCII, so strings take a quarter of the room of
/// UTF-32, and up to 16 bytes of units are held in place, without
/// allocating. Appending widens the units when a code point needs it; nothing
/// narrows them, so the width is always the narrowest that fits.
class String {
 public:
  String() = default;
  String(std::u32string_view text) { append(text); }
  String(const char32_t* text) : String(std::u32string_view(text)) {}
  String(const std::u32string& text) : String(std::u32string_view(text)) {}
  String(const String& other);
  String(String&& other) noexcept;
  String& operator=(const String& other);
  String& operator=(String&& other) noexcept;
  ~String() { release(); }

  /// Appends code points, widening the units first if one needs it.
  void append(std::u32string_view run);
  /// Appends code points below U+0100, one byte each.
  void append(std::span<const unsigned char> run);
  void push_back(char32_t c) { append(std::u32string_view(&c, 1)); }

  /// The number of code points.
  std::size_t size() const { return size_; }
  char32_t operator[](std::size_t i) const;
  std::u32string to_u32string() const;

  /// Calls `visitor` with the units as a std::span of const unsigned char,
  /// char16_t or char32_t; each unit is one code point. Loops over the span
  /// stay tight for each width.
  template <class Visitor>
  decltype(auto) visit(Visitor&& visitor) const {
    const unsigned char* const units = bytes();
    if (width_ == 1) return visitor(std::span<const unsigned char>(units, size_));
    if (width_ == 2) return visitor(std::span<const char16_t>(reinterpret_cast<const char16_t*>(units), size_));
    return visitor(std::span<const char32_t>(reinterpret_cast<const char32_t*>(units), size_));
  }

  /// A hash of the code points: equal strings hash alike.
  std::size_t hash() const;

  /// Equal when the code points are equal, whatever the widths.
  friend bool operator==(const String& a, const String& b);

 private:
  static constexpr std::size_t kInPlace = 16;  // bytes of units held without allocating
  struct Heap {
    unsigned char* units;
    std::size_t capacity;  // in bytes
  };

  const unsigned char* bytes() const { return on_heap_ ? heap_.units : in_place_; }
  unsigned char* bytes() { return on_heap_ ? heap_.units : in_place_; }
  std::size_t capacity() const { return on_heap_ ? heap_.capacity : kInPlace; }
  // Room for `size` units of `width` bytes, the units held converted to it;
  // for a wider width or more room than the units have.
  void reserve(std::size_t size, unsigned width);
  void release();
  // Takes the units of `other`, leaving it empty; this holds none.
  void take(String& other);

  union {
    unsigned char in_place_[kInPlace] = {};
    Heap heap_;
  };
  std::uint64_t size_ : 56 = 0;
  std::uint64_t width_ : 7 = 1;  // bytes per unit: 1, 2 or 4
  std::uint64_t on_heap_ : 1 = 0;
};

// Moves and releases are inline: the reader moves every string it reads.
inline String::String(String&& other) noexcept { take(other); }

inline String& String::operator=(String&& other) noexcept {
  if (this != &other) {
    release();
    take(other);
  }
  return *this;
}

inline void String::take(String& other) {
  size_ = other.size_;
  width_ = other.width_;
  on_heap_ = other.on_heap_;
  if (on_heap_) {
    heap_ = other.heap_;
  } else {
    std::memcpy(in_place_, other.in_place_, kInPlace);
  }
  other.size_ = 0;
  other.width_ = 1;
  other.on_heap_ = 0;
}

inline void String::release() {
  if (on_heap_) delete[] heap_.units;
  on_heap_ = 0;
}

inline char32_t String::operator[](std::size_t i) const {
  return visit([i](auto units) { return static_cast<char32_t>(units[i]); });
}

/// A kind held out of line, so that a large kind that descriptors rarely hold
/// does not widen every Value. Copies copy the held value.
template <class T>
class Boxed {
 public:
  Boxed(T value) : held_(std::make_unique<T>(std::move(value))) {}
  Boxed(const Boxed& other) : held_(std::make_unique<T>(*other.held_)) {}
  Boxed(Boxed&&) noexcept = default;
  Boxed& operator=(const Boxed& other) {
    held_ = std::make_unique<T>(*other.held_);
    return *this;
  }
  Boxed& operator=(Boxed&&) noexcept = default;
  ~Boxed() = default;

  const T& get() const { return *held_; }
  T& get() { return *held_; }
  bool operator==(const Boxed& other) const { return *held_ == *other.held_; }

 private:
  std::unique_ptr<T> held_;
};

class Value;
struct Member;
using Array = std::vector<Value>;

/// Members in the order in which their keys first occur. Keys are strings or
/// numbers; two keys are the same key when they are equal as values (numbers
/// by numeric value across kinds, every NaN one key, a string never equal to
/// a number).
class Object {
 public:
  Object() = default;
  Object(const Object& other);
  Object(Object&&) noexcept = default;
  Object& operator=(const Object& other);
  Object& operator=(Object&&) noexcept = default;
  ~Object() = default;

  /// Sets `key` to `value`. A new key is appended; a repeated key keeps its
  /// place and its first key form and takes the new value. Constant time
  /// (amortised). The first form moves from both; the second copies them.
  void set(Value&& key, Value&& value);
  void set(const Value& key, const Value& value);

  /// The member whose key is the same key as `key`, or nullptr.
  const Value* find(const Value& key) const;
  Value* find(const Value& key);

  /// Room for `count` members (and their index, if that many need one), so
  /// that a reader that knows the count allocates once.
  void reserve(std::size_t count);

  std::span<const Member> members() const;
  std::size_t size() const;
  bool empty() const;
  bool operator==(const Object& other) const;

 private:
  // One block on the heap, made by the first member or reservation, holds
  // the Block header, then room for `capacity` members, then `slot_count`
  // index slots, so that an Object (and so every Value) is one pointer and
  // costs one allocation. Growing past the capacity makes a new block and
  // moves the members over.
  //
  // Objects with at most kMostUnindexed members of room have no index: their
  // lookups compare the key with each member's, which for so few members is
  // cheaper than hashing it. Larger ones have an open-addressing index: each
  // slot holds a member's position plus one (0 for an empty slot) and 32 bits
  // of its key's hash, which also place it, so that moving the index to a
  // larger block never hashes a key again. The slot count is a power of two
  // at least twice the capacity.
  struct Block {
    std::uint32_t size;
    std::uint32_t capacity;
    std::uint32_t slot_count;  // 0: no index
    std::uint32_t unused = 0;
    Member* members() { return reinterpret_cast<Member*>(this + 1); }
    const Member* members() const { return reinterpret_cast<const Member*>(this + 1); }
    std::uint64_t* slots();  // right after the room for the members
    const std::uint64_t* slots() const;
  };
  struct FreeBlock {
    void operator()(Block* block) const;
  };
  static constexpr std::size_t kMostUnindexed = 8;

  // The position of the member whose key is the same key as `key` (whose
  // slot hash is `hash` when there is an index), or size() if there is none.
  std::size_t position_of(const Value& key, std::uint32_t hash) const;
  // Moves the members to a new block with room for `capacity` of them.
  void regrow(std::size_t capacity);

  std::unique_ptr<Block, FreeBlock> block_;
};

class Value {
 public:
  using Storage = std::variant<Null, bool, Integer, double, Boxed<Decimal>, String, Array, Object, Undefined>;

  Value() = default;
  /// Copies the whole tree, without recursion: trees of any depth copy
  /// without growing the call stack.
  Value(const Value& other);
  Value(Value&&) noexcept = default;
  Value& operator=(const Value& other);
  Value& operator=(Value&&) noexcept = default;
  ~Value() = default;

  Value(Null v);
  Value(bool v);
  Value(Integer v);
  Value(double v);
  Value(Decimal v);
  Value(String v);
  Value(const char32_t* v);
  Value(const std::u32string& v);
  Value(Array v);
  Value(Object v);
  Value(Undefined v);

  template <class T>
  bool is() const { return std::holds_alternative<Stored<T>>(storage_); }
  template <class T>
  const T& as() const { return unbox(std::get<Stored<T>>(storage_)); }
  template <class T>
  T& as() { return unbox(std::get<Stored<T>>(storage_)); }

  const Storage& storage() const { return storage_; }
  Storage& storage() { return storage_; }

  /// Structural equality (for tests): same kinds, same contents, members in
  /// the same order. NaN doubles compare equal to each other here.
  bool operator==(const Value& other) const;

 private:
  // The alternative of Storage that holds a T: the exact decimal is boxed.
  template <class T>
  using Stored = std::conditional_t<std::is_same_v<T, Decimal>, Boxed<Decimal>, T>;
  template <class T>
  static T& unbox(T& held) { return held; }
  template <class T>
  static const T& unbox(const T& held) { return held; }
  static Decimal& unbox(Boxed<Decimal>& held) { return held.get(); }
  static const Decimal& unbox(const Boxed<Decimal>& held) { return held.get(); }

  Storage storage_;
};

struct Member {
  Value key;
  Value value;
  bool operator==(const Member&) const = default;
};

// Defined here, where Member is complete (clang insists): building the
// storage may need to destroy an Object, whose members are Members.
inline std::span<const Member> Object::members() const {
  if (!block_) return {};
  return {block_->members(), block_->size};
}
inline std::size_t Object::size() const { return block_ ? block_->size : 0; }
inline bool Object::empty() const { return size() == 0; }
inline Value::Value(Null v) : storage_(v) {}
inline Value::Value(bool v) : storage_(v) {}
inline Value::Value(Integer v) : storage_(std::move(v)) {}
inline Value::Value(double v) : storage_(v) {}
inline Value::Value(Decimal v) : storage_(Boxed<Decimal>(std::move(v))) {}
inline Value::Value(String v) : storage_(std::move(v)) {}
inline Value::Value(const char32_t* v) : storage_(String(v)) {}
inline Value::Value(const std::u32string& v) : storage_(String(v)) {}
inline Value::Value(Array v) : storage_(std::move(v)) {}
inline Value::Value(Object v) : storage_(std::move(v)) {}
inline Value::Value(Undefined v) : storage_(v) {}

/// The identity under which an object key is looked up: equal for keys that
/// are the same key. Only strings and numbers are keys.
std::u32string key_identity(const Value& key);

}  // namespace um
