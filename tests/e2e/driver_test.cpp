// The run driver through the real binary: the argument check, the search
// folder and output path, the path lines, the manifest file, the prompt and
// how a run ends.
#include <gtest/gtest.h>

#include <algorithm>

#include "harness.hpp"

namespace {

namespace fs = std::filesystem;
using e2e::run_tool;

// Compared with the last line of standard error alone, so lines printed before it are left
// unchecked.
constexpr const char* kNoInputLine =
    "Exception: No input provided. Please drag and drop extracted UE4 folder onto program.";
// Ends in a space and no line break. Tests that compare the whole of standard output put it last,
// so nothing may follow the prompt, even after Enter has been read.
constexpr const char* kPrompt = "Export complete! Press enter to exit. ";
// 20 characters with bare line feeds and no final break. utf16_manifest adds a CR for each of the
// two line feeds and a two-byte mark, so the file holds 2 + 2 * 22 = 46 bytes.
constexpr const char* kEmptyManifest = "{\n  \"Contents\": []\n}";

// A line of input is supplied, so a run that wrongly reached the prompt would not stop there at
// end of input. The prompt goes to standard output, so an empty stream shows that the check comes
// before it.
TEST(Driver, NoArgumentFailsWithItsMessageAndNothingOnStdout) {
  e2e::TempDir dir;
  auto r = run_tool({.args = {}, .input = "\n", .cwd = dir.path()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(e2e::last_line(r.err), kNoInputLine);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// Folders without a descriptor, missing ones and files all give an empty
// manifest in the lexical parent, announced by its path as built from the
// argument, then the prompt.
TEST(Driver, NothingFoundGivesAnEmptyManifestInTheParent) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* manifest;  // relative to the temporary folder
    // Kept apart from the path above because the tool prints backslashes on every system, while
    // the test opens the file with slashes.
    const char* printed;
  };
  // The manifest path comes from the argument's text: "Game//Extracted/./" reduces to
  // Game/Extracted, whose parent is Game, while "Game" has no parent part and leaves just the file
  // name. Taking "Other" instead of the first argument would put the manifest in the temporary
  // folder itself and fail the last case.
  const Case cases[] = {
      {"empty folder", {"Game/Extracted"}, "Game/new.upluginmanifest", "Game\\new.upluginmanifest"},
      {"trailing separators", {"Game//Extracted/./"}, "Game/new.upluginmanifest",
       "Game\\new.upluginmanifest"},
      {"missing folder", {"Game/Missing"}, "Game/new.upluginmanifest", "Game\\new.upluginmanifest"},
      {"a file", {"Game/readme.txt"}, "Game/new.upluginmanifest", "Game\\new.upluginmanifest"},
      {"one-part name", {"Game"}, "new.upluginmanifest", "new.upluginmanifest"},
      {"extra arguments ignored", {"Game/Extracted", "Other", "x.uplugin"},
       "Game/new.upluginmanifest", "Game\\new.upluginmanifest"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, since most cases expect the same path and a manifest left by one
    // would hide a missing write in the next.
    e2e::TempDir dir;
    dir.mkdir("Game/Extracted/Content");
    dir.write("Game/Extracted/Content/Map.umap", "x");
    dir.write("Game/readme.txt", "not a folder");
    dir.mkdir("Other");
    auto r = run_tool({.args = c.args, .input = "\n", .cwd = dir.path()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string("Json file written to ") + c.printed + "\n" + kPrompt);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(e2e::read_bytes(dir.path() / c.manifest), e2e::utf16_manifest(kEmptyManifest));
  }
}

// The folder "." is its own lexical parent, so the manifest lands inside the searched folder and
// not one level up, and its printed path has no leading dot.
TEST(Driver, CurrentFolderAsArgumentWritesIntoItself) {
  e2e::TempDir dir;
  auto r = run_tool({.args = {"."}, .input = "\n", .cwd = dir.path()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, std::string("Json file written to new.upluginmanifest\n") + kPrompt);
  EXPECT_TRUE(fs::exists(dir.path() / "new.upluginmanifest"));
}

TEST(Driver, AbsoluteArgumentIsPrintedWithBackslashes) {
  e2e::TempDir dir;
  dir.mkdir("Extracted");
  const std::string folder = (dir.path() / "Extracted").string();
  // No working folder is given, so the child keeps the test's own and can find the place for the
  // manifest through the argument alone.
  auto r = run_tool({.args = {folder}, .input = "\n"});
  std::string expected_path = (dir.path() / "new.upluginmanifest").string();
  for (char& ch : expected_path) if (ch == '/') ch = '\\';
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Json file written to " + expected_path + "\n" + kPrompt);
}

TEST(Driver, PromptIgnoresTypedTextAndFailsAtEndOfInput) {
  e2e::TempDir dir;
  dir.mkdir("Extracted");
  auto typed = run_tool({.args = {"Extracted"}, .input = "anything at all\n", .cwd = dir.path()});
  EXPECT_EQ(typed.status, 0);
  EXPECT_EQ(typed.err, "");

  // An empty string still connects a pipe, which is closed without a byte, so the prompt meets end
  // of input at once. By then the manifest is written and announced; only the exit status and the
  // error report differ from a normal run.
  auto closed = run_tool({.args = {"Extracted"}, .input = "", .cwd = dir.path()});
  EXPECT_EQ(closed.status, 1);
  EXPECT_EQ(closed.out, std::string("Json file written to new.upluginmanifest\n") + kPrompt);
  EXPECT_EQ(e2e::last_line(closed.err), "EOFError: EOF when reading a line");
  EXPECT_EQ(e2e::read_bytes(dir.path() / "new.upluginmanifest"),
            e2e::utf16_manifest(kEmptyManifest));
}

// A folder's own files come before those of its subfolders. The extension matches in either case
// and is printed as spelled, and the "../../../" paths start at the search folder, not at the
// working folder.
TEST(Driver, PathLinesComeInSearchOrderAndNameEachDescriptor) {
  e2e::TempDir dir;
  dir.write("Game/Plugins/A.uplugin", "");
  dir.write("Game/Plugins/Deep/Er/B.UPLUGIN", "");
  dir.write("Game/Plugins/Deep/not-a-plugin.txt", "");
  auto r = run_tool({.args = {"Game/Plugins"}, .input = "\n", .cwd = dir.path()});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string warning = "Uplugin file is empty? May not have extracted properly.\n";
  EXPECT_EQ(r.out, "../../../A.uplugin\n" + warning + "../../../Deep/Er/B.UPLUGIN\n" + warning +
                       "Json file written to Game\\new.upluginmanifest\n" + kPrompt);
  EXPECT_EQ(e2e::read_bytes(dir.path() / "Game/new.upluginmanifest"),
            e2e::utf16_manifest("{\n  \"Contents\": [\n"
                                "    {\n      \"File\": \"../../../A.uplugin\",\n"
                                "      \"Descriptor\": {}\n    },\n"
                                "    {\n      \"File\": \"../../../Deep/Er/B.UPLUGIN\",\n"
                                "      \"Descriptor\": {}\n    }\n  ]\n}"));
}

TEST(Driver, ManyPathLinesOnAPipeAllArriveEvenWhenTheRunFails) {
  // Far more output than one gathered piece of standard output, and a run
  // that ends in a failure: every line must still arrive, whole and in order.
  e2e::TempDir dir;
  // Makes each path line at least 85 bytes. With its 56-byte warning line, 1200 files give about
  // 170 kB, more than the 65536 bytes the harness takes in one read.
  const std::string padding(60, 'p');
  std::vector<std::string> names;
  for (int i = 0; i < 1200; ++i) {
    names.push_back("Plugin" + std::to_string(i) + padding + ".uplugin");
    dir.write("Game/" + names.back(), "");
  }
  dir.write("Game/Deeper/Broken.uplugin", "{");  // below them all: read last
  auto r = run_tool({.args = {"Game"}, .input = "\n", .cwd = dir.path()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Broken.uplugin"), std::string::npos) << r.err;
  const std::string warning = "Uplugin file is empty? May not have extracted properly.";
  std::vector<std::string> lines;
  std::size_t start = 0;
  // After the loop, start is one past the last line break, so it equals the size of the output
  // only if the output ends with a break.
  for (std::size_t end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(r.out.substr(start, end - start));
  }
  EXPECT_EQ(start, r.out.size()) << "output ends inside a line";
  // 1200 files give two lines each and the broken one a path line only: 2401. This must be an
  // ASSERT, since the pairing and lines.back() below rely on the count.
  ASSERT_EQ(lines.size(), 2 * names.size() + 1);
  std::vector<std::string> printed;
  // The bound leaves out the unpaired last line: i stops at 2398, and index 2400 is checked on its
  // own.
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    printed.push_back(lines[i]);
    EXPECT_EQ(lines[i + 1], warning) << "after " << lines[i];
  }
  EXPECT_EQ(lines.back(), "../../../Deeper/Broken.uplugin");
  for (std::string& name : names) name = "../../../" + name;
  // The file system may list siblings in any order, so both lists are sorted. A lost, doubled or
  // torn name still makes them differ.
  std::sort(names.begin(), names.end());
  std::sort(printed.begin(), printed.end());
  EXPECT_EQ(printed, names);
}

TEST(Driver, ManifestReplacesALongerEarlierOneWhole) {
  e2e::TempDir dir;
  dir.mkdir("Extracted");
  // Far longer than the 46 bytes of the new manifest, so writing over it without truncation would
  // leave a tail of x.
  dir.write("new.upluginmanifest", std::string(10000, 'x'));
  auto r = run_tool({.args = {"Extracted"}, .input = "\n", .cwd = dir.path()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(e2e::read_bytes(dir.path() / "new.upluginmanifest"),
            e2e::utf16_manifest(kEmptyManifest));
}

TEST(Driver, FolderInTheManifestsPlaceMakesTheWriteFail) {
  e2e::TempDir dir;
  dir.mkdir("Extracted");
  dir.mkdir("new.upluginmanifest");
  auto r = run_tool({.args = {"Extracted"}, .input = "\n", .cwd = dir.path()});
  EXPECT_EQ(r.status, 1);
  // Neither the announcement nor the prompt may appear, since the write comes before both.
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(e2e::last_line(r.err).rfind("OSError: ", 0), 0u) << r.err;
  EXPECT_TRUE(fs::is_directory(dir.path() / "new.upluginmanifest"));
}

// A missing search folder alone counts as empty, but its parent must exist: the tool does not
// create it. The error shows the path with a backslash on either system.
TEST(Driver, MissingParentFolderMakesTheWriteFail) {
  e2e::TempDir dir;
  auto r = run_tool({.args = {"Nowhere/Extracted"}, .input = "\n", .cwd = dir.path()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(e2e::last_line(r.err),
            e2e::windows_tool()
                ? "OSError: [WinError 3] Path not found: 'Nowhere\\new.upluginmanifest'"
                : "OSError: [Errno 2] No such file or directory: 'Nowhere\\new.upluginmanifest'");
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
