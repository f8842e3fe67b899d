// Strict decoding over the Windows code pages.
//
// Single-byte code pages become 256-entry tables: each byte is converted on
// its own with MultiByteToWideChar and MB_ERR_INVALID_CHARS, then the bytes
// that the published tables leave unassigned are struck out, since Windows
// hands several of them back as the C1 control of the same number ("best
// fit") instead of failing. Pages that Windows does not carry are written
// out in written_tables.hpp or derived from a page it does carry.
//
// The multi-byte encodings are decoded by a state machine of our own over
// tables of pairs, each pair converted alone once, so that the first bad
// byte is found exactly: a stray or unassigned sequence fails at its first
// byte, and a sequence cut off by the end of the input fails as incomplete
// from its first byte to the end. Which bytes open a sequence, and so which
// endings count as cut off, is the encoding's own structure and is written
// down per encoding below; the system converter only supplies characters.
//
// Where the Windows tables differ from the character sets as this tool
// reads them, the difference is corrected here (each one is listed at its
// encoding). One difference from the POSIX build is left standing: Windows
// code page 949 lacks KS X 1001:2002's circled hangul ieung u at A2E8, so
// CP949 refuses that pair at its first byte, where glibc's CP949 reports
// the failure at the byte after the pair (EUC-KR, ISO-2022-KR and Johab
// carry the character). tests/tools/codec_differences.txt records it.
#include "encoding/code_pages.hpp"

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "encoding/decode_failure.hpp"
#include "encoding/win32/written_tables.hpp"
#include "failure.hpp"

