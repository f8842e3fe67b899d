// Prints, one line per case, what every codec of the codec table makes of a
// fixed set of byte sequences: each single byte, every pair with a lead byte
// 80..FF for the multi-byte codecs, the three-byte 8F sequences of EUC-JP,
// the pairs inside the escapes of ISO-2022-JP, ISO-2022-KR and HZ, and a list
// of crafted sequences (cut-off and stray bytes after good text, escapes,
// shifts), fixed pseudo-random mixtures of such bytes, and long inputs. The same source is built against each platform's code pages, so
// two builds can be compared line by line: the output depends on nothing but
// the decoders.
//
// A line reads "<name> <bytes in hex>: <code points>" or
// "<name> <bytes in hex>: !<kind>: <message>".
//
// It is built with the core library (the build target codec_probe).
// scripts/compare-codecs compares a native and a Windows build.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "encoding/decode_text.hpp"
#include "failure.hpp"

namespace {

using um::encoding::decode_with;

constexpr std::string_view kSingleByteNames[] = {
    "windows-1251", "Windows-1252", "windows-1253", "Windows-1254", "windows-1255",
    "KOI8-R", "ISO-8859-1", "ISO-8859-5", "ISO-8859-7", "ISO-8859-8", "ISO-8859-9",
    "MacCyrillic", "IBM866", "IBM855", "TIS-620", "ISO-8859-2", "ISO-8859-3",
    "ISO-8859-4", "ISO-8859-6", "ISO-8859-10", "ISO-8859-11", "ISO-8859-13",
    "ISO-8859-15", "ISO-8859-16", "windows-1250", "windows-1256", "windows-1257",
    "windows-1258", "IBM852", "MacCentralEurope", "VISCII", "ascii",
};
constexpr std::string_view kMultiByteNames[] = {
    "SHIFT_JIS", "CP932", "EUC-JP", "GB2312", "EUC-KR", "CP949", "Big5", "Johab",
};
constexpr std::string_view kEscapeNames[] = {"ISO-2022-JP", "ISO-2022-KR", "HZ-GB-2312"};

std::string hex_bytes(std::string_view bytes) {
  std::string out;
  char buf[4];
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, "%02X", c);
    out += buf;
  }
  return out.empty() ? "-" : out;
}

std::string result_of(std::string_view name, std::string_view bytes) {
  try {
    const std::u32string text = decode_with(name, bytes);
    std::string out;
    char buf[16];
    for (char32_t c : text) {
      std::snprintf(buf, sizeof buf, " %04X", static_cast<unsigned>(c));
      out += buf;
    }
    return out.empty() ? " (empty)" : out;
  } catch (const um::Failure& failure) {
    return " !" + failure.kind() + ": " + failure.message();
  }
}

void probe(std::string_view name, std::string_view bytes) {
  std::printf("%.*s %s:%s\n", static_cast<int>(name.size()), name.data(), hex_bytes(bytes).c_str(),
              result_of(name, bytes).c_str());
}

// For long inputs: the length and an FNV-1a hash of the text instead of
// the text, or the failure.
void probe_long(std::string_view name, std::string_view label, std::string_view bytes) {
  std::string result;
  try {
    const std::u32string text = decode_with(name, bytes);
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (char32_t c : text) hash = (hash ^ c) * 0x100000001b3u;
    char buf[64];
    std::snprintf(buf, sizeof buf, " %zu characters, hash %016llx", text.size(),
                  static_cast<unsigned long long>(hash));
    result = buf;
  } catch (const um::Failure& failure) {
    result = " !" + failure.kind() + ": " + failure.message();
  }
  std::printf("%.*s %.*s:%s\n", static_cast<int>(name.size()), name.data(),
              static_cast<int>(label.size()), label.data(), result.c_str());
}

// A character repeated well past any converter's buffer, then the input
// ends cleanly, cut off, or on a stray byte.
void long_inputs(std::string_view name, std::string_view head, std::string_view unit,
                 std::string_view cut) {
  std::string bytes(head);
  for (int i = 0; i < 20000; ++i) bytes += std::string(unit) + "a";
  probe_long(name, "long", bytes);
  probe_long(name, "long+cut", bytes + std::string(cut));
  probe_long(name, "long+stray", bytes + "\x80");
}

void each_single_byte(std::string_view name, std::string_view prefix = {}) {
  for (int b = 0; b < 256; ++b) probe(name, std::string(prefix) + static_cast<char>(b));
}

void each_pair(std::string_view name, std::string_view prefix, int lead_from, int lead_to,
               int trail_from, int trail_to, std::string_view suffix = {}) {
  for (int lead = lead_from; lead <= lead_to; ++lead) {
    for (int trail = trail_from; trail <= trail_to; ++trail) {
      probe(name, std::string(prefix) + static_cast<char>(lead) + static_cast<char>(trail) +
                      std::string(suffix));
    }
  }
}

