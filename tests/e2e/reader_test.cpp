// Whole runs over descriptor files: empty files, links, odd top-level values,
// a malformed descriptor in the middle, a very large file, and the complete
// road from a loosely written descriptor to the exact manifest bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "harness.hpp"

namespace {

namespace fs = std::filesystem;
using e2e::run_tool;

constexpr const char* kPrompt = "Export complete! Press enter to exit. ";
// Includes its line break, so it can be appended straight after a path line that ends in one.
constexpr const char* kWarning = "Uplugin file is empty? May not have extracted properly.\n";

// The names of a folder in the order the tool's file system lists them.
// Here that is the order of readdir; Wine, like NTFS, lists a folder's names
// sorted without regard to case (the names used here are ASCII).
std::vector<std::string> listing_order(const fs::path& folder) {
  std::vector<std::string> names;
  // Call this once the folder has all its names, as adding one later may change the order.
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  if (e2e::windows_tool()) {
    // Takes its argument by value, so names are compared in upper case but returned as they are
    // spelled on disk.
    const auto upper = [](std::string name) {
      // Going through unsigned char matters because std::toupper is undefined for negative values
      // other than EOF.
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return name;
    };
    std::sort(names.begin(), names.end(),
              [&](const std::string& a, const std::string& b) { return upper(a) < upper(b); });
  }
  return names;
}

// Builds the expected text from pairs of path and descriptor. Neither is escaped or indented here:
// a descriptor of several lines must come with its inner lines at 8 spaces and its closing bracket
// at 6, as it sits in the file.
std::string manifest_of(const std::vector<std::pair<std::string, std::string>>& entries) {
  // An empty list stays on one line; the general path below would put a break between the
  // brackets.
  if (entries.empty()) return "{\n  \"Contents\": []\n}";
  std::string text = "{\n  \"Contents\": [";
  for (size_t i = 0; i < entries.size(); ++i) {
    // The comma goes in front of each entry but the first, so none trails after the last.
    text += i ? ",\n    {\n" : "\n    {\n";
    text += "      \"File\": \"" + entries[i].first + "\",\n";
    text += "      \"Descriptor\": " + entries[i].second + "\n    }";
  }
  return text + "\n  ]\n}";
}

// Two files are needed to show that each warning follows its own path line, rather than all the
// warnings coming after all the paths.
TEST(Reader, EmptyFilesWarnAfterTheirOwnPathLineAndRecordEmptyObjects) {
  e2e::TempDir dir;
  dir.write("X/One.uplugin", "");
  dir.write("X/Two.uplugin", "");
  auto r = run_tool({.args = {"X"}, .input = "\n", .cwd = dir.path()});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string expected_out;
  std::vector<std::pair<std::string, std::string>> entries;
  for (const auto& name : listing_order(dir.path() / "X")) {
    expected_out += "../../../" + name + "\n" + kWarning;
    entries.push_back({"../../../" + name, "{}"});
  }
  EXPECT_EQ(r.out, expected_out + "Json file written to new.upluginmanifest\n" + kPrompt);
  EXPECT_EQ(e2e::read_bytes(dir.path() / "new.upluginmanifest"),
            e2e::utf16_manifest(manifest_of(entries)));
}

TEST(Reader, LinksAreFollowedForSizeAndContent) {
  e2e::TempDir dir;
  // The targets lie outside X and end in .json, so the search can reach them only through the
  // links.
  dir.write("store/empty.json", "");
  dir.write("store/full.json", "{\"Name\": \"Linked\"}");
  dir.mkdir("X/A");
  dir.mkdir("X/B");
  // A link's own size is not zero, so the warning and the empty object appear only if the size is
  // taken from the target.
  fs::create_symlink(dir.path() / "store/empty.json", dir.path() / "X/A/Empty.uplugin");
  fs::create_symlink(dir.path() / "store/full.json", dir.path() / "X/B/Full.uplugin");
  auto r = run_tool({.args = {"X"}, .input = "\n", .cwd = dir.path()});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::pair<std::string, std::string>> entries;
  // X holds just A and B, so the order of these two folders settles the order of the entries.
  for (const auto& name : listing_order(dir.path() / "X")) {
    if (name == "A") entries.push_back({"../../../A/Empty.uplugin", "{}"});
    else entries.push_back({"../../../B/Full.uplugin", "{\n        \"Name\": \"Linked\"\n      }"});
  }
  EXPECT_EQ(e2e::read_bytes(dir.path() / "new.upluginmanifest"),
            e2e::utf16_manifest(manifest_of(entries)));
  EXPECT_NE(r.out.find("../../../A/Empty.uplugin\n" + std::string(kWarning)), std::string::npos);
}

TEST(Reader, TopLevelValuesOfAnyKindAreStoredAsTheyAre) {
  struct Case { const char* bytes; const char* written; };
  // The written form is the value, not the source text: single quotes become double ones and the
  // byte-order mark EF BB BF disappears. The array is already indented for its place under
  // "Descriptor".
  const Case cases[] = {
      {"[1, 'two']", "[\n        1,\n        \"two\"\n      ]"},
      {"42", "42"},
      {"\xEF\xBB\xBF\"text\"", "\"text\""},
      {"null", "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    e2e::TempDir dir;
    dir.write("X/P.uplugin", c.bytes);
    auto r = run_tool({.args = {"X"}, .input = "\n", .cwd = dir.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(e2e::read_bytes(dir.path() / "new.upluginmanifest"),
              e2e::utf16_manifest(manifest_of({{"../../../P.uplugin", c.written}})));
  }
}

// Descriptors that cannot be read end the run after their own path line, with
// the reader's report and no manifest: an earlier one stays as it was.
TEST(Reader, AFailingDescriptorEndsTheRunWithoutAManifest) {
  struct Case { const char* name; std::string bytes; const char* last_line; };
  const Case cases[] = {
      {"only a byte-order mark", "\xEF\xBB\xBF", "demjson3.JSONDecodeError: No value to decode"},
      {"missing comma", "{\"a\": 1 \"b\": 2}",
       "demjson3.JSONDecodeError: Values must be separated by a comma"},
      {"undefined value", "{\"a\": undefined}",
       "TypeError: Object of type _undefined_class is not JSON serializable"},
      {"exact decimal", "[0.12345678901234567]",
       "TypeError: Object of type Decimal is not JSON serializable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::TempDir dir;
    // Known content that shows the old manifest was neither replaced nor truncated by the failing
    // run.
    dir.write("new.upluginmanifest", "earlier");
    for (int i = 1; i <= 5; ++i) dir.write("X/P" + std::to_string(i) + ".uplugin", "{}");
    // Taken after all five files exist. The bad bytes then go into a name already in the folder,
    // which keeps its place, so exactly two good descriptors come before it.
    const auto order = listing_order(dir.path() / "X");
    dir.write("X/" + order[2], c.bytes);
    auto r = run_tool({.args = {"X"}, .input = "\n", .cwd = dir.path()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(e2e::last_line(r.err), c.last_line);
    EXPECT_EQ(e2e::read_bytes(dir.path() / "new.upluginmanifest"), "earlier");
    // The prefix tells the two kinds of failure apart. The first two cases fail while the third
    // file is being parsed; the last two parse well and fail with a TypeError when the values are
    // turned into JSON.
    if (std::string(c.last_line).rfind("demjson3", 0) == 0) {
      // Reading fails at the third file: three path lines, the last naming it,
      // and the report says which descriptor it was.
      EXPECT_EQ(r.out, "../../../" + order[0] + "\n../../../" + order[1] + "\n../../../" +
                           order[2] + "\n");
      // Only the end of the path is looked for, such as X\P3.uplugin, so whatever precedes it in
      // the report is left open.
      EXPECT_NE(r.err.find("X\\" + order[2]), std::string::npos) << r.err;
    } else {
      // The manifest's JSON text refuses the value after every file was read.
      EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 5);
    }
  }
}

// A raw string, so backslashes reach the file as typed: the \n in "Description" is a two-character
// escape for the reader to decode, not a line break. The text also has comments, unquoted,
// single-quoted and numeric keys, a number without a leading zero and trailing commas.
constexpr const char* kLooseDescriptor = R"(// A descriptor written loosely
{
  FileVersion: 3,
  'FriendlyName': "Café \"Tools\" \\ 1/2",
  "Description": "Line 1\nLine 2\tend\u0001\x1f",
  "Ratio": .5,
  "Small": 1e-5,
  "Whole": 1000000000000000.0,
  "Big": 1.0e16,
  "NegZero": -0.0,
  "Special": [NaN, Infinity, -Infinity,],
  7: true,
  "Huge": 12345678901234567890123,
  "Modules": [ { "Name": "Core", "Enabled": false, "Extra": null } ],
  /* nothing yet */ "Plugins": [],
  "Settings": {},
}
)";

constexpr const char* kToolsEntry = R"(    {
      "File": "../../../Plugins/Tools/Tools.uplugin",
      "Descriptor": {
        "FileVersion": 3,
        "FriendlyName": "Café \"Tools\" \\ 1/2",
        "Description": "Line 1\nLine 2\tend\u0001\u001f",
        "Ratio": 0.5,
        "Small": 1e-05,
        "Whole": 1000000000000000.0,
        "Big": 1e+16,
        "NegZero": -0.0,
        "Special": [
          NaN,
          Infinity,
          -Infinity
        ],
        "7": true,
        "Huge": 12345678901234567890123,
        "Modules": [
          {
            "Name": "Core",
            "Enabled": false,
            "Extra": null
          }
        ],
        "Plugins": [],
        "Settings": {}
      }
    })";

// Has the same outer indentation as the entry above and no final line break, so the two can be
// joined by a comma and a break in either order.
constexpr const char* kEmptyEntry = R"(    {
      "File": "../../../Plugins/Empty/Empty.uplugin",
      "Descriptor": {}
    })";

TEST(Reader, WholeRoadFromLooseDescriptorToExactManifest) {
  e2e::TempDir dir;
  dir.write("Game/Extracted/Plugins/Tools/Tools.uplugin", kLooseDescriptor);
  dir.write("Game/Extracted/Plugins/Empty/Empty.uplugin", "");
  auto r = run_tool({.args = {"Game/Extracted"}, .input = "\n", .cwd = dir.path()});
  ASSERT_EQ(r.status, 0) << r.err;
  // The order of the two sibling folders depends on the file system, so the expected text is put
  // together to match it.
  const bool tools_first = listing_order(dir.path() / "Game/Extracted/Plugins")[0] == "Tools";
  const std::string first = tools_first ? kToolsEntry : kEmptyEntry;
  const std::string second = tools_first ? kEmptyEntry : kToolsEntry;
  const std::string text = "{\n  \"Contents\": [\n" + first + ",\n" + second + "\n  ]\n}";
  if (tools_first) {
    EXPECT_EQ(text.size(), 805u + 1u);  // 805 characters; "é" takes two bytes
  }
  EXPECT_EQ(e2e::read_bytes(dir.path() / "Game/new.upluginmanifest"), e2e::utf16_manifest(text));
}

TEST(Reader, LargeDescriptorIsReadWhole) {
  e2e::TempDir dir;
  const size_t size = 200u * 1024 * 1024;
  std::string bytes = "{\"Blob\": \"";
  // The opening is 10 bytes and the ending 3, so the fill is size - 13 and the whole file is
  // exactly 209715200 bytes.
  bytes.append(size - bytes.size() - 3, 'a');
  bytes += "z\"}";
  dir.write("X/Big.uplugin", bytes);
  // Allows more than the default 120 seconds, after which the harness kills the child.
  auto r = run_tool({.args = {"X"}, .input = "\n", .cwd = dir.path(), .timeout_seconds = 300});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto manifest = dir.path() / "new.upluginmanifest";
  // Every character of the blob arrived: the file size follows from the text.
  const std::string head = "{\n  \"Contents\": [\n    {\n      \"File\": \"../../../Big.uplugin\",\n"
                           "      \"Descriptor\": {\n        \"Blob\": \"";
  const std::string tail = "\"\n      }\n    }\n  ]\n}";
  // Everything but the 10 opening bytes and the closing quote and brace. The final z counts as
  // part of the blob, which makes it 209715188 characters.
  const size_t blob = size - 12;
  // Five breaks in head and four in tail; change this if either text changes.
  const size_t line_breaks = 9;  // each one a CR more in the file
  // The 2 is the byte-order mark, and each ASCII character takes two bytes in UTF-16. Comparing
  // sizes avoids loading a manifest of more than 400 MB into the test.
  EXPECT_EQ(fs::file_size(manifest), 2 + 2 * (head.size() + blob + tail.size() + line_breaks));
}

}  // namespace