namespace um::encoding {
namespace {

constexpr std::string_view kNoConverterPrefix = "no converter for encoding: ";
constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kShiftOut = 0x0E;
constexpr unsigned char kShiftIn = 0x0F;

[[noreturn]] void no_converter(std::string_view charset) {
  throw Failure(kind::kLookup, std::string(kNoConverterPrefix) + std::string(charset));
}

/// A code page that this Windows does not carry fails like a name without a
/// converter, rather than decoding every byte as unassigned.
void require_code_page(UINT cp, std::string_view charset) {
  if (!IsValidCodePage(cp)) no_converter(charset);
}

bool in_range(unsigned c, unsigned low, unsigned high) { return c >= low && c <= high; }

bool is_private_use(char32_t c) { return in_range(c, 0xE000, 0xF8FF); }

/// `bytes` converted alone by code page `cp`, strictly: the one character it
/// gives, or kUnassigned when Windows refuses it or gives other than one.
char32_t convert_alone(UINT cp, std::string_view bytes) {
  wchar_t out[4];
  const int n = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, bytes.data(),
                                    static_cast<int>(bytes.size()), out, 4);
  if (n == 1 && !in_range(out[0], 0xD800, 0xDFFF)) return out[0];
  if (n == 2 && in_range(out[0], 0xD800, 0xDBFF) && in_range(out[1], 0xDC00, 0xDFFF)) {
    return 0x10000 + ((static_cast<char32_t>(out[0]) - 0xD800) << 10) + (out[1] - 0xDC00);
  }
  return kUnassigned;
}

char32_t convert_byte(UINT cp, unsigned b) {
  const char byte = static_cast<char>(b);
  return convert_alone(cp, std::string_view(&byte, 1));
}

char32_t convert_pair(UINT cp, unsigned lead, unsigned trail) {
  const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  return convert_alone(cp, std::string_view(pair, 2));
}

// ---------------------------------------------------------------------------
// Single-byte code pages

/// How a single-byte table is made: from a Windows code page, or from a
/// written table (code_page 0), with the bytes the published table leaves
/// unassigned.
struct SingleByteSource {
  std::string_view charset;
  UINT code_page;
  std::string_view unassigned;
};

constexpr SingleByteSource kSingleByteSources[] = {
    {"CP1250", 1250, "\x81\x83\x88\x90\x98"},
    {"CP1251", 1251, "\x98"},
    {"CP1252", 1252, "\x81\x8D\x8F\x90\x9D"},
    {"CP1253", 1253, "\x81\x88\x8A\x8C\x8D\x8E\x8F\x90\x98\x9A\x9C\x9D\x9E\x9F\xAA\xD2\xFF"},
    {"CP1254", 1254, "\x81\x8D\x8E\x8F\x90\x9D\x9E"},
    {"CP1255", 1255,
     "\x81\x8A\x8C\x8D\x8E\x8F\x90\x9A\x9C\x9D\x9E\x9F\xCA\xD9\xDA\xDB\xDC\xDD\xDE\xDF\xFB\xFC\xFF"},
    {"CP1256", 1256, ""},
    {"CP1257", 1257, "\x81\x83\x88\x8A\x8C\x90\x98\x9A\x9C\x9F\xA1\xA5"},
    {"CP1258", 1258, "\x81\x8A\x8D\x8E\x8F\x90\x9A\x9D\x9E"},
    {"KOI8-R", 20866, ""},
    {"ISO-8859-1", 28591, ""},
    {"ISO-8859-2", 28592, ""},
    {"ISO-8859-3", 28593, "\xA5\xAE\xBE\xC3\xD0\xE3\xF0"},
    {"ISO-8859-4", 28594, ""},
    {"ISO-8859-5", 28595, ""},
    {"ISO-8859-6", 28596,
     "\xA1\xA2\xA3\xA5\xA6\xA7\xA8\xA9\xAA\xAB\xAE\xAF\xB0\xB1\xB2\xB3\xB4\xB5\xB6\xB7\xB8\xB9\xBA"
     "\xBC\xBD\xBE\xC0\xDB\xDC\xDD\xDE\xDF\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xFF"},
    {"ISO-8859-7", 28597, "\xAE\xD2\xFF"},
    {"ISO-8859-8", 28598,
     "\xA1\xBF\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF\xD0\xD1\xD2\xD3\xD4"
     "\xD5\xD6\xD7\xD8\xD9\xDA\xDB\xDC\xDD\xDE\xFB\xFC\xFF"},
    {"ISO-8859-9", 28599, ""},
    {"ISO-8859-10", 0, ""},
    // ISO 8859-11 is TIS-620 plus NBSP at A0; Windows' Thai page 874 is the
    // same set with Microsoft's punctuation added at 80..9F, taken back out
    // below for both.
    {"ISO-8859-11", 874, "\xDB\xDC\xDD\xDE\xFC\xFD\xFE\xFF"},
    {"ISO-8859-13", 28603, ""},
    {"ISO-8859-15", 28605, ""},
    {"ISO-8859-16", 0, ""},
    {"MAC-CYRILLIC", 10007, ""},
    {"MAC-CENTRALEUROPE", 10029, ""},
    {"IBM852", 852, ""},
    {"IBM855", 855, ""},
    {"IBM866", 866, ""},
    {"TIS-620", 874, "\xA0\xDB\xDC\xDD\xDE\xFC\xFD\xFE\xFF"},
    {"VISCII", 0, ""},
};

const SingleByteSource& single_byte_source(std::string_view charset) {
  for (const SingleByteSource& source : kSingleByteSources) {
    if (source.charset == charset) return source;
  }
  no_converter(charset);
}

ByteTable written_table(std::string_view charset) {
  using namespace win32;
  ByteTable table;
  for (char32_t b = 0; b < 256; ++b) table[b] = b;
  if (charset == "ISO-8859-10") {
    for (std::size_t i = 0; i < kIso8859_10High.size(); ++i) table[0xA0 + i] = kIso8859_10High[i];
  } else if (charset == "ISO-8859-16") {
    for (std::size_t i = 0; i < kIso8859_16High.size(); ++i) table[0xA0 + i] = kIso8859_16High[i];
  } else {
    for (std::size_t i = 0; i < kVisciiHigh.size(); ++i) table[0x80 + i] = kVisciiHigh[i];
    for (const auto& [byte, c] : kVisciiLow) table[byte] = c;
  }
  return table;
}

/// Where the Windows pages differ from the published tables.
void correct(std::string_view charset, ByteTable& table) {
  if (charset == "TIS-620" || charset == "ISO-8859-11") {
    // Neither carries 874's additions; 80..9F are the C1 controls.
    for (char32_t b = 0x80; b <= 0x9F; ++b) table[b] = b;
  } else if (charset == "MAC-CYRILLIC") {
    // Mac OS Cyrillic as revised for Ukrainian (Mac OS 9): the letter ghe
    // with upturn at A2 and B6, and the euro sign at FF.
    table[0xA2] = 0x0490;
    table[0xB6] = 0x0491;
    table[0xFF] = 0x20AC;
  } else if (charset == "ISO-8859-7") {
    // ISO 8859-7:2003; Windows has the 1987 edition.
    table[0xA1] = 0x2018;
    table[0xA2] = 0x2019;
    table[0xA4] = 0x20AC;
    table[0xA5] = 0x20AF;
    table[0xAA] = 0x037A;
  } else if (charset == "ISO-8859-8") {
    // ISO 8859-8:1999: the macron at AF, and the left-to-right and
    // right-to-left marks at FD and FE.
    table[0xAF] = 0x00AF;
    table[0xFD] = 0x200E;
    table[0xFE] = 0x200F;
  }
}

}  // namespace