// Cut-off and stray bytes after good text, so that positions past 0 and
// the end of the input are both exercised.
void crafted_multi_byte(std::string_view name) {
  const std::vector<std::string> cases = {
      "", "A", "AB\x81", "AB\xA1", "AB\xE0", "AB\x8E", "AB\x8F", "AB\xA4\xA2", "AB\xA4\xA2\xA4",
      "\xA4\xA2\x41", "\xA4\xA2\x80", "\xA4\xA2\xFF", "\xA4\xA2\xA0\xA1", "\x88\x9F\x88",
      "\x88\x9F\x88\x9F", "\x88\x9F\x88\x20", "\x82\xA0\x82", "\x82\xA0\x7F", "\xB0\xA1\xB0",
      "\xB0\xA1\xB0\x41", "\xA4\x40\xA4", "\xA4\x40\xA4\x40", "\x88\x61\x88", "\x88\x61\x88\x61",
      "\xC9\xA1", "\xFE\xA1", "\x81\x41\x81", "\xA2\xE8", "\xA2\xE8\x41", "A\xA2\xE8", "\xD9\xE8",
      "\x8E\xA1\x8E", "\x8E\xA1\x8E\xE0", "\x8F\xA2", "A\x8F\xA2", "\x8F\xA2\xB7", "\x8F\xA2\xB7\x8F",
      "\x8F\xA1\xA1", "\x8F\xA2\x41", "\x8F\xB0\xA1\x8F\xB0", "\x81\x5C\x5C\x7E", "\\~",
      "\xA1\xA1\x0A\x0D\x09", "\x00\xA1", "\x80\x80", "\xA1\x80", "\xA1\xA1\x80\xA1",
  };
  for (const std::string& bytes : cases) probe(name, bytes);
}

void crafted_escapes() {
  const std::vector<std::string> japanese = {
      "", "\x1B", "A\x1B", "\x1B(", "\x1B$", "\x1B(B", "\x1B(J", "\x1B$@", "\x1B$B", "\x1B$A",
      "\x1B(I", "\x1B$(D", "\x1B$(Q", "\x1B.A", "\x1B$)C", "\x1BN", "\x0E", "A\x0F",
      "\x1B(J\\~[]", "\x1B(J\x80", "\x1B(JA\x1B(BA", "\x1B$B\x30\x21", "\x1B$B\x30\x21\x1B(B",
      "\x1B$B\x30\x21\x1B(J\\", "\x1B$B\x30", "\x1B$BA\x30\x21", "\x1B$B\x30\x21\x30",
      "\x1B$B\x30\x21\x0A\x30\x21", "\x1B$B\x0A", "\x1B$B\x20", "\x1B$B\x7F", "\x1B$B\x21\x7F",
      "\x1B$B\x21\x20", "\x1B$B\x30\x21\x1B", "\x1B$B\x30\x21\x1B(", "\x1B$B\x30\x1B(B",
      "\x1B$@\x24\x22", "\x1B$B\x74\x27", "\x1B$B\x2D\x21", "\x1B$B\x22\x2F", "\x1B$B\x80\x80",
      "\x1B$B\x30\x21\x0E", "A\x1B(B\x1B(B", "\x1B$B\x1B$@\x30\x21", "\x1B$B\x30\xA1",
      "\x1B$B\x21\x41\x21\x42\x21\x5D\x21\x71\x21\x72\x22\x4C", "\x1B$B\x0D\x0A\x1B(B",
  };
  const std::vector<std::string> korean = {
      "", "\x1B", "\x1B$", "\x1B$)", "\x1B$)C", "\x1B$)CA", "\x1B$)D", "\x1B$(C", "\x1B(B",
      "\x0E", "\x0F", "A\x0E\x30\x21\x0F", "\x1B$)C\x0E\x30\x21\x0F", "\x1B$)C\x0E\x30\x21",
      "\x1B$)C\x0E\x30", "\x1B$)C\x0E\x30\x21\x30", "\x1B$)C\x0E\x0A\x30\x21", "\x1B$)C\x0E\x20",
      "\x1B$)C\x0E\x7F", "\x1B$)C\x0E\x21\x7F", "\x1B$)C\x0E\x21\x20", "\x1B$)C\x0E\x30\xA1",
      "\x1B$)C\x0E\xB0\xA1", "\x1B$)C\x80", "\x1B$)C\x0F\x0F", "\x1B$)C\x0E\x0E\x30\x21",
      "A\x1B$)C", "\x1B$)C\x0E\x30\x21\x1B$)C\x30\x21", "\x1B$)C\x0E\x30\x21\x1B", "\x1B$)C\x0E\x49\x21",
      "\x1B$)C\x0E\x22\x68", "\x1B$)C\x0E\x22\x66", "\x1B$)C\x0E\x7E\x7E", "\x1B$)C\x0E\x30\x1B$)C",
      "\x1B$)C\x0E\x30\x0F", "\x1B$)C\x0E\x30\x0A",
  };
  const std::vector<std::string> hz = {
      "", "~", "~~", "~{", "~}", "~\n", "~x", "A~{\x30\x21~}B", "~{\x30\x21", "~{\x30", "~{\x30~}",
      "~{~~", "~{~\n", "~{\x21\x21\x21", "~{\x80\x80~}", "\x80", "~{\x2A\x21~}", "~{\x7E\x7E~}",
      "~{\x21\x24\x21\x2A~}", "~{\x57\x7A~}", "~{~{~}~}", "~{\x0A\x30\x21~}",
  };
  for (const std::string& bytes : japanese) probe("ISO-2022-JP", bytes);
  for (const std::string& bytes : korean) probe("ISO-2022-KR", bytes);
  for (const std::string& bytes : hz) probe("HZ-GB-2312", bytes);
}

