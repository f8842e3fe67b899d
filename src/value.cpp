// Object key identity and structural equality of Descriptor values.
//
// Two keys are the same key when they are equal as values. A number's
// identity is a canonical text of its exact value (coefficient without
// trailing zeros, and exponent), so equal numbers of any kind share it; a
// string is only ever the same key as an equal string. Small objects compare
// a key with each member's; larger ones index their members by a hash of that
// identity, computed without allocating for strings and for whole numbers
// that fit 64 bits, which are nearly all keys.
#include "value.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

namespace um {

namespace {

// The loops over a run work in blocks of a fixed length, which the compiler
// vectorises, and finish unit by unit.
constexpr std::size_t kBlock = 16;

// All the bits that any code point of `run` has.
char32_t all_bits(std::u32string_view run) {
  const char32_t* p = run.data();
  std::size_t n = run.size();
  char32_t all = 0;
  for (; n >= kBlock; n -= kBlock, p += kBlock) {
    for (std::size_t j = 0; j < kBlock; ++j) all |= p[j];
  }
  for (; n > 0; --n, ++p) all |= *p;
  return all;
}

// Writes the code points of `run` as units of type Unit, each fitting it.
template <class Unit>
void put_units(unsigned char* to, std::u32string_view run) {
  Unit* __restrict out = reinterpret_cast<Unit*>(to);
  const char32_t* __restrict in = run.data();
  std::size_t n = run.size();
  for (; n >= kBlock; n -= kBlock, in += kBlock, out += kBlock) {
    for (std::size_t j = 0; j < kBlock; ++j) out[j] = static_cast<Unit>(in[j]);
  }
  for (; n > 0; --n) *out++ = static_cast<Unit>(*in++);
}

// Writes the code points of `run` as one-byte units as far as they fit, and
// tells whether every one did (else the units written are to be written
// again wider).
bool put_narrow_units(unsigned char* to, std::u32string_view run) {
  unsigned char* __restrict out = to;
  const char32_t* __restrict in = run.data();
  std::size_t n = run.size();
  char32_t all = 0;
  for (; n >= kBlock; n -= kBlock, in += kBlock, out += kBlock) {
    for (std::size_t j = 0; j < kBlock; ++j) {
      all |= in[j];
      out[j] = static_cast<unsigned char>(in[j]);
    }
  }
  for (; n > 0; --n) {
    all |= *in;
    *out++ = static_cast<unsigned char>(*in++);
  }
  return all <= 0xFF;
}

// Writes `units` as units of type Wide, from the last to the first, so that
// `to` may be where they are (widening in place).
template <class Wide, class Unit>
void widen_units(unsigned char* to, std::span<const Unit> units) {
  Wide* const out = reinterpret_cast<Wide*>(to);
  for (std::size_t i = units.size(); i > 0; --i) out[i - 1] = static_cast<Wide>(units[i - 1]);
}


}  // namespace

String::String(const String& other) : size_(other.size_), width_(other.width_) {
  const std::size_t used = size_ * width_;
  if (used > kInPlace) {
    heap_ = Heap{new unsigned char[used], used};
    on_heap_ = 1;
  }
  std::memcpy(bytes(), other.bytes(), used);
}


String& String::operator=(const String& other) {
  if (this != &other) *this = String(other);
  return *this;
}


void String::reserve(std::size_t size, unsigned width) {
  const std::size_t needed = size * width;
  unsigned char* to = bytes();
  unsigned char* fresh = nullptr;
  std::size_t fresh_capacity = 0;
  if (needed > capacity()) {
    // Growing by at least half, so that appending run by run stays linear.
    fresh_capacity = std::max(needed, capacity() + capacity() / 2);
    fresh = new unsigned char[fresh_capacity];
    to = fresh;
  }
  if (width == width_) {
    std::memcpy(to, bytes(), size_ * width_);
  } else if (width == 2) {
    visit([to](auto units) { widen_units<char16_t>(to, units); });
  } else {
    visit([to](auto units) { widen_units<char32_t>(to, units); });
  }
  width_ = width;
  if (fresh != nullptr) {
    release();
    heap_ = Heap{fresh, fresh_capacity};
    on_heap_ = 1;
  }
}

void String::append(std::u32string_view run) {
  if (run.empty()) return;
  const std::size_t size = size_ + run.size();
  // Most text fits one byte per unit: it is narrowed while its bits are
  // gathered, and written again wider only when a code point did not fit.
  if (width_ == 1) {
    if (size > capacity()) reserve(size, 1);
    if (put_narrow_units(bytes() + size_, run)) {
      size_ = size;
      return;
    }
  }
  // Or-ing the code points keeps every bit any of them has, so the result is
  // at most 0xFF (or 0xFFFF) exactly when each of them is.
  const char32_t all = all_bits(run);
  const unsigned needed_width = all <= 0xFF ? 1 : all <= 0xFFFF ? 2 : 4;
  const unsigned width = std::max(static_cast<unsigned>(width_), needed_width);
  if (width != width_ || size * width > capacity()) reserve(size, width);
  unsigned char* const end = bytes() + size_ * width;
  if (width == 1) {
    put_units<unsigned char>(end, run);
  } else if (width == 2) {
    put_units<char16_t>(end, run);
  } else {
    put_units<char32_t>(end, run);
  }
  size_ += run.size();
}

void String::append(std::span<const unsigned char> run) {
  if (run.empty()) return;
  const std::size_t size = size_ + run.size();
  if (size * width_ > capacity()) reserve(size, width_);
  unsigned char* const end = bytes() + size_ * width_;
  if (width_ == 1) {
    std::memcpy(end, run.data(), run.size());
  } else if (width_ == 2) {
    widen_units<char16_t>(end, run);
  } else {
    widen_units<char32_t>(end, run);
  }
  size_ = size;
}

std::u32string String::to_u32string() const {
  return visit([](auto units) { return std::u32string(units.begin(), units.end()); });
}

// Equal strings have equal widths, each being the narrowest that fits, and
// so equal unit bytes: both are taken over the bytes.
std::size_t String::hash() const {
  return std::hash<std::string_view>()(
      std::string_view(reinterpret_cast<const char*>(bytes()), size_ * width_));
}

bool operator==(const String& a, const String& b) {
  return a.size_ == b.size_ && a.width_ == b.width_ &&
         std::memcmp(a.bytes(), b.bytes(), a.size_ * a.width_) == 0;
}

namespace {

// Canonical text of a finite non-zero number given as coefficient x 10^exp:
// trailing zeros moved into the exponent, so equal values give equal texts.
std::u32string canonical_number(bool negative, std::string digits, long long exponent) {
  std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return U"n0";
  digits.erase(0, first);
  std::size_t last = digits.find_last_not_of('0');
  exponent += static_cast<long long>(digits.size() - 1 - last);
  digits.erase(last + 1);
  std::string text = std::string(negative ? "-" : "") + digits + "e" + std::to_string(exponent);
  return U"n" + std::u32string(text.begin(), text.end());
}

std::u32string integer_identity(const Integer& z) {
  return canonical_number(sgn(z) < 0, Integer(abs(z)).get_str(), 0);
}

// The identity of a whole number that fits 64 bits, built without allocating
// in the same form as canonical_number gives it.
struct SmallIdentity {
  char text[32];
  std::size_t size;
  std::string_view view() const { return {text, size}; }
};

SmallIdentity small_integer_identity(long long n) {
  SmallIdentity id{};
  if (n == 0) {
    id.text[0] = 'n';
    id.text[1] = '0';
    id.size = 2;
    return id;
  }
  char digits[24];
  unsigned long long magnitude = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  int exponent = 0;
  while (magnitude % 10 == 0) {
    magnitude /= 10;
    ++exponent;
  }
  const auto written = std::to_chars(digits, digits + sizeof digits, magnitude);
  char* p = id.text;
  *p++ = 'n';
  if (n < 0) *p++ = '-';
  for (const char* d = digits; d != written.ptr; ++d) *p++ = *d;
  *p++ = 'e';
  p = std::to_chars(p, id.text + sizeof id.text, exponent).ptr;
  id.size = static_cast<std::size_t>(p - id.text);
  return id;
}

// The whole number that `key` is when it fits a long (integers) or 64 bits
// (doubles with no fractional part in [-2^63, 2^63)). Either way its identity
// text is the one that canonical_number would give.
bool as_small_integer(const Value& key, long long& out) {
  if (const auto* z = std::get_if<Integer>(&key.storage())) {
    if (!mpz_fits_slong_p(z->get_mpz_t())) return false;
    out = mpz_get_si(z->get_mpz_t());
    return true;
  }
  if (const auto* d = std::get_if<double>(&key.storage())) {
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (!(*d >= -kTwoTo63 && *d < kTwoTo63) || std::trunc(*d) != *d) return false;
    out = static_cast<long long>(*d);
    return true;
  }
  return false;
}

std::u32string double_identity(double d) {
  if (std::isnan(d)) return U"nnan";
  if (std::isinf(d)) return d > 0 ? U"ninf" : U"n-inf";
  if (d == 0) return U"n0";
  int e2 = 0;
  double fraction = std::frexp(std::fabs(d), &e2);
  Integer mantissa(std::ldexp(fraction, 53));
  e2 -= 53;
  if (e2 >= 0) {
    mpz_mul_2exp(mantissa.get_mpz_t(), mantissa.get_mpz_t(), static_cast<mp_bitcnt_t>(e2));
    return canonical_number(d < 0, mantissa.get_str(), 0);
  }
  // m x 2^e == m x 5^-e x 10^e
  Integer five;
  mpz_ui_pow_ui(five.get_mpz_t(), 5, static_cast<unsigned long>(-e2));
  Integer coefficient = mantissa * five;
  return canonical_number(d < 0, coefficient.get_str(), e2);
}

std::u32string decimal_identity(const Decimal& x) {
  switch (x.form) {
    case Decimal::Form::NaN: return U"nnan";
    case Decimal::Form::Infinity: return x.negative ? U"n-inf" : U"ninf";
    case Decimal::Form::Finite: break;
  }
  return canonical_number(x.negative, x.digits, x.exponent);
}

}  // namespace

std::u32string key_identity(const Value& key) {
  if (key.is<String>()) return U"s" + key.as<String>().to_u32string();
  if (key.is<Integer>()) return integer_identity(key.as<Integer>());
  if (key.is<double>()) return double_identity(key.as<double>());
  if (key.is<Decimal>()) return decimal_identity(key.as<Decimal>());
  throw std::logic_error("object keys are strings or numbers");
}

namespace {

// A hash that equal keys share: strings by their code points, numbers by
// their identity text.
std::size_t key_hash(const Value& key) {
  if (const auto* s = std::get_if<String>(&key.storage())) return s->hash();
  long long n = 0;
  if (as_small_integer(key, n)) return std::hash<std::string_view>()(small_integer_identity(n).view());
  const std::u32string id = key_identity(key);
  std::string ascii(id.begin(), id.end());  // number identities are ASCII
  return std::hash<std::string_view>()(ascii);
}

bool same_key(const Value& a, const Value& b) {
  const auto* sa = std::get_if<String>(&a.storage());
  const auto* sb = std::get_if<String>(&b.storage());
  if (sa != nullptr || sb != nullptr) return sa != nullptr && sb != nullptr && *sa == *sb;
  long long na = 0, nb = 0;
  const bool small_a = as_small_integer(a, na);
  const bool small_b = as_small_integer(b, nb);
  if (small_a && small_b) return na == nb;
  const auto* da = std::get_if<double>(&a.storage());
  const auto* db = std::get_if<double>(&b.storage());
  if (da != nullptr && db != nullptr) return *da == *db || (std::isnan(*da) && std::isnan(*db));
  const auto* za = std::get_if<Integer>(&a.storage());
  const auto* zb = std::get_if<Integer>(&b.storage());
  if (za != nullptr && zb != nullptr) return *za == *zb;
  // Numbers of different kinds meet here only when their hashes agree.
  return key_identity(a) == key_identity(b);
}

// The 32 bits of a key's hash that its slot holds.
std::uint32_t slot_hash(const Value& key) {
  const std::uint64_t hash = key_hash(key);
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

// Spreads a hash over the slot table (Fibonacci hashing).
std::size_t home_slot(std::uint32_t hash, std::size_t slot_count) {
  constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ULL;
  const std::uint64_t mixed = static_cast<std::uint64_t>(hash) * kGolden;
  return static_cast<std::size_t>(mixed >> 32) & (slot_count - 1);
}

// A slot holds the member's position plus one in its low half (0: empty) and
// the key's slot hash in its high half, so that most keys that differ are
// told apart without touching the member. (Positions fit the low half: 2^32
// members would take hundreds of gigabytes.)
constexpr std::uint64_t kPositionMask = 0xFFFFFFFFULL;
constexpr std::size_t kFewestMembers = 4;  // the room of a block that set makes

std::uint64_t slot_entry(std::size_t position, std::uint32_t hash) {
  return (static_cast<std::uint64_t>(hash) << 32) | (static_cast<std::uint64_t>(position) + 1);
}
std::uint32_t hash_of_entry(std::uint64_t entry) { return static_cast<std::uint32_t>(entry >> 32); }

// Puts `entry` in the first empty slot from its home slot on.
void place(std::uint64_t* slots, std::size_t slot_count, std::uint64_t entry) {
  const std::size_t mask = slot_count - 1;
  std::size_t slot = home_slot(hash_of_entry(entry), slot_count);
  while (slots[slot] != 0) slot = (slot + 1) & mask;
  slots[slot] = entry;
}

bool is_key(const Value& key) {
  return key.is<String>() || key.is<Integer>() || key.is<double>() || key.is<Decimal>();
}

void require_key(const Value& key) {
  if (!is_key(key)) throw std::logic_error("object keys are strings or numbers");
}

}  // namespace

static_assert(sizeof(Object) == sizeof(void*));

Object::Object(const Object& other) {
  reserve(other.size());
  for (const Member& member : other.members()) set(member.key, member.value);
}

Object& Object::operator=(const Object& other) {
  if (this != &other) *this = Object(other);
  return *this;
}

std::uint64_t* Object::Block::slots() {
  return reinterpret_cast<std::uint64_t*>(members() + capacity);
}
const std::uint64_t* Object::Block::slots() const {
  return reinterpret_cast<const std::uint64_t*>(members() + capacity);
}

void Object::FreeBlock::operator()(Block* block) const {
  std::destroy_n(block->members(), block->size);
  ::operator delete(block);
}

std::size_t Object::position_of(const Value& key, std::uint32_t hash) const {
  const Block& b = *block_;
  const Member* const members = b.members();
  if (b.slot_count == 0) {
    // Nearly all keys are strings, the same key only as an equal string.
    if (const auto* text = std::get_if<String>(&key.storage())) {
      for (std::size_t i = 0; i < b.size; ++i) {
        const auto* other = std::get_if<String>(&members[i].key.storage());
        if (other != nullptr && *other == *text) return i;
      }
      return b.size;
    }
    for (std::size_t i = 0; i < b.size; ++i) {
      if (same_key(members[i].key, key)) return i;
    }
    return b.size;
  }
  const std::uint64_t* const slots = b.slots();
  const std::size_t mask = b.slot_count - 1;
  for (std::size_t slot = home_slot(hash, b.slot_count);; slot = (slot + 1) & mask) {
    const std::uint64_t entry = slots[slot];
    if (entry == 0) return b.size;
    const std::size_t position = (entry & kPositionMask) - 1;
    if (hash_of_entry(entry) == hash && same_key(members[position].key, key)) return position;
  }
}

void Object::regrow(std::size_t capacity) {
  static_assert(sizeof(Block) % alignof(Member) == 0);
  static_assert(sizeof(Member) % alignof(std::uint64_t) == 0);
  if (capacity > kPositionMask) throw std::length_error("too many object members");
  const std::size_t slot_count = capacity <= kMostUnindexed ? 0 : std::bit_ceil(2 * capacity);
  void* const memory = ::operator new(sizeof(Block) + capacity * sizeof(Member) +
                                      slot_count * sizeof(std::uint64_t));
  std::unique_ptr<Block, FreeBlock> fresh(new (memory) Block{
      0, static_cast<std::uint32_t>(capacity), static_cast<std::uint32_t>(slot_count)});
  std::uint64_t* const slots = fresh->slots();
  std::fill_n(slots, slot_count, 0);
  if (!block_) {
    block_ = std::move(fresh);
    return;
  }
  Block& old = *block_;
  // The index is filled first, while the members are still in the old block:
  // hashing a key may throw, and the object is then left as it was.
  if (slot_count != 0) {
    if (old.slot_count != 0) {
      for (std::size_t i = 0; i < old.slot_count; ++i) {
        if (old.slots()[i] != 0) place(slots, slot_count, old.slots()[i]);
      }
    } else {
      for (std::size_t i = 0; i < old.size; ++i)
        place(slots, slot_count, slot_entry(i, slot_hash(old.members()[i].key)));
    }
  }
  std::uninitialized_move_n(old.members(), old.size, fresh->members());
  fresh->size = old.size;
  block_ = std::move(fresh);  // destroys the members left moved-from in the old block
}

void Object::set(Value&& key, Value&& value) {
  require_key(key);
  const bool indexed = block_ && block_->slot_count != 0;
  std::uint32_t hash = indexed ? slot_hash(key) : 0;
  if (block_) {
    const std::size_t position = position_of(key, hash);
    if (position < block_->size) {
      block_->members()[position].value = std::move(value);
      return;
    }
  }
  if (!block_ || block_->size == block_->capacity)
    regrow(block_ ? 2 * static_cast<std::size_t>(block_->capacity) : kFewestMembers);
  Block& b = *block_;
  if (b.slot_count != 0) {
    if (!indexed) hash = slot_hash(key);
    place(b.slots(), b.slot_count, slot_entry(b.size, hash));
  }
  // Member is an aggregate, which clang 14 cannot build from parentheses.
  new (b.members() + b.size) Member{std::move(key), std::move(value)};
  ++b.size;
}

void Object::set(const Value& key, const Value& value) { set(Value(key), Value(value)); }

void Object::reserve(std::size_t count) {
  if (count > (block_ ? block_->capacity : 0)) regrow(count);
}

const Value* Object::find(const Value& key) const {
  if (empty()) return nullptr;
  require_key(key);
  const std::size_t position = position_of(key, block_->slot_count != 0 ? slot_hash(key) : 0);
  return position < block_->size ? &block_->members()[position].value : nullptr;
}

Value* Object::find(const Value& key) {
  return const_cast<Value*>(static_cast<const Object&>(*this).find(key));
}

namespace {

// Equality of two values that are not arrays or objects.
bool same_scalar(const Value& a, const Value& b) {
  if (const auto* x = std::get_if<double>(&a.storage())) {
    const double y = b.as<double>();
    if (std::isnan(*x) && std::isnan(y)) return true;
    return *x == y && std::signbit(*x) == std::signbit(y);
  }
  return a.storage() == b.storage();
}

// Structural equality without recursion, so that trees of any depth compare
// without growing the call stack: pairs still to compare wait on a stack.
bool same_tree(const Value& left, const Value& right) {
  std::vector<std::pair<const Value*, const Value*>> pending{{&left, &right}};
  while (!pending.empty()) {
    const auto [a, b] = pending.back();
    pending.pop_back();
    if (a->storage().index() != b->storage().index()) return false;
    if (const auto* x = std::get_if<Array>(&a->storage())) {
      const Array& y = b->as<Array>();
      if (x->size() != y.size()) return false;
      for (std::size_t i = 0; i < x->size(); ++i) pending.emplace_back(&(*x)[i], &y[i]);
    } else if (const auto* x = std::get_if<Object>(&a->storage())) {
      const Object& y = b->as<Object>();
      if (x->size() != y.size()) return false;
      for (std::size_t i = 0; i < x->size(); ++i) {
        const Member& m = x->members()[i];
        const Member& n = y.members()[i];
        if (m.key.storage().index() != n.key.storage().index() || !same_scalar(m.key, n.key)) return false;
        pending.emplace_back(&m.value, &n.value);
      }
    } else if (!same_scalar(*a, *b)) {
      return false;
    }
  }
  return true;
}

}  // namespace

namespace {

bool is_container(const Value& value) { return value.is<Array>() || value.is<Object>(); }

// A copy of a scalar, or an empty array or object in place of a container.
Value shell_of(const Value& value) {
  if (value.is<Array>()) return Value(Array{});
  if (value.is<Object>()) return Value(Object{});
  return value;
}

}  // namespace

Value::Value(const Value& other) {
  if (!is_container(other)) {
    storage_ = other.storage_;
    return;
  }
  // Each container is copied as a shell of its elements; containers among
  // them wait on a stack, each with the shell it is to fill.
  std::vector<std::pair<const Value*, Value*>> pending{{&other, this}};
  while (!pending.empty()) {
    const auto [from, to] = pending.back();
    pending.pop_back();
    if (const auto* array = std::get_if<Array>(&from->storage_)) {
      Array copy;
      copy.reserve(array->size());
      for (const Value& element : *array) copy.push_back(shell_of(element));
      to->storage_ = std::move(copy);
      Array& placed = std::get<Array>(to->storage_);
      for (std::size_t i = 0; i < array->size(); ++i) {
        if (is_container((*array)[i])) pending.emplace_back(&(*array)[i], &placed[i]);
      }
    } else {
      const Object& object = std::get<Object>(from->storage_);
      Object copy;
      copy.reserve(object.size());
      for (const Member& member : object.members()) copy.set(member.key, shell_of(member.value));
      to->storage_ = std::move(copy);
      Object& placed = std::get<Object>(to->storage_);
      for (const Member& member : object.members()) {
        if (is_container(member.value)) pending.emplace_back(&member.value, placed.find(member.key));
      }
    }
  }
}

Value& Value::operator=(const Value& other) {
  if (this != &other) {
    Value copy(other);  // first, so that `other` may lie inside this tree
    storage_ = std::move(copy.storage_);
  }
  return *this;
}

bool Object::operator==(const Object& other) const {
  if (size() != other.size()) return false;
  for (std::size_t i = 0; i < size(); ++i) {
    const Member& m = members()[i];
    const Member& n = other.members()[i];
    if (!(m.key == n.key) || !same_tree(m.value, n.value)) {
      return false;
    }
  }
  return true;
}

bool Value::operator==(const Value& other) const { return same_tree(*this, other); }

}  // namespace um