ByteTable build_byte_table(std::string_view charset) {
  const SingleByteSource& source = single_byte_source(charset);
  ByteTable table;
  if (source.code_page == 0) {
    table = written_table(charset);
  } else {
    require_code_page(source.code_page, charset);
    for (unsigned b = 0; b < 256; ++b) table[b] = convert_byte(source.code_page, b);
  }
  correct(charset, table);
  for (unsigned char b : source.unassigned) table[b] = kUnassigned;
  return table;
}

namespace {

// ---------------------------------------------------------------------------
// Multi-byte encodings

/// What a byte does where a character may begin.
enum class Role : std::uint8_t {
  kIllegal,  // never begins a character
  kSingle,   // a character by itself
  kLead,     // begins a pair
  kShift3,   // EUC-JP's 8F: begins a JIS X 0212 character of three bytes
};

struct Range {
  unsigned low;
  unsigned high;
};

/// A multi-byte encoding as tables: each byte's role, the characters of the
/// single bytes, and the characters of the pairs (and, for EUC-JP, of the
/// three-byte sequences by their last two bytes).
struct PairCodec {
  std::array<Role, 256> role{};
  std::array<char32_t, 256> single{};
  std::vector<char32_t> pairs = std::vector<char32_t>(65536, kUnassigned);
  std::vector<char32_t> triples;
  /// For kShift3: the second bytes after which a cut-off sequence is
  /// incomplete rather than illegal.
  Range shift3_rows{1, 0};

  char32_t& pair(unsigned lead, unsigned trail) { return pairs[lead << 8 | trail]; }
  char32_t pair(unsigned lead, unsigned trail) const { return pairs[lead << 8 | trail]; }

