// Tests of the Path value: parsing Windows-form texts, the lexical parent,
// appending names and the text form, all without a file system.
#include "path.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "unicode.hpp"

namespace um {
namespace {

// Both helpers let the tables be written and printed in UTF-8 while Path itself works on UTF-32
// text, so a failing expectation shows readable paths.
std::u32string u32(std::string_view s) { return unicode::from_utf8(s); }
std::string u8(std::u32string_view s) { return unicode::to_utf8(s); }

std::string text_of(std::string_view argument) { return u8(Path::parse(u32(argument)).text()); }

// Argument 1 as the user gives it, the search folder's text form, and the text
// form of the output path made from the search folder's lexical parent.
struct ArgumentCase {
  // An empty string here is a real case: it parses to the path whose text form is ".".
  const char* argument;
  const char* main_folder;
  const char* export_file;
};

// Googletest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ArgumentCase. Without it a failing case would be printed as the raw bytes of three pointers.
void PrintTo(const ArgumentCase& c, std::ostream* out) { *out << '"' << c.argument << '"'; }

class ArgumentTable : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(ArgumentTable, FolderAndOutputPath) {
  const ArgumentCase& c = GetParam();
  const Path main_folder = Path::parse(u32(c.argument));
  EXPECT_EQ(u8(main_folder.text()), c.main_folder);
  EXPECT_EQ(u8(main_folder.parent().append(U"new.upluginmanifest").text()), c.export_file);
}

// The parent is purely lexical, which the ".." row pins down: ".." counts as one name, so its
// parent is the empty path and the file lands in the current folder, not two levels up. A share
// without a folder is its own top and gains a root, whereas \\server alone collapses to a rooted
// name with no drive.
INSTANTIATE_TEST_SUITE_P(
    Path, ArgumentTable,
    ::testing::Values(ArgumentCase{R"(C:\Games\Extracted)", R"(C:\Games\Extracted)",
                                   R"(C:\Games\new.upluginmanifest)"},
                      ArgumentCase{R"(C:\Games\Extracted\)", R"(C:\Games\Extracted)",
                                   R"(C:\Games\new.upluginmanifest)"},
                      ArgumentCase{R"(C:\)", R"(C:\)", R"(C:\new.upluginmanifest)"},
                      ArgumentCase{R"(C:)", R"(C:)", R"(C:new.upluginmanifest)"},
                      ArgumentCase{R"(C:Extracted)", R"(C:Extracted)", R"(C:new.upluginmanifest)"},
                      ArgumentCase{R"(\\server\share)", R"(\\server\share\)",
                                   R"(\\server\share\new.upluginmanifest)"},
                      ArgumentCase{R"(\\server\share\Extracted)", R"(\\server\share\Extracted)",
                                   R"(\\server\share\new.upluginmanifest)"},
                      ArgumentCase{R"(\\server)", R"(\server)", R"(\new.upluginmanifest)"},
                      // A server with its separator but no share name is no share.
                      ArgumentCase{R"(\\server\)", R"(\server)", R"(\new.upluginmanifest)"},
                      ArgumentCase{R"(\\?\C:\Games\Extracted)", R"(\\?\C:\Games\Extracted)",
                                   R"(\\?\C:\Games\new.upluginmanifest)"},
                      ArgumentCase{R"(\Extracted)", R"(\Extracted)", R"(\new.upluginmanifest)"},
                      ArgumentCase{R"(Mods\Extracted)", R"(Mods\Extracted)",
                                   R"(Mods\new.upluginmanifest)"},
                      ArgumentCase{"Extracted", "Extracted", "new.upluginmanifest"},
                      ArgumentCase{"..", "..", "new.upluginmanifest"},
                      ArgumentCase{".", ".", "new.upluginmanifest"},
                      ArgumentCase{"", ".", "new.upluginmanifest"}));

TEST(PathParse, PiecesOfDriveRootAndParts) {
  struct Case {
    const char* text;
    const char* drive;
    const char* root;
    // When there is a drive or a root, the first part is the two joined, as in "C:\" or "c:", and
    // the names follow. A plain relative path has names only, and the empty path has no parts.
    std::vector<std::string> parts;
  };
  const std::vector<Case> cases = {
      {"", "", "", {}},
      {R"(C:\Games\Extracted)", "C:", "\\", {"C:\\", "Games", "Extracted"}},
      {"c:x", "c:", "", {"c:", "x"}},
      {R"(\\server\share\Game)", R"(\\server\share)", "\\", {R"(\\server\share\)", "Game"}},
      {R"(\\?\C:\Game)", R"(\\?\C:)", "\\", {R"(\\?\C:\)", "Game"}},
      {R"(\\?\UNC\server\share\Game\x)",
       R"(\\?\UNC\server\share)",
       "\\",
       {R"(\\?\UNC\server\share\)", "Game", "x"}},
      {R"(\\?\UNC\server\share)", R"(\\?\UNC\server\share)", "\\", {R"(\\?\UNC\server\share\)"}},
      // Only an ASCII letter makes a drive; "1:" and "é:" are names.
      {R"(1:\x)", "", "", {"1:", "x"}},
      {"\u00e9:x", "", "", {"\u00e9:x"}},
      {"..", "", "", {".."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Path path = Path::parse(u32(c.text));
    EXPECT_EQ(u8(path.drive()), c.drive);
    EXPECT_EQ(u8(path.root()), c.root);
    // Comparing whole vectors also catches a missing, extra or reordered part, which a comparison
    // of the joined text could hide.
    std::vector<std::string> parts;
    for (const std::u32string& part : path.parts()) parts.push_back(u8(part));
    EXPECT_EQ(parts, c.parts);
  }
}

// Dot parts and empty parts vanish, but ".." stays, because resolving it without a file system
// would be wrong across links. So a\..\b\.\.. loses only its single dot. Exactly two leading
// separators followed by a server and a share name make a share; in any other count or form they
// shrink to one root.
TEST(PathParse, TextFormUsesBackslashOnlyAndDropsEmptyAndDotParts) {
  struct Case {
    const char* text;
    const char* form;
  };
  const std::vector<Case> cases = {
      {"C:/Games//./Extracted/", R"(C:\Games\Extracted)"},
      {R"(C:\\\Games)", R"(C:\Games)"},
      {R"(a\..\b\.\..)", R"(a\..\b\..)"},  // ".." is kept where written
      {R"(.\.\)", "."},
      {"/", "\\"},
      {"//", "\\"},
      {R"(\\\server\share)", R"(\server\share)"},  // three separators: no share
      {R"(\\server\\share)", R"(\server\share)"},  // empty share name: no share
      {"//server/share/Game", R"(\\server\share\Game)"},
      {"//?/C:/Games", R"(\\?\C:\Games)"},
      {R"(\\?\UNC\srv\sh\a)", R"(\\?\UNC\srv\sh\a)"},
      {R"(\\?\unc\srv\sh)", R"(\\?\unc\srv\sh)"},  // the UNC marker is upper case only
      {R"(\\?\Volume)", R"(\\?\Volume)"},
      {"Mods/\u00c4rger/\U0001F600.uplugin", "Mods\\\u00c4rger\\\U0001F600.uplugin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(text_of(c.text), c.form);
  }
}

// The comparison is between values, not texts, so the split into drive, root and parts has to
// survive the trip too. The empty input is the sharpest case: its text form is ".", which must
// parse back to the empty value.
TEST(PathParse, TextFormParsesBackToTheSameValue) {
  const std::vector<const char*> texts = {
      "",
      ".",
      R"(C:)",
      R"(C:\)",
      R"(C:x\..\y)",
      R"(\\server\share)",
      R"(\\server)",
      R"(\\?\C:\Games)",
      R"(\\?\UNC\server\share\x)",
      R"(\\?\UNC\)",
      R"(\\?\)",
      "a/b//c/./",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const Path path = Path::parse(u32(text));
    EXPECT_EQ(Path::parse(path.text()), path);
  }
}

// Code that climbs by calling parent repeatedly has to stop when the value no longer changes,
// since the top never turns into an empty or failing result.
TEST(PathParent, OwnParentAtTheTop) {
  for (const char* text : {R"(C:\)", "C:", "\\", R"(\\server\share)", R"(\\?\C:\)"}) {
    SCOPED_TRACE(text);
    const Path path = Path::parse(u32(text));
    EXPECT_EQ(path.parent(), path);
  }
  EXPECT_EQ(Path().parent(), Path());
  EXPECT_EQ(Path::parse(U"Extracted").parent(), Path());
  EXPECT_EQ(u8(Path::parse(U"C:\\Games\\..").parent().text()), "C:\\Games");
}

TEST(PathAppend, DescriptorPathTextForms) {
  EXPECT_EQ(u8(Path::parse(U"Mods").append(U"Sub").append(U"b.uplugin").text()),
            "Mods\\Sub\\b.uplugin");
  EXPECT_EQ(u8(Path::parse(U"C:\\").append(U"a.uplugin").text()), "C:\\a.uplugin");
  EXPECT_EQ(u8(Path().append(U"Sub").append(U"b.uplugin").text()), "Sub\\b.uplugin");
  EXPECT_EQ(u8(Path::parse(U"C:").append(U"a.uplugin").text()), "C:a.uplugin");
  EXPECT_EQ(u8(Path::parse(U"\\\\server\\share").append(U"a.uplugin").text()),
            "\\\\server\\share\\a.uplugin");
  EXPECT_EQ(u8(Path::parse(U"..").append(U"x").text()), "..\\x");
}

// The text of an appended value, made from the shorter value's text alone,
// is the appended value's own text form, at the first level and below it.
TEST(PathAppend, AppendedTextIsTheTextFormOfTheAppendedValue) {
  for (const char32_t* folder : {U"", U".", U"Mods", U"..", U"C:", U"C:\\", U"\\", U"C:\\Games",
                                 U"\\\\server\\share", U"\\\\?\\C:\\", U"a:"}) {
    const Path path = Path::parse(folder);
    SCOPED_TRACE(u8(path.text()));
    // The flag carries what the text does not say directly: "Mods" and "C:" both end without a
    // separator, yet the results are Mods\Sub and C:Sub. For the empty path the text is ".", which
    // has to give way to "Sub" altogether.
    const std::u32string child = Path::appended_text(path.text(), path.has_names(), U"Sub");
    EXPECT_EQ(child, path.append(U"Sub").text());
    // The child holds at least the name Sub, so the flag is true here whatever the starting folder
    // was.
    EXPECT_EQ(Path::appended_text(child, true, U"x.uplugin"),
              path.append(U"Sub").append(U"x.uplugin").text());
  }
}

// append returns a new value and parent undoes it for a single name, so a folder can be reused for
// many children.
TEST(PathAppend, KeepsDriveAndRootAndLeavesTheOriginalAlone) {
  const Path folder = Path::parse(U"\\\\?\\C:\\Games");
  const Path child = folder.append(U"Extracted");
  EXPECT_EQ(child.drive(), folder.drive());
  EXPECT_EQ(child.root(), folder.root());
  EXPECT_EQ(u8(folder.text()), "\\\\?\\C:\\Games");
  EXPECT_EQ(child.parent(), folder);
}

}  // namespace
}  // namespace um
