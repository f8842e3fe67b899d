// Object key identity and structural equality of Descriptor values.
#include "value.hpp"

#include <cmath>
#include <stdexcept>

namespace um {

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
  if (key.is<String>()) return U"s" + key.as<String>();
  if (key.is<Integer>()) return integer_identity(key.as<Integer>());
  if (key.is<double>()) return double_identity(key.as<double>());
  if (key.is<Decimal>()) return decimal_identity(key.as<Decimal>());
  throw std::logic_error("object keys are strings or numbers");
}

// Small objects (the usual case) find a repeated key by a scan of their few
// members, so no identity text is built and no hash node allocated per
// member; from kIndexedSize members on, the identity index takes over.
constexpr std::size_t kIndexedSize = 16;

bool same_key(const Value& a, const Value& b) {
  bool a_string = a.is<String>(), b_string = b.is<String>();
  if (a_string || b_string) return a_string && b_string && a.as<String>() == b.as<String>();
  if (a.is<Integer>() && b.is<Integer>()) return a.as<Integer>() == b.as<Integer>();
  return key_identity(a) == key_identity(b);
}

void Object::set(Value key, Value value) {
  if (index_.empty()) {
    for (Member& m : members_) {
      if (same_key(m.key, key)) {
        m.value = std::move(value);
        return;
      }
    }
    members_.push_back(Member{std::move(key), std::move(value)});
    if (members_.size() == kIndexedSize) {
      for (std::size_t i = 0; i < members_.size(); ++i) index_.emplace(key_identity(members_[i].key), i);
    }
    return;
  }
  auto [it, inserted] = index_.try_emplace(key_identity(key), members_.size());
  if (inserted) {
    members_.push_back(Member{std::move(key), std::move(value)});
  } else {
    members_[it->second].value = std::move(value);
  }
}

void Object::reserve(std::size_t count) { members_.reserve(count); }

const Value* Object::find(const Value& key) const {
  if (index_.empty()) {
    for (const Member& m : members_) {
      if (same_key(m.key, key)) return &m.value;
    }
    return nullptr;
  }
  auto it = index_.find(key_identity(key));
  return it == index_.end() ? nullptr : &members_[it->second].value;
}

Value* Object::find(const Value& key) {
  return const_cast<Value*>(static_cast<const Object&>(*this).find(key));
}

bool Object::operator==(const Object& other) const { return members_ == other.members_; }

bool Value::operator==(const Value& other) const {
  if (storage_.index() != other.storage_.index()) return false;
  if (is<double>()) {
    double a = as<double>(), b = other.as<double>();
    if (std::isnan(a) && std::isnan(b)) return true;
    return a == b && std::signbit(a) == std::signbit(b);
  }
  return storage_ == other.storage_;
}

}  // namespace um