  void set_roles(std::initializer_list<Range> ranges, Role r) {
    for (const Range& range : ranges) {
      for (unsigned b = range.low; b <= range.high; ++b) role[b] = r;
    }
  }
  void ascii_singles() {
    for (unsigned b = 0; b < 0x80; ++b) {
      role[b] = Role::kSingle;
      single[b] = b;
    }
  }
  void converted_singles(UINT cp, Range range) {
    for (unsigned b = range.low; b <= range.high; ++b) {
      role[b] = Role::kSingle;
      single[b] = convert_byte(cp, b);
    }
  }
  void converted_pairs(UINT cp, std::initializer_list<Range> leads,
                       std::initializer_list<Range> trails) {
    for (const Range& leads_range : leads) {
      for (unsigned lead = leads_range.low; lead <= leads_range.high; ++lead) {
        for (const Range& trails_range : trails) {
          for (unsigned trail = trails_range.low; trail <= trails_range.high; ++trail) {
            pair(lead, trail) = convert_pair(cp, lead, trail);
          }
        }
      }
    }
  }
  void drop_private_use() {
    for (char32_t& c : pairs) {
      if (is_private_use(c)) c = kUnassigned;
    }
  }
};

struct PairFix {
  std::uint16_t code;
  char32_t c;
};

void apply(PairCodec& codec, std::initializer_list<PairFix> fixes) {
  for (const PairFix& fix : fixes) codec.pairs[fix.code] = fix.c;
}

// Shift_JIS is JIS X 0208 (rows 1..84) and the JIS X 0201 halfwidth kana,
// with JIS X 0201 Roman in the single bytes. Code page 932 is the same set
// with NEC's row 13 (lead 87), the IBM extensions (ED, EE, FA..FC) and the
// user-defined area (F0..F9), all left out here, and with Microsoft's
// choices for six characters of row 1, put back to the JIS mapping.
PairCodec build_shift_jis() {
  PairCodec codec;
  codec.ascii_singles();
  codec.single[0x5C] = 0x00A5;  // YEN SIGN
  codec.single[0x7E] = 0x203E;  // OVERLINE
  codec.converted_singles(932, {0xA1, 0xDF});
  codec.set_roles({{0x81, 0x9F}, {0xE0, 0xEA}}, Role::kLead);
  codec.converted_pairs(932, {{0x81, 0x84}, {0x88, 0x9F}, {0xE0, 0xEA}}, {{0x40, 0x7E}, {0x80, 0xFC}});
  apply(codec, {
                   {0x8160, 0x301C},  // WAVE DASH (932: FULLWIDTH TILDE)
                   {0x8161, 0x2016},  // DOUBLE VERTICAL LINE (932: PARALLEL TO)
                   {0x817C, 0x2212},  // MINUS SIGN (932: FULLWIDTH HYPHEN-MINUS)
                   {0x8191, 0x00A2},  // CENT SIGN (932: FULLWIDTH CENT SIGN)
                   {0x8192, 0x00A3},  // POUND SIGN (932: FULLWIDTH POUND SIGN)
                   {0x81CA, 0x00AC},  // NOT SIGN (932: FULLWIDTH NOT SIGN)
               });
  return codec;
}

PairCodec build_cp932() {
  PairCodec codec;
  codec.ascii_singles();
  codec.converted_singles(932, {0xA1, 0xDF});
  codec.set_roles({{0x81, 0x9F}, {0xE0, 0xFC}}, Role::kLead);
  codec.converted_pairs(932, {{0x81, 0x9F}, {0xE0, 0xFC}}, {{0x40, 0x7E}, {0x80, 0xFC}});
  return codec;
}

// EUC-JP: JIS X 0208 in A1..FE pairs, halfwidth kana after 8E, JIS X 0212
// after 8F. Code page 20932 holds JIS X 0212 at the pairs with a trail byte
// 21..7E, so 8F x y is its pair (x, y - 80). Its user-defined rows F5..FE
// (of both sets) are left out; and JIS X 0212's 0x2237 is the fullwidth tilde here, where
// 20932 gives the ASCII tilde.
PairCodec build_euc_jp() {
  PairCodec codec;
  codec.ascii_singles();
  codec.set_roles({{0x8E, 0x8E}, {0xA1, 0xFE}}, Role::kLead);
  codec.set_roles({{0x8F, 0x8F}}, Role::kShift3);
  codec.converted_pairs(20932, {{0x8E, 0x8E}}, {{0xA1, 0xDF}});
  codec.converted_pairs(20932, {{0xA1, 0xF4}}, {{0xA1, 0xFE}});
  codec.triples.assign(65536, kUnassigned);
  for (unsigned row = 0xA1; row <= 0xF4; ++row) {
    for (unsigned cell = 0xA1; cell <= 0xFE; ++cell) {
      codec.triples[row << 8 | cell] = convert_pair(20932, row, cell - 0x80);
    }
  }
  codec.triples[0xA2B7] = 0xFF5E;  // FULLWIDTH TILDE
  codec.shift3_rows = {0xA2, 0xED};
  return codec;
}

// GB2312 in its EUC form, over code page 936 (GBK) restricted to GB2312's
// rows and cells: GBK's user-defined cells (mapped to private use) and the
// cells GBK added inside GB2312's rows are left out, and two characters of
// row 1 take GB2312's own mapping.
PairCodec build_gb2312() {
  PairCodec codec;
  codec.ascii_singles();
  codec.set_roles({{0x8E, 0x8F}, {0xA1, 0xFE}}, Role::kLead);
  codec.converted_pairs(936, {{0xA1, 0xF7}}, {{0xA1, 0xFE}});
  codec.drop_private_use();
  const auto drop = [&](unsigned lead, unsigned first, unsigned last) {
    for (unsigned trail = first; trail <= last; ++trail) codec.pair(lead, trail) = kUnassigned;
  };
  drop(0xA2, 0xA1, 0xAA);  // small Roman numerals
  drop(0xA6, 0xE0, 0xF5);  // vertical presentation forms
  drop(0xA8, 0xBB, 0xC0);  // further pinyin letters
  apply(codec, {
                   {0xA1A4, 0x30FB},  // KATAKANA MIDDLE DOT (936: MIDDLE DOT)
                   {0xA1AA, 0x2015},  // HORIZONTAL BAR (936: EM DASH)
               });
  return codec;
}

// KS X 1001 in its EUC form, over code page 949 restricted to the A1..FE
// pairs, without its user-defined rows (private use); 949 lacks the postal
// mark that KS X 1001:2002 added at A2E8.
PairCodec build_euc_kr() {
  PairCodec codec;
  codec.ascii_singles();
  codec.set_roles({{0xA1, 0xFF}}, Role::kLead);
  codec.converted_pairs(949, {{0xA1, 0xFE}}, {{0xA1, 0xFE}});
  codec.drop_private_use();
  apply(codec, {{0xA2E8, 0x327E}});  // CIRCLED HANGUL IEUNG U
  return codec;
}

PairCodec build_cp949() {
  PairCodec codec;
  codec.ascii_singles();
  codec.set_roles({{0x81, 0xC8}, {0xCA, 0xFD}}, Role::kLead);
  codec.converted_pairs(949, {{0x81, 0xC8}, {0xCA, 0xFD}}, {{0x41, 0x5A}, {0x61, 0x7A}, {0x81, 0xFE}});
  codec.drop_private_use();
  return codec;
}

PairCodec build_big5() {
  PairCodec codec;
  codec.ascii_singles();
  codec.set_roles({{0xA1, 0xF9}}, Role::kLead);
  codec.converted_pairs(950, {{0xA1, 0xF9}}, {{0x40, 0x7E}, {0xA1, 0xFE}});
  return codec;
}

// Johab's codes for a letter standing alone are, as in KS X 1001, the
// Hangul compatibility letters; code page 1361 gives conjoining letters
// instead. A final consonant that is also an initial has its letter at the
// initial's code only. Byte 5C is the won sign (KS X 1003).
constexpr std::pair<char16_t, char16_t> kJohabLetters[] = {
    {0x1100, 0x3131}, {0x1101, 0x3132}, {0x1102, 0x3134}, {0x1103, 0x3137}, {0x1104, 0x3138},
    {0x1105, 0x3139}, {0x1106, 0x3141}, {0x1107, 0x3142}, {0x1108, 0x3143}, {0x1109, 0x3145},
    {0x110A, 0x3146}, {0x110B, 0x3147}, {0x110C, 0x3148}, {0x110D, 0x3149}, {0x110E, 0x314A},
    {0x110F, 0x314B}, {0x1110, 0x314C}, {0x1111, 0x314D}, {0x1112, 0x314E}, {0x1161, 0x314F},
    {0x1162, 0x3150}, {0x1163, 0x3151}, {0x1164, 0x3152}, {0x1165, 0x3153}, {0x1166, 0x3154},
    {0x1167, 0x3155}, {0x1168, 0x3156}, {0x1169, 0x3157}, {0x116A, 0x3158}, {0x116B, 0x3159},
    {0x116C, 0x315A}, {0x116D, 0x315B}, {0x116E, 0x315C}, {0x116F, 0x315D}, {0x1170, 0x315E},
    {0x1171, 0x315F}, {0x1172, 0x3160}, {0x1173, 0x3161}, {0x1174, 0x3162}, {0x1175, 0x3163},
    {0x11AA, 0x3133}, {0x11AC, 0x3135}, {0x11AD, 0x3136}, {0x11B0, 0x313A}, {0x11B1, 0x313B},
    {0x11B2, 0x313C}, {0x11B3, 0x313D}, {0x11B4, 0x313E}, {0x11B5, 0x313F}, {0x11B6, 0x3140},
    {0x11B9, 0x3144},
    // the old letters of KS X 1001 row 4 (Johab DAD4..DAFE)
    {0x115F, 0x3164}, {0x1114, 0x3165}, {0x1115, 0x3166}, {0x11C7, 0x3167}, {0x11C8, 0x3168},
    {0x11CC, 0x3169}, {0x11CE, 0x316A}, {0x11D3, 0x316B}, {0x11D7, 0x316C}, {0x11D9, 0x316D},
    {0x111C, 0x316E}, {0x11DD, 0x316F}, {0x11DF, 0x3170}, {0x111D, 0x3171}, {0x111E, 0x3172},
    {0x1120, 0x3173}, {0x1122, 0x3174}, {0x1123, 0x3175}, {0x1127, 0x3176}, {0x1128, 0x3177},
    {0x112B, 0x3178}, {0x112C, 0x3179}, {0x112D, 0x317A}, {0x112E, 0x317B}, {0x112F, 0x317C},
    {0x1132, 0x317D}, {0x1136, 0x317E}, {0x1140, 0x317F}, {0x1147, 0x3180}, {0x114C, 0x3181},
    {0x1145, 0x3182}, {0x1146, 0x3183}, {0x1157, 0x3184}, {0x1158, 0x3185}, {0x1159, 0x3186},
    {0x1184, 0x3187}, {0x1185, 0x3188}, {0x1188, 0x3189}, {0x1191, 0x318A}, {0x1192, 0x318B},
    {0x1194, 0x318C}, {0x119E, 0x318D}, {0x11A1, 0x318E},
};

PairCodec build_johab() {
  PairCodec codec;
  codec.ascii_singles();
  codec.single[0x5C] = 0x20A9;  // WON SIGN
  codec.set_roles({{0x84, 0xD3}, {0xD9, 0xDE}, {0xE0, 0xF9}}, Role::kLead);
  codec.converted_pairs(1361, {{0x84, 0xD3}, {0xD9, 0xDE}, {0xE0, 0xF9}}, {{0x21, 0x7E}, {0x80, 0xFE}});
  codec.drop_private_use();
  for (char32_t& c : codec.pairs) {
    if (!in_range(c, 0x1100, 0x11FF)) continue;
    char32_t letter = kUnassigned;
    for (const auto& [conjoining, compatibility] : kJohabLetters) {
      if (conjoining == c) letter = compatibility;
    }
    c = letter;
  }
  apply(codec, {{0xD9E8, 0x327E}});  // CIRCLED HANGUL IEUNG U, as at EUC-KR A2E8
  return codec;
}

/// The Windows code page each multi-byte table is read from.
UINT source_code_page(std::string_view charset) {
  if (charset == "SHIFT_JIS" || charset == "CP932") return 932;
  if (charset == "EUC-JP") return 20932;
  if (charset == "EUC-CN") return 936;
  if (charset == "EUC-KR" || charset == "CP949") return 949;
  if (charset == "BIG5") return 950;
  if (charset == "JOHAB") return 1361;
  no_converter(charset);
}

PairCodec build_pair_codec(std::string_view charset) {
  require_code_page(source_code_page(charset), charset);
  if (charset == "SHIFT_JIS") return build_shift_jis();
  if (charset == "CP932") return build_cp932();
  if (charset == "EUC-JP") return build_euc_jp();
  if (charset == "EUC-CN") return build_gb2312();
  if (charset == "EUC-KR") return build_euc_kr();
  if (charset == "CP949") return build_cp949();
  if (charset == "BIG5") return build_big5();
  if (charset == "JOHAB") return build_johab();
  no_converter(charset);
}

std::mutex table_mutex;

/// The tables of `charset`, built on first use and kept. The ISO-2022
/// encodings and HZ use those of the EUC form of their double-byte set.
const PairCodec& pair_codec(std::string_view charset) {
  static std::map<std::string, std::unique_ptr<PairCodec>, std::less<>> codecs;
  const std::lock_guard<std::mutex> lock(table_mutex);
  auto it = codecs.find(charset);
  if (it == codecs.end()) {
    auto codec = std::make_unique<PairCodec>(build_pair_codec(charset));
    it = codecs.emplace(std::string(charset), std::move(codec)).first;
  }
  return *it->second;
}

/// Decoding state shared by the state machines: the input, the text so
/// far, and the two ways of failing.
class Decoder {
 public:
  Decoder(const Codec& codec, std::string_view bytes) : codec_(codec), bytes_(bytes) {
    text_.reserve(bytes.size());
  }
  std::size_t size() const { return bytes_.size(); }
  unsigned at(std::size_t i) const { return static_cast<unsigned char>(bytes_[i]); }
  std::string_view rest(std::size_t i) const { return bytes_.substr(i); }
  void push(char32_t c) { text_.push_back(c); }
  std::u32string take() { return std::move(text_); }

