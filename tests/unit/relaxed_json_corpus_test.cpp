// The reader on public JSON and JSON5 test suites, run as data. JSON that a
// conforming parser must accept is accepted here too; every file of either
// suite, malformed ones included, ends in a value or a decoder failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "failure.hpp"
#include "relaxed_json/decode.hpp"
#include "unicode.hpp"

namespace um {
namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = UM_CORPUS_DIR;
const fs::path kJsonSuite = kCorpus / "json-test-suite" / "test_parsing";
const fs::path kJson5Suite = kCorpus / "json5-tests";

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The text of a UTF-8 file, or false when the bytes are not well-formed UTF-8
// (from_utf8_escaped turns such bytes into lone surrogates) or the text starts
// with a byte-order mark, which the codec would remove before the reader.
bool utf8_text(const fs::path& path, std::u32string& text) {
  text = unicode::from_utf8_escaped(read_bytes(path));
  bool malformed =
      std::any_of(text.begin(), text.end(), [](char32_t c) { return c >= 0xD800 && c <= 0xDFFF; });
  return !malformed && (text.empty() || text[0] != 0xFEFF);
}

std::vector<fs::path> files(const fs::path& folder) {
  std::vector<fs::path> out;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) out.push_back(entry.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Decodes `text`; true when it gives a value. Any failure other than the
// decoder's own is a test failure.
bool accepted(const std::u32string& text, const fs::path& path) {
  try {
    relaxed_json::decode(text);
    return true;
  } catch (const Failure& f) {
    EXPECT_EQ(f.kind(), kind::kJsonDecode) << path;
    return false;
  }
}

TEST(RelaxedJsonCorpus, JsonTestSuiteMustAcceptFiles) {
  if (!fs::is_directory(kJsonSuite)) GTEST_SKIP() << "corpus folder absent: " << kJsonSuite;
  int excluded = 0;
  for (const fs::path& path : files(kJsonSuite)) {
    if (path.filename().string().rfind("y_", 0) != 0) continue;
    std::u32string text;
    if (!utf8_text(path, text)) {
      ++excluded;  // not UTF-8 or led by a byte-order mark
      continue;
    }
    EXPECT_TRUE(accepted(text, path)) << path;
  }
  std::cout << "JSONTestSuite: " << excluded
            << " y_ files excluded (not UTF-8, or led by a byte-order mark)\n";
}

TEST(RelaxedJsonCorpus, EveryFileEndsInValueOrDecoderFailure) {
  if (!fs::is_directory(kJsonSuite) || !fs::is_directory(kJson5Suite))
    GTEST_SKIP() << "corpus folder absent: " << kCorpus;
  for (const fs::path& folder : {kJsonSuite, kJson5Suite}) {
    for (const fs::path& path : files(folder)) {
      accepted(unicode::from_utf8_escaped(read_bytes(path)), path);
    }
  }
}

// Real descriptors: every UTF-8 one that strict JSON accepts (sources.tsv
// says which) is accepted here too, a leading byte-order mark removed as the
// codec would.
TEST(RelaxedJsonCorpus, StrictJsonDescriptors) {
  const fs::path sources = kCorpus / "sources.tsv";
  if (!fs::is_regular_file(sources)) GTEST_SKIP() << "corpus folder absent: " << kCorpus;
  std::ifstream in(sources);
  std::string line;
  std::getline(in, line);  // column names
  int checked = 0;
  while (std::getline(in, line)) {
    std::vector<std::string> cols;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
      cols.push_back(line.substr(start, tab - start));
    }
    cols.push_back(line.substr(start));
    if (cols.size() < 12 || cols[11] != "ok" || (cols[9] != "utf-8" && cols[9] != "utf-8-bom"))
      continue;
    fs::path path = kCorpus / cols[1];
    std::u32string text = unicode::from_utf8_escaped(read_bytes(path));
    if (!text.empty() && text[0] == 0xFEFF) text.erase(0, 1);
    EXPECT_TRUE(accepted(text, path)) << path;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

// JSON5 inputs that our rules refuse, each for a reason of the rules:
const std::set<std::string> kJson5Refused = {
    "misc/valid-whitespace.json5",   // a form feed is no white space between tokens
    "new-lines/escaped-crlf.json5",  // backslash-CR escapes the CR only; the raw LF is refused
    "todo/unicode-escaped-unquoted-key.json5",  // identifiers hold no escapes
};

TEST(RelaxedJsonCorpus, Json5Suite) {
  if (!fs::is_directory(kJson5Suite)) GTEST_SKIP() << "corpus folder absent: " << kJson5Suite;
  int total = 0, passed = 0;
  std::set<std::string> refused;
  for (const fs::path& path : files(kJson5Suite)) {
    std::string ext = path.extension().string();
    if (ext != ".json" && ext != ".json5") continue;
    std::u32string text = unicode::from_utf8_escaped(read_bytes(path));
    ++total;
    if (accepted(text, path)) {
      ++passed;
    } else {
      refused.insert(fs::relative(path, kJson5Suite).generic_string());
    }
  }
  std::cout << "json5-tests: " << passed << " of " << total << " .json/.json5 files accepted\n";
  for (const auto& r : refused) std::cout << "  refused: " << r << "\n";
  EXPECT_EQ(refused, kJson5Refused);
}

}  // namespace
}  // namespace um
