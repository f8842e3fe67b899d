// Strict decoding through iconv. Single-byte code pages are turned into
// 256-entry tables by converting each byte alone; this keeps iconv's
// composing converters (glibc's CP1255 and CP1258 join base letters with
// following marks) out of the text, so every byte maps to exactly the
// character of the published table. Multi-byte encodings are streamed
// through iconv to UTF-32LE with no //IGNORE or //TRANSLIT, so the first bad
// sequence stops the conversion where it stands.
#include "encoding/code_pages.hpp"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "encoding/decode_failure.hpp"
#include "failure.hpp"

namespace um::encoding {
namespace {

constexpr const char* kTarget = "UTF-32LE";
constexpr std::string_view kNoConverterPrefix = "no converter for encoding: ";
constexpr std::string_view kGb2312Converter = "EUC-CN";
constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kShiftOut = 0x0E;
constexpr unsigned char kShiftIn = 0x0F;
// The escape sequences (after ESC) that each encoding allows: ASCII, JIS X
// 0201 Roman, JIS C 6226 and JIS X 0208 for Japanese; the KS C 5601
// designation for Korean.
constexpr std::array<std::string_view, 4> kJapaneseEscapes{"(B", "(J", "$@", "$B"};
constexpr std::array<std::string_view, 1> kKoreanEscapes{"$)C"};

/// An open iconv descriptor, closed on every way out.
class Converter {
 public:
  explicit Converter(std::string_view from) {
    cd_ = iconv_open(kTarget, std::string(from).c_str());
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      throw Failure(kind::kLookup, std::string(kNoConverterPrefix) + std::string(from));
    }
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

char32_t utf32le_at(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<char32_t>(u[0]) | static_cast<char32_t>(u[1]) << 8 |
         static_cast<char32_t>(u[2]) << 16 | static_cast<char32_t>(u[3]) << 24;
}

/// Converts `input` whole and alone from a fresh state; the one character it
/// gives, or kUnassigned when iconv refuses it or gives other than one.
char32_t convert_alone(iconv_t cd, std::string_view input) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char in[4];
  input.copy(in, sizeof in);
  char out[32];
  char* in_p = in;
  size_t in_left = input.size();
  char* out_p = out;
  size_t out_left = sizeof out;
  if (iconv(cd, &in_p, &in_left, &out_p, &out_left) == static_cast<size_t>(-1)) {
    return kUnassigned;
  }
  if (iconv(cd, nullptr, nullptr, &out_p, &out_left) == static_cast<size_t>(-1)) {
    return kUnassigned;
  }
  if (out_p - out != 4) return kUnassigned;
  return utf32le_at(out);
}

/// Where glibc's tables differ from the published ones.
void correct(std::string_view charset, ByteTable& table) {
  if (charset == "TIS-620") {
    // The published TIS-620 table carries 80..9F as the C1 controls.
    for (char32_t b = 0x80; b <= 0x9F; ++b) table[b] = b;
  } else if (charset == "MAC-CYRILLIC") {
    // Mac OS Cyrillic has had the euro sign at FF since Mac OS 9.
    table[0xFF] = 0x20AC;
  }
}

}  // namespace

ByteTable build_byte_table(std::string_view charset) {
  Converter converter(charset);
  ByteTable table;
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    table[b] = convert_alone(converter.get(), std::string_view(&byte, 1));
  }
  correct(charset, table);
  return table;
}