  [[noreturn]] void illegal(std::size_t i) const {
    throw decode_failure(codec_.label, bytes_, i, i + 1, reason::kIllegalMultibyte);
  }
  [[noreturn]] void incomplete(std::size_t i) const {
    throw decode_failure(codec_.label, bytes_, i, bytes_.size(), reason::kIncompleteMultibyte);
  }

 private:
  const Codec& codec_;
  std::string_view bytes_;
  std::u32string text_;
};

std::u32string decode_pairs(const Codec& codec, const PairCodec& tables, std::string_view bytes) {
  Decoder d(codec, bytes);
  const std::size_t n = d.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned b = d.at(i);
    switch (tables.role[b]) {
      case Role::kSingle:
        d.push(tables.single[b]);
        i += 1;
        break;
      case Role::kLead: {
        if (i + 1 == n) d.incomplete(i);
        const char32_t c = tables.pair(b, d.at(i + 1));
        if (c == kUnassigned) d.illegal(i);
        d.push(c);
        i += 2;
        break;
      }
      case Role::kShift3: {
        if (i + 1 == n) d.incomplete(i);
        const unsigned row = d.at(i + 1);
        if (i + 2 == n) {
          if (in_range(row, tables.shift3_rows.low, tables.shift3_rows.high)) d.incomplete(i);
          d.illegal(i);
        }
        const char32_t c = tables.triples[row << 8 | d.at(i + 2)];
        if (c == kUnassigned) d.illegal(i);
        d.push(c);
        i += 3;
        break;
      }
      case Role::kIllegal:
        d.illegal(i);
    }
  }
  return d.take();
}

