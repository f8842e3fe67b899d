// A decoded text, held one byte per code point when all of its code points
// are below U+0100 (nearly every descriptor), else four bytes per code point.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace um::encoding {

class Text {
 public:
  /// `units` holds one code point per byte (U+0000..U+00FF).
  static Text narrow(std::string units) {
    Text text;
    text.narrow_ = std::move(units);
    text.is_narrow_ = true;
    return text;
  }
  static Text wide(std::u32string units) {
    Text text;
    text.wide_ = std::move(units);
    return text;
  }

  bool is_narrow() const { return is_narrow_; }
  std::span<const unsigned char> narrow_units() const {
    return {reinterpret_cast<const unsigned char*>(narrow_.data()), narrow_.size()};
  }
  std::u32string_view wide_units() const { return wide_; }

  std::u32string to_u32string() const& {
    if (!is_narrow_) return wide_;
    const std::span<const unsigned char> units = narrow_units();
    return std::u32string(units.begin(), units.end());
  }
  std::u32string to_u32string() && {
    if (!is_narrow_) return std::move(wide_);
    return std::as_const(*this).to_u32string();
  }

 private:
  Text() = default;
  std::string narrow_;
  std::u32string wide_;
  bool is_narrow_ = false;
};

}  // namespace um::encoding