namespace {

/// Converts `part` (a prefix of `bytes`) through iconv. A sequence cut off
/// at the end of `part` is incomplete, or illegal when `cut_is_illegal`.
std::u32string convert_strictly(const Codec& codec, std::string_view bytes,
                                std::string_view part, bool cut_is_illegal) {
  Converter converter(codec.charset);
  std::u32string text;
  text.reserve(part.size());
  char buffer[16384];
  // iconv takes a non-const input pointer but does not write through it.
  char* in_p = const_cast<char*>(part.data());
  size_t in_left = part.size();
  bool flushed = false;
  while (!flushed) {
    char* out_p = buffer;
    size_t out_left = sizeof buffer;
    const bool at_end = in_left == 0;
    const size_t result = at_end
        ? iconv(converter.get(), nullptr, nullptr, &out_p, &out_left)
        : iconv(converter.get(), &in_p, &in_left, &out_p, &out_left);
    const int error = result == static_cast<size_t>(-1) ? errno : 0;
    for (const char* q = buffer; q + 4 <= out_p; q += 4) text.push_back(utf32le_at(q));
    const std::size_t at = static_cast<std::size_t>(in_p - part.data());
    if (error == EINVAL && !cut_is_illegal) {
      throw decode_failure(codec.label, bytes, at, part.size(), reason::kIncompleteMultibyte);
    }
    if (error != 0 && error != E2BIG) {
      throw decode_failure(codec.label, bytes, at, at + 1, reason::kIllegalMultibyte);
    }
    if (at_end && error == 0) flushed = true;
  }
  return text;
}

bool in_range(unsigned char c, unsigned char low, unsigned char high) {
  return c >= low && c <= high;
}

/// The offset of the first byte that glibc's converter lets through but the
/// encoding does not allow, or npos. glibc's EUC-KR, EUC-JP and Big5 pass
/// bytes 80..A0 on as C1 controls although none of them is a lead or trail
/// byte there (EUC-JP keeps 8E and 8F as single shifts), so UHC text would
/// come out of EUC-KR as controls and letters; its ISO-2022-JP and -KR pass
/// on an ESC that opens no escape sequence of the encoding, and ISO-2022-JP
/// passes on the shifts SO and SI, which it does not use.
std::size_t first_stray(std::string_view charset, std::string_view bytes) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  std::size_t i = 0;
  if (charset == "EUC-KR") {
    for (; i < bytes.size(); ++i) {
      if (in_range(byte(i), 0x80, 0xA0)) return i;
    }
  } else if (charset == "EUC-JP") {
    for (; i < bytes.size(); ++i) {
      if (in_range(byte(i), 0x80, 0xA0) && byte(i) != 0x8E && byte(i) != 0x8F) return i;
    }
  } else if (charset == "BIG5") {
    for (; i < bytes.size(); ++i) {
      if (byte(i) == 0x80) return i;
    }
  } else if (charset == "ISO-2022-JP" || charset == "ISO-2022-KR") {
    const bool japanese = charset == "ISO-2022-JP";
    for (; i < bytes.size(); ++i) {
      const unsigned char c = byte(i);
      if (japanese && (c == kShiftOut || c == kShiftIn)) return i;
      if (c != kEsc) continue;
      const std::string_view rest = bytes.substr(i + 1);
      const auto opens = [&](std::string_view escape) { return rest.starts_with(escape); };
      const bool known = japanese ? std::any_of(kJapaneseEscapes.begin(), kJapaneseEscapes.end(), opens)
                                  : std::any_of(kKoreanEscapes.begin(), kKoreanEscapes.end(), opens);
      if (!known) return i;
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::u32string decode_multi_byte(const Codec& codec, std::string_view bytes) {
  const std::size_t stray = first_stray(codec.charset, bytes);
  if (stray == std::string_view::npos) return convert_strictly(codec, bytes, bytes, false);
  // The bytes before the stray one must decode on their own, or their own
  // fault comes first; a sequence they leave open is cut by the stray byte.
  convert_strictly(codec, bytes, bytes.substr(0, stray), true);
  throw decode_failure(codec.label, bytes, stray, stray + 1, reason::kIllegalMultibyte);
}

char32_t gb2312_char(unsigned char row, unsigned char cell) {
  // The 94 x 94 GB2312 set, each pair converted once through EUC-CN.
  static const std::unique_ptr<std::array<char32_t, 94 * 94>> table = [] {
    auto chars = std::make_unique<std::array<char32_t, 94 * 94>>();
    Converter converter(kGb2312Converter);
    for (int r = 0; r < 94; ++r) {
      for (int c = 0; c < 94; ++c) {
        const char pair[2] = {static_cast<char>(0xA1 + r), static_cast<char>(0xA1 + c)};
        (*chars)[r * 94 + c] = convert_alone(converter.get(), std::string_view(pair, 2));
      }
    }
    return chars;
  }();
  if (row < 0x21 || row > 0x7E || cell < 0x21 || cell > 0x7E) return kUnassigned;
  return (*table)[(row - 0x21) * 94 + (cell - 0x21)];
}

}  // namespace um::encoding