/// The character of a 7-bit pair (each byte 21..7E) of the EUC tables, or
/// kUnassigned.
char32_t seven_bit_pair(const PairCodec& tables, unsigned first, unsigned second) {
  if (!in_range(first, 0x21, 0x7E) || !in_range(second, 0x21, 0x7E)) return kUnassigned;
  return tables.pair(first | 0x80, second | 0x80);
}

// ISO-2022-JP: ESC ( B selects ASCII, ESC ( J JIS X 0201 Roman (5C the yen
// sign, 7E the overline), ESC $ @ and ESC $ B JIS X 0208 (both read with
// the one JIS X 0208 table), from where they stand to the next escape. In
// JIS X 0208 every byte 21..7E opens a pair; the controls, space and DEL
// stay single. Any other escape, the shifts SO and SI and every byte above
// 7F fail.
std::u32string decode_iso2022_jp(const Codec& codec, std::string_view bytes) {
  const PairCodec& tables = pair_codec("EUC-JP");
  enum class Set { kAscii, kRoman, kJis0208 } set = Set::kAscii;
  Decoder d(codec, bytes);
  const std::size_t n = d.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned b = d.at(i);
    if (b == kEsc) {
      const std::string_view escape = d.rest(i + 1).substr(0, 2);
      if (escape == "(B") {
        set = Set::kAscii;
      } else if (escape == "(J") {
        set = Set::kRoman;
      } else if (escape == "$@" || escape == "$B") {
        set = Set::kJis0208;
      } else {
        d.illegal(i);
      }
      i += 3;
      continue;
    }
    if (b == kShiftOut || b == kShiftIn || b >= 0x80) d.illegal(i);
    if (set == Set::kJis0208 && in_range(b, 0x21, 0x7E)) {
      if (i + 1 == n) d.incomplete(i);
      const char32_t c = seven_bit_pair(tables, b, d.at(i + 1));
      if (c == kUnassigned) d.illegal(i);
      d.push(c);
      i += 2;
      continue;
    }
    if (set == Set::kRoman && b == 0x5C) {
      d.push(0x00A5);
    } else if (set == Set::kRoman && b == 0x7E) {
      d.push(0x203E);
    } else {
      d.push(b);
    }
    i += 1;
  }
  return d.take();
}

