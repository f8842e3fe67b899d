// The detector on realistic descriptors: each script in the encodings the
// detector names for it, UTF-16 and UTF-32 without a mark in both byte
// orders, and the inputs that must not pass for them.
#include <gtest/gtest.h>

#include <random>

#include "encoding/decode_text.hpp"
#include "encoding/detect_rules.hpp"
#include "encoding_test_support.hpp"

namespace um::encoding {
namespace {

using testing::encode_as;
using testing::hex;
using testing::outcome;

// The script samples are kept as UTF-8 and converted by encode_as when a test runs. Each character
// has to exist in every encoding that kSamples pairs with the text: a long dash added here would
// have no byte in ISO-8859-5 or IBM866, and those rows would break.
const std::string kRussian =
    "{\"FriendlyName\": \"Привет мир\", \"Description\": \"Это тестовый плагин для "
    "проверки\", \"Category\": \"Другое\"}";
const std::string kChinese =
    "{\"FriendlyName\": \"中文插件\", \"Description\": \"这是一个用于测试的插件，我们的国家很大。\", "
    "\"Category\": \"其他\"}";
const std::string kKorean =
    "{\"FriendlyName\": \"한국어 플러그인\", \"Description\": \"이것은 테스트를 위한 "
    "플러그인입니다. 우리나라 만세.\", \"Category\": \"기타\"}";
const std::string kJapanese =
    "{\"FriendlyName\": \"日本語のプラグイン\", \"Description\": "
    "\"これはテストのためのプラグインです。よろしくお願いします。\", \"Category\": \"その他\"}";
const std::string kGreek =
    "{\"FriendlyName\": \"Καλημέρα κόσμε\", \"Description\": \"Αυτό είναι ένα τεστ για την "
    "ελληνική γλώσσα.\"}";
const std::string kHebrew =
    "{\"FriendlyName\": \"שלום עולם\", \"Description\": \"זהו תוסף לבדיקה של השפה העברית "
    "בתוכנה.\"}";
const std::string kThai =
    "{\"FriendlyName\": \"สวัสดีชาวโลก\", \"Description\": \"นี่คือปลั๊กอินสำหรับการทดสอบภาษาไทย\"}";
const std::string kLatin =
    "{\"FriendlyName\": \"Café résumé\", \"Description\": \"Ein schöner Test für Größe, "
    "très élégant.\"}";
// 66 bytes long. The ZeroPattern tests index into it by fixed offsets: position 77 of two copies
// needs at least 39 bytes in one copy, and substr(20) throws if fewer than 20 are left.
const std::string kAscii =
    "{\n\t\"FileVersion\": 3,\n\t\"FriendlyName\": \"Sample\",\n\t\"Modules\": [ ]\n}\n";
// No JSON around the text, so UTF-16 has few zero bytes to show: 46 Cyrillic letters with 0x04 as
// their high byte, against 11 spaces and punctuation marks with 0x00. That is 11 zeros in 114
// bytes.
const std::string kRussianProse = "Съешь же ещё этих мягких французских булок, да выпей чаю.";

// iconv_encoding is the name the bytes are made with, name the one detect must report; the two
// often differ for the same bytes. The text is held by address, so rows share one string, which
// has to outlive the table.
struct Sample {
  const char* label;
  const std::string* text;  // UTF-8
  const char* iconv_encoding;
  std::optional<std::string> name;
};

// Test names show the case's label, not its bytes.
void PrintTo(const Sample& c, std::ostream* os) { *os << c.label; }

class DetectScripts : public ::testing::TestWithParam<Sample> {};

// Checks the name and the text separately: a right name with a faulty codec fails the second
// comparison, and a wrong name that happens to decode these bytes alike still fails the first.
TEST_P(DetectScripts, NamesTheEncodingAndTheTextComesBack) {
  const Sample& s = GetParam();
  const std::string bytes = encode_as(*s.text, s.iconv_encoding);
  EXPECT_EQ(detect(bytes), s.name);
  EXPECT_EQ(outcome(detect(bytes), bytes), *s.text);
}

// The expected name may be that of a wider encoding: EUC-KR bytes are reported as CP949, which
// contains EUC-KR, so the text still comes back unchanged.
const Sample kSamples[] = {
    // No mark, zero bytes: every script in both byte orders.
    {"ascii_utf16le", &kAscii, "UTF-16LE", "utf-16le"},
    {"ascii_utf16be", &kAscii, "UTF-16BE", "utf-16be"},
    {"russian_utf16le", &kRussian, "UTF-16LE", "utf-16le"},
    {"russian_utf16be", &kRussian, "UTF-16BE", "utf-16be"},
    {"russian_prose_utf16le", &kRussianProse, "UTF-16LE", "utf-16le"},
    {"russian_prose_utf16be", &kRussianProse, "UTF-16BE", "utf-16be"},
    {"chinese_utf16le", &kChinese, "UTF-16LE", "utf-16le"},
    {"chinese_utf16be", &kChinese, "UTF-16BE", "utf-16be"},
    {"japanese_utf16le", &kJapanese, "UTF-16LE", "utf-16le"},
    {"japanese_utf16be", &kJapanese, "UTF-16BE", "utf-16be"},
    {"ascii_utf32le", &kAscii, "UTF-32LE", "utf-32le"},
    {"ascii_utf32be", &kAscii, "UTF-32BE", "utf-32be"},
    {"russian_utf32le", &kRussian, "UTF-32LE", "utf-32le"},
    {"russian_utf32be", &kRussian, "UTF-32BE", "utf-32be"},
    {"chinese_utf32le", &kChinese, "UTF-32LE", "utf-32le"},
    {"chinese_utf32be", &kChinese, "UTF-32BE", "utf-32be"},
    // UTF-8 without a mark, whatever the script.
    {"russian_utf8", &kRussian, "UTF-8", "utf-8"},
    {"chinese_utf8", &kChinese, "UTF-8", "utf-8"},
    {"latin_utf8", &kLatin, "UTF-8", "utf-8"},
    {"ascii", &kAscii, "UTF-8", "ascii"},
    // Multi-byte and single-byte encodings: uchardet's verdict, renamed.
    {"russian_cp1251", &kRussian, "CP1251", "Windows-1251"},
    {"russian_koi8r", &kRussian, "KOI8-R", "KOI8-R"},
    {"russian_iso8859_5", &kRussian, "ISO-8859-5", "ISO-8859-5"},
    {"russian_cp866", &kRussian, "IBM866", "IBM866"},
    {"chinese_gb2312", &kChinese, "EUC-CN", "GB2312"},
    {"korean_euc_kr", &kKorean, "EUC-KR", "CP949"},
    {"japanese_shift_jis", &kJapanese, "SHIFT_JIS", "SHIFT_JIS"},
    {"japanese_euc_jp", &kJapanese, "EUC-JP", "EUC-JP"},
    {"japanese_iso2022", &kJapanese, "ISO-2022-JP", "ISO-2022-JP"},
    {"korean_iso2022", &kKorean, "ISO-2022-KR", "ISO-2022-KR"},
    {"greek_iso8859_7", &kGreek, "ISO-8859-7", "ISO-8859-7"},
    {"hebrew_cp1255", &kHebrew, "CP1255", "Windows-1255"},
    {"thai_tis620", &kThai, "TIS-620", "TIS-620"},
};

// The label becomes part of the test's name, so it must be unique in the table and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Scripts, DetectScripts, ::testing::ValuesIn(kSamples),
                         [](const auto& info) { return std::string(info.param.label); });

// The standard fixes the output of mt19937 for a given seed, so a seed gives the same bytes on
// every platform. Taking the low eight bits directly keeps it that way; a standard distribution
// may differ between libraries.
std::string random_bytes(std::size_t n, unsigned seed) {
  std::mt19937 engine(seed);
  std::string bytes(n, '\0');
  for (char& b : bytes) b = static_cast<char>(engine() & 0xFF);
  return bytes;
}

// Asks zero_pattern_name alone, so an empty result means only that this rule stands aside; detect
// may still name the bytes by other means.
TEST(ZeroPattern, TakesNothingElseForUtf16OrUtf32) {
  const std::string ascii_with_nuls = std::string("{\"Name\": \"a\0b\0\", \"V\": 1}", 24);
  std::string sparse_nuls = kAscii + kAscii;
  // All three offsets are odd, where UTF-16LE keeps its high bytes, so the position of the zeros
  // alone would fit UTF-16LE and only their small number speaks against it.
  sparse_nuls[11] = sparse_nuls[41] = sparse_nuls[77] = '\0';
  std::string small_numbers;  // 16-bit binary data of small values
  // Each step adds a value from 0 to 6 and a zero byte, giving 400 bytes with every odd one zero.
  // That is the layout of UTF-16LE, but the units would be nothing but control characters.
  for (int i = 0; i < 200; ++i) small_numbers += std::string{static_cast<char>(i % 7), '\0'};
  std::string zero_heavy_junk = random_bytes(4000, 7);
  // A step of three puts zeros on even and odd offsets alike, and on all four positions of a
  // four-byte unit, so they are plentiful but favour no byte order.
  for (std::size_t i = 0; i < zero_heavy_junk.size(); i += 3) zero_heavy_junk[i] = '\0';
  const std::string cases[] = {
      ascii_with_nuls,
      sparse_nuls,
      kAscii + std::string(64, '\0'),  // NUL padding after the text
      small_numbers,
      random_bytes(4000, 1),
      zero_heavy_junk,
      encode_as(kRussian, "CP1251") + std::string(2, '\0'),
      std::string(16, '\0'),
  };
  for (const std::string& bytes : cases) {
    // PrintToString escapes the unprintable bytes, which tells the unlabelled cases apart in a
    // failure message.
    EXPECT_EQ(zero_pattern_name(bytes), std::nullopt) << ::testing::PrintToString(bytes);
  }
}

// One NUL goes in at offset 20 and one at the end, 68 bytes in all. ASCII gives one code point per
// byte, so equal sizes show that neither NUL was dropped or ended the text early.
TEST(ZeroPattern, AsciiWithNulBytesStaysAscii) {
  const std::string bytes = kAscii.substr(0, 20) + '\0' + kAscii.substr(20) + '\0';
  EXPECT_EQ(detect(bytes), "ascii");
  EXPECT_EQ(decode_descriptor_text(bytes).size(), bytes.size());
}

// The four added bytes are the units D83D and 0041: a high surrogate followed by "A" instead of a
// low one. That single bad pair must outweigh 66 good units.
TEST(ZeroPattern, UnpairedSurrogateIsNotUtf16) {
  // Mostly-ASCII UTF-16LE with a lone high surrogate: not named UTF-16.
  const std::string bytes = encode_as(kAscii, "UTF-16LE") + hex("3D D8 41 00");
  EXPECT_EQ(zero_pattern_name(bytes), std::nullopt);
}

// The final "e" of the second text is written \x65 because a plain "e" would be read as a further
// digit of the \x9F escape.
TEST(Detect, WellFormedUtf8IsNeverACodePage) {
  // Short UTF-8 that uchardet alone calls a Central European code page.
  for (const char* text : {"caf\xC3\xA9", "{\"Name\": \"Gr\xC3\xB6\xC3\x9F\x65\"}", "\xE2\x82\xAC"}) {
    EXPECT_EQ(detect(text), "utf-8") << text;
  }
  // One malformed sequence and the verdict is uchardet's again.
  EXPECT_NE(detect("caf\xC3\xA9 caf\xE9"), "utf-8");
}

TEST(Detect, LatinWithC1BytesIsWindows1252) {
  const std::string text =
      "{\"Description\": \"Le caf\u00e9 co\u00fbte 5 \u20ac \u2013 c\u2019est tr\u00e8s cher, "
      "n\u2019est-ce pas? \u00ab Oui \u00bb r\u00e9pond l\u2019\u00e9l\u00e8ve.\"}";
  // In CP1252 the euro sign, the dash and the apostrophes become 0x80, 0x96 and 0x92, which are
  // control codes in ISO-8859-1. These bytes are what separates the two encodings.
  const std::string bytes = encode_as(text, "CP1252");
  // Stops here on a wrong name, since comparing the text would then only repeat the failure.
  ASSERT_EQ(detect(bytes), "Windows-1252");
  EXPECT_EQ(outcome(detect(bytes), bytes), text);
}

// Lengths run from 100 to 2000 bytes, each with its own seed. Decoding may succeed or throw a
// Failure; an exception of another type leaves the loop and fails the test.
TEST(Detect, JunkNeverCrashes) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    const std::string bytes = random_bytes(100 * seed, seed);
    try {
      decode_descriptor_text(bytes);
    } catch (const Failure& failure) {
      // A lookup failure means no encoding or no codec was found, a decode failure that the chosen
      // codec rejected the bytes.
      EXPECT_TRUE(failure.kind() == kind::kLookup || failure.kind() == kind::kUnicodeDecode);
    }
  }
}

// Names are compared exactly, case included. A name can pass through here and still have no codec,
// as EUC-TW does, and an empty report means no encoding at all.
TEST(Detect, DetectorNamesInTheTablesSpelling) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"ASCII", "ascii"},        {"UTF-8", "utf-8"},         {"UHC", "CP949"},
      {"GB18030", "GB2312"},     {"BIG5", "Big5"},           {"MAC-CYRILLIC", "MacCyrillic"},
      {"WINDOWS-1251", "Windows-1251"}, {"WINDOWS-1252", "Windows-1252"},
      {"WINDOWS-1253", "Windows-1253"}, {"WINDOWS-1255", "Windows-1255"},
      {"ISO-8859-8-I", "ISO-8859-8"},   {"EUC-TW", "EUC-TW"},
      {"ISO-8859-2", "ISO-8859-2"},     {"", std::nullopt},
  };
  for (const auto& [reported, table] : cases) EXPECT_EQ(table_name_for(reported), table) << reported;
}

}  // namespace
}  // namespace um::encoding
