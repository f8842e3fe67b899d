// A decoded text, held one byte per code point when all of its code points
// are below U+0100 (nearly every descriptor), else four bytes per code point.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace um::encoding {

class Text {
 public:
  /// `units` holds `size` code points, one per byte (U+0000..U+00FF). The
  /// units come uninitialized from their decoder, which writes each once.
  static Text narrow(std::unique_ptr<unsigned char[]> units, std::size_t size) {
    Text text;
    text.narrow_ = std::move(units);
    text.narrow_size_ = size;
    text.is_narrow_ = true;
    return text;
  }
  static Text wide(std::u32string units) {
    Text text;
    text.wide_ = std::move(units);
    return text;
  }

  bool is_narrow() const { return is_narrow_; }
  std::span<const unsigned char> narrow_units() const { return {narrow_.get(), narrow_size_}; }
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
  std::unique_ptr<unsigned char[]> narrow_;
  std::size_t narrow_size_ = 0;
  std::u32string wide_;
  bool is_narrow_ = false;
};

}  // namespace um::encoding
