// Real plug-in descriptors from public projects, one per run: every strictly
// valid file in a known encoding must come through with its content intact,
// compared against an independent JSON parser; every other file must either
// succeed or end in the reader's own report.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "harness.hpp"

namespace {

namespace fs = std::filesystem;
using ordered = nlohmann::ordered_json;

const fs::path kCorpus = UM_CORPUS_DIR;

struct Row {
  std::string local_path, encoding, strict;
};

std::vector<Row> corpus_rows() {
  std::vector<Row> rows;
  std::ifstream in(kCorpus / "sources.tsv");
  std::string line;
  std::getline(in, line);  // the column names
  while (std::getline(in, line)) {
    std::vector<std::string> cols;
    std::stringstream s(line);
    for (std::string col; std::getline(s, col, '\t');) cols.push_back(col);
    if (cols.size() >= 12) rows.push_back({cols[1], cols[9], cols[11]});
  }
  return rows;
}

void append_utf8(std::string& out, unsigned c) {
  if (c < 0x80) out += char(c);
  else if (c < 0x800) { out += char(0xC0 | (c >> 6)); out += char(0x80 | (c & 0x3F)); }
  else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12)); out += char(0x80 | ((c >> 6) & 0x3F)); out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18)); out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F)); out += char(0x80 | (c & 0x3F));
  }
}

// UTF-16LE (after a mark of two bytes) to UTF-8, for the manifest and for
// UTF-16 descriptors.
std::string utf16le_to_utf8(const std::string& bytes, size_t start) {
  std::string out;
  for (size_t i = start; i + 1 < bytes.size(); i += 2) {
    unsigned u = (unsigned char)bytes[i] | ((unsigned char)bytes[i + 1] << 8);
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
      unsigned low = (unsigned char)bytes[i + 2] | ((unsigned char)bytes[i + 3] << 8);
      u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    append_utf8(out, u);
  }
  return out;
}

// The descriptor's text decoded by its mark, else taken as UTF-8.
std::string independent_text(const std::string& bytes) {
  if (bytes.rfind("\xFF\xFE", 0) == 0) return utf16le_to_utf8(bytes, 2);
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) return bytes.substr(3);
  return bytes;
}

TEST(Corpus, RealDescriptorsComeThroughIntact) {
  if (!fs::exists(kCorpus / "sources.tsv")) GTEST_SKIP() << "corpus not found at " << kCorpus;
  std::map<std::string, int> outcomes;
  for (const Row& row : corpus_rows()) {
    SCOPED_TRACE(row.local_path);
    const std::string bytes = e2e::read_bytes(kCorpus / row.local_path);
    e2e::TempDir dir;
    dir.write("X/Sub/" + fs::path(row.local_path).filename().string(), bytes);
    auto r = e2e::run_tool({.args = {"X"}, .input = "\n", .cwd = dir.path()});
    const bool known = row.strict == "ok" && (row.encoding == "utf-8" || row.encoding == "utf-8-bom" ||
                                              row.encoding == "utf-16le-bom");
    if (known) {
      ASSERT_EQ(r.status, 0) << r.err;
      const ordered manifest =
          ordered::parse(utf16le_to_utf8(e2e::read_bytes(dir.path() / "new.upluginmanifest"), 2));
      EXPECT_EQ(manifest["Contents"][0]["Descriptor"], ordered::parse(independent_text(bytes)));
      ++outcomes["strict: success"];
    } else if (r.status == 0) {
      ++outcomes["other: success"];
    } else {
      const std::string last = e2e::last_line(r.err);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(last.rfind("demjson3.JSONDecodeError: ", 0), 0u) << last;
      ++outcomes["other: " + last];
    }
  }
  for (const auto& [outcome, count] : outcomes) std::cout << count << " x " << outcome << "\n";
}

}  // namespace
