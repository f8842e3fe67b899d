// The HZ decoder. Its GB2312 pairs are looked up in the table that the
// EUC-CN converter yields (see gb2312_char).
#include "encoding/hz.hpp"

#include "encoding/decode_failure.hpp"
#include "encoding/code_pages.hpp"

namespace um::encoding {
namespace {

// Decodes HZ in one pass, with a single flag for being inside the escapes. Each turn consumes an
// ASCII byte, a two-byte "~" sequence or a GB2312 pair, or throws with the offset in the whole
// input.
constexpr std::string_view kHzLabel = "hz";

}  // namespace

std::u32string decode_hz(std::string_view bytes) {
  const std::size_t n = bytes.size();
  auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  auto fail = [&](std::size_t start, std::size_t end, std::string_view why) {
    return decode_failure(kHzLabel, bytes, start, end, why);
  };
  std::u32string text;
  // Enough for any input, since no step yields more characters than it consumes bytes.
  text.reserve(n);
  bool in_gb = false;
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = at(i);
    if (c >= 0x80) throw fail(i, i + 1, reason::kIllegalMultibyte);
    // Tested before the pair lookup, so 7E never starts a pair, though it may end one.
    if (c == '~') {
      if (i + 1 >= n) throw fail(i, n, reason::kIncompleteMultibyte);
      const unsigned char next = at(i + 1);
      if (!in_gb && next == '~') {
        text.push_back(U'~');
      } else if (!in_gb && next == '{') {
        in_gb = true;
      } else if (!in_gb && next == '\n') {
        // a line continuation: both bytes vanish
      } else if (in_gb && next == '}') {
        in_gb = false;
      } else {
        throw fail(i, i + 1, reason::kIllegalMultibyte);
      }
      i += 2;
      continue;
    }
    if (!in_gb) {
      text.push_back(c);
      ++i;
      continue;
    }
    if (i + 1 >= n) throw fail(i, n, reason::kIncompleteMultibyte);
    // The bytes go in as they stand: 56 50 finds what EUC-CN has at D6 D0. A line feed here is
    // below 21 and so comes back as kUnassigned.
    const char32_t ch = gb2312_char(c, at(i + 1));
    if (ch == kUnassigned) throw fail(i, i + 1, reason::kIllegalMultibyte);
    text.push_back(ch);
    i += 2;
  }
  return text;
}

}  // namespace um::encoding