// ISO-2022-KR: the designation ESC $ ) C (wherever it stands; it changes no
// shift), then SO shifts to KS X 1001 and SI back to ASCII. Shifted, every
// byte below 80 other than ESC, SO and SI opens a pair. Any other escape
// and every byte above 7F fail.
std::u32string decode_iso2022_kr(const Codec& codec, std::string_view bytes) {
  const PairCodec& tables = pair_codec("EUC-KR");
  bool shifted = false;
  Decoder d(codec, bytes);
  const std::size_t n = d.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned b = d.at(i);
    if (b == kEsc) {
      if (!d.rest(i + 1).starts_with("$)C")) d.illegal(i);
      i += 4;
      continue;
    }
    if (b == kShiftOut || b == kShiftIn) {
      shifted = b == kShiftOut;
      i += 1;
      continue;
    }
    if (b >= 0x80) d.illegal(i);
    if (!shifted) {
      d.push(b);
      i += 1;
      continue;
    }
    if (i + 1 == n) d.incomplete(i);
    const char32_t c = seven_bit_pair(tables, b, d.at(i + 1));
    if (c == kUnassigned) d.illegal(i);
    d.push(c);
    i += 2;
  }
  return d.take();
}

}  // namespace

std::u32string decode_multi_byte(const Codec& codec, std::string_view bytes) {
  if (codec.charset == "ISO-2022-JP") return decode_iso2022_jp(codec, bytes);
  if (codec.charset == "ISO-2022-KR") return decode_iso2022_kr(codec, bytes);
  return decode_pairs(codec, pair_codec(codec.charset), bytes);
}

char32_t gb2312_char(unsigned char row, unsigned char cell) {
  // Looked up once: HZ asks for every pair it reads.
  static const PairCodec& gb2312 = pair_codec("EUC-CN");
  return seven_bit_pair(gb2312, row, cell);
}

}  // namespace um::encoding