// Short strings drawn from bytes that mean something to one codec or
// another (leads, trails, shifts, escapes, HZ's tilde), so that the
// sequences meet in combinations no list foresees. The generator is fixed,
// so both builds see the same strings.
void random_mixtures(std::string_view name) {
  static constexpr unsigned char kAlphabet[] = {
      0x00, 0x0A, 0x0E, 0x0F, 0x1B, '$',  '(',  ')',  '@',  'B',  'C',  'J',  '~',  '{',
      '}',  0x21, 0x30, 0x5C, 0x7F, 0x80, 0x81, 0x84, 0x88, 0x8E, 0x8F, 0xA0, 0xA1, 0xA2,
      0xA4, 0xB0, 0xB7, 0xC9, 0xD9, 0xDA, 0xDF, 0xE0, 0xE8, 0xF9, 0xFE, 0xFF, 0x40, 0x61,
  };
  std::uint32_t state = 12345;
  const auto next = [&] {
    state = state * 1103515245u + 12345u;
    return state >> 16;
  };
  for (int n = 0; n < 3000; ++n) {
    std::string bytes;
    const unsigned length = 1 + next() % 10;
    for (unsigned k = 0; k < length; ++k) {
      bytes += static_cast<char>(kAlphabet[next() % sizeof kAlphabet]);
    }
    probe(name, bytes);
  }
}

}  // namespace

int main() {
  for (std::string_view name : kSingleByteNames) each_single_byte(name);
  for (std::string_view name : kMultiByteNames) {
    each_single_byte(name);
    each_pair(name, {}, 0x80, 0xFF, 0x00, 0xFF);
    crafted_multi_byte(name);
  }
  // EUC-JP's JIS X 0212 characters, a shift and two bytes, and every row
  // byte cut off after the shift.
  each_pair("EUC-JP", "\x8F", 0xA1, 0xFE, 0x00, 0xFF);
  each_pair("EUC-JP", "A\x8F", 0xA1, 0xFE, 0xA1, 0xA1, "\x41");
  for (std::string_view name : kEscapeNames) each_single_byte(name);
  each_single_byte("ISO-2022-JP", "\x1B(J");
  each_single_byte("ISO-2022-JP", "\x1B$B");
  each_pair("ISO-2022-JP", "\x1B$B", 0x21, 0x7E, 0x00, 0xFF);
  each_pair("ISO-2022-JP", "\x1B$@", 0x21, 0x7E, 0x21, 0x7E);
  each_single_byte("ISO-2022-KR", "\x1B$)C\x0E");
  each_pair("ISO-2022-KR", "\x1B$)C\x0E", 0x21, 0x7E, 0x00, 0xFF);
  each_pair("HZ-GB-2312", "~{", 0x21, 0x7E, 0x00, 0xFF);
  crafted_escapes();
  for (std::string_view name : kMultiByteNames) random_mixtures(name);
  for (std::string_view name : kEscapeNames) random_mixtures(name);
  long_inputs("SHIFT_JIS", "", "\x82\xA0", "\x82");
  long_inputs("CP932", "", "\x87\x40", "\xFC");
  long_inputs("EUC-JP", "", "\x8F\xB0\xA1", "\x8F\xB0");
  long_inputs("GB2312", "", "\xB0\xA1", "\xB0");
  long_inputs("EUC-KR", "", "\xB0\xA1", "\xB0");
  long_inputs("CP949", "", "\x81\x41", "\x81");
  long_inputs("Big5", "", "\xA4\x40", "\xA4");
  long_inputs("Johab", "", "\x88\x61", "\x88");
  long_inputs("ISO-2022-JP", "", "\x1B$B\x30\x21\x1B(J\\", "\x1B$B\x30");
  long_inputs("ISO-2022-KR", "\x1B$)C", "\x0E\x30\x21\x0F", "\x0E\x30");
  long_inputs("HZ-GB-2312", "", "~{\x30\x21~}", "~{\x30");
  return 0;
}
