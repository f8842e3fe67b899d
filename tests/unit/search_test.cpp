// Tests of the descriptor search: the name rule as a table; the search order,
// case-blind identity and the fault rules on a scripted file system whose
// listing order and failures the tests choose; and whole searches on real
// temporary trees, links, hidden names, the current folder and permission
// refusals included.
#include "search.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "fake_file_system.hpp"
#include "temp_tree.hpp"
#include "unicode.hpp"

namespace um {
namespace {

using testing::FakeFileSystem;
using testing::file_entry;
using testing::folder_entry;
using testing::link_entry;
using testing::TempTree;

std::vector<std::string> texts(const std::vector<Path>& paths) {
  std::vector<std::string> out;
  for (const Path& path : paths) out.push_back(unicode::to_utf8(path.text()));
  return out;
}

std::vector<std::string> search(FakeFileSystem& fs, std::u32string_view folder) {
  return texts(find_uplugins(fs, Path::parse(folder)));
}

// ---- name rule ----

TEST(UpluginName, MatchesByTheLastEightCharactersLetterCaseAside) {
  struct Case {
    std::u32string name;
    bool matches;
  };
  const Case cases[] = {
      {U"Alpha.uplugin", true},
      {U"BETA.UPLUGIN", true},
      {U"a.b.uplugin", true},
      {U".uplugin", true},
      {U"x.UpLuGiN", true},
      {U"x.uplug\u0130n", true},  // capital I with dot above lowers to "i"
      {U"x.uplug\u0131n", true},  // dotless small i counts as "i"
      {U"Alpha.uplugin.bak", false},
      {U"Alpha.upluginmanifest", false},
      {U"Alpha.uplugi", false},
      {U"Alpha_uplugin", false},
      {U"uplugin", false},
      {U"", false},
      {U"x.up\u0131ugin", false},  // dotless i stands only for "i"
      {U"x\uFF0Euplugin", false},  // the dot is compared exactly
      {U"x.\u1D1Cplugin", false},  // a look-alike letter is not "u"
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matches_uplugin_name(c.name), c.matches) << unicode::to_utf8(c.name);
  }
}

// ---- order and identity, on a scripted file system ----

TEST(SearchOrder, FolderMatchesComeBeforeAnythingBelowEvenWhenListedLater) {
  FakeFileSystem fs;
  fs.add_folder(U"S", {folder_entry(U"Sub"), file_entry(U"a.uplugin"), file_entry(U"z.txt")});
  fs.add_folder(U"S\\Sub", {file_entry(U"b.uplugin")});
  EXPECT_EQ(search(fs, U"S"), (std::vector<std::string>{"S\\a.uplugin", "S\\Sub\\b.uplugin"}));
  // Match step, then the descent step with its own listing; each match is
  // tested right after it is found.
  EXPECT_EQ(fs.log, (std::vector<std::string>{
                        "is_folder S", "list S", "is_regular_file S\\a.uplugin", "list S",
                        "list S\\Sub", "is_regular_file S\\Sub\\b.uplugin", "list S\\Sub"}));
}

TEST(SearchOrder, DepthFirstInListingOrderUnsorted) {
  FakeFileSystem fs;
  fs.add_folder(U"R", {folder_entry(U"B"), folder_entry(U"A"), file_entry(U"z.uplugin"),
                       file_entry(U"m.uplugin")});
  fs.add_folder(U"R\\B", {folder_entry(U"Deep")});
  fs.add_folder(U"R\\B\\Deep", {file_entry(U"x.uplugin")});
  fs.add_folder(U"R\\A", {file_entry(U"y.uplugin")});
  EXPECT_EQ(search(fs, U"R"),
            (std::vector<std::string>{"R\\z.uplugin", "R\\m.uplugin", "R\\B\\Deep\\x.uplugin",
                                      "R\\A\\y.uplugin"}));
}

TEST(SearchOrder, CurrentFolderAndDriveRootFormPathsWithoutExtraParts) {
  FakeFileSystem fs;
  fs.add_folder(U".", {file_entry(U"a.uplugin"), folder_entry(U"Sub")});
  fs.add_folder(U"Sub", {file_entry(U"b.uplugin")});
  fs.add_folder(U"C:\\", {file_entry(U"a.uplugin")});
  EXPECT_EQ(search(fs, U""), (std::vector<std::string>{"a.uplugin", "Sub\\b.uplugin"}));
  EXPECT_EQ(search(fs, U"C:\\"), (std::vector<std::string>{"C:\\a.uplugin"}));
}

TEST(SearchIdentity, PathsThatDifferOnlyInLetterCaseCountOnce) {
  FakeFileSystem fs;
  // A case-sensitive folder: the first listed of two case variants is kept;
  // a folder X.UPLUGIN listed first keeps the file x.uplugin out, although the
  // folder itself is no match and is still searched.
  fs.add_folder(
      U"R", {file_entry(U"Alpha.uplugin"), file_entry(U"ALPHA.uplugin"), folder_entry(U"X.UPLUGIN"),
             file_entry(U"x.uplugin"), folder_entry(U"\u0130ndex"), folder_entry(U"i\u0307ndex")});
  fs.regular[U"R\\X.UPLUGIN"] = false;
  fs.add_folder(U"R\\X.UPLUGIN", {file_entry(U"in.uplugin")});
  // Two folders whose names lower-case alike: their matches share one identity.
  fs.add_folder(U"R\\\u0130ndex", {file_entry(U"d.uplugin")});
  fs.add_folder(U"R\\i\u0307ndex", {file_entry(U"D.UPLUGIN")});
  EXPECT_EQ(search(fs, U"R"),
            (std::vector<std::string>{"R\\Alpha.uplugin", "R\\X.UPLUGIN\\in.uplugin",
                                      unicode::to_utf8(U"R\\\u0130ndex\\d.uplugin")}));
  EXPECT_EQ(std::count(fs.log.begin(), fs.log.end(), "is_regular_file R\\ALPHA.uplugin"), 0);
}

// ---- faults, on a scripted file system ----

TEST(SearchFaults, SearchFolderTest) {
  struct Case {
    const char* label;
    std::optional<FsErrorKind> error;  // nothing: the test answers "not a folder"
    bool ends_run;
  };
  const Case cases[] = {
      {"not a folder", std::nullopt, false},
      {"not found", FsErrorKind::NotFound, false},
      {"not a folder on the way", FsErrorKind::NotAFolder, false},
      {"bad handle", FsErrorKind::BadHandle, false},
      {"link loop", FsErrorKind::LinkLoop, false},
      {"device not ready", FsErrorKind::DeviceNotReady, false},
      {"permission refused", FsErrorKind::PermissionDenied, true},
      {"other", FsErrorKind::Other, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FakeFileSystem fs;
    fs.add_folder(U"R", {file_entry(U"a.uplugin")});
    if (c.error) {
      fs.folder_test_errors[U"R"] = *c.error;
    } else {
      fs.folder_tests[U"R"] = false;
    }
    if (c.ends_run) {
      EXPECT_THROW(search(fs, U"R"), FsError);
    } else {
      EXPECT_TRUE(search(fs, U"R").empty());
    }
    EXPECT_EQ(fs.log, std::vector<std::string>{"is_folder R"});
  }
}

TEST(SearchFaults, ListingRefusalsAreHandledPerListing) {
  FakeFileSystem fs;
  fs.add_folder(U"R", {file_entry(U"a.uplugin"), folder_entry(U"Sub"), folder_entry(U"Next")});
  fs.add_folder(U"R\\Sub", {file_entry(U"s.uplugin"), folder_entry(U"Deep")});
  fs.add_folder(U"R\\Sub\\Deep", {file_entry(U"deep.uplugin")});
  fs.add_folder(U"R\\Next", {file_entry(U"n.uplugin")});
  const auto refused = FsErrorKind::PermissionDenied;

  // Match listing of R refused: no matches from R, its subfolders still searched.
  fs.listing_script[U"R"] = {refused};
  EXPECT_EQ(search(fs, U"R"),
            (std::vector<std::string>{"R\\Sub\\s.uplugin", "R\\Sub\\Deep\\deep.uplugin",
                                      "R\\Next\\n.uplugin"}));
  // Descent listing of Sub refused: its matches stay, nothing below it, and
  // its sibling is searched.
  fs.listing_script[U"R\\Sub"] = {std::nullopt, refused};
  EXPECT_EQ(search(fs, U"R"),
            (std::vector<std::string>{"R\\a.uplugin", "R\\Sub\\s.uplugin", "R\\Next\\n.uplugin"}));
  // Both listings of the search folder refused: an empty list, no failure.
  fs.listing_errors[U"R"] = refused;
  EXPECT_TRUE(search(fs, U"R").empty());
}

TEST(SearchFaults, ListingErrorsOtherThanRefusalEndTheRun) {
  for (FsErrorKind kind : {FsErrorKind::NotFound, FsErrorKind::NotAFolder, FsErrorKind::Other}) {
    FakeFileSystem fs;
    fs.add_folder(U"R", {folder_entry(U"Gone"), folder_entry(U"Later")});
    fs.add_folder(U"R\\Later", {file_entry(U"l.uplugin")});
    fs.listing_errors[U"R\\Gone"] = kind;
    EXPECT_THROW(search(fs, U"R"), FsError);
    EXPECT_EQ(fs.log.back(), "list R\\Gone");
  }
}

TEST(SearchFaults, RegularFileTest) {
  const FsErrorKind tolerated[] = {FsErrorKind::NotFound, FsErrorKind::NotAFolder,
                                   FsErrorKind::BadHandle, FsErrorKind::LinkLoop,
                                   FsErrorKind::DeviceNotReady};
  for (FsErrorKind kind : tolerated) {
    FakeFileSystem fs;
    fs.add_folder(U"R", {file_entry(U"bad.uplugin"), file_entry(U"good.uplugin")});
    fs.regular_errors[U"R\\bad.uplugin"] = kind;
    EXPECT_EQ(search(fs, U"R"), std::vector<std::string>{"R\\good.uplugin"});
  }
  for (FsErrorKind kind : {FsErrorKind::PermissionDenied, FsErrorKind::Other}) {
    FakeFileSystem fs;
    fs.add_folder(U"R", {file_entry(U"bad.uplugin"), file_entry(U"good.uplugin")});
    fs.regular_errors[U"R\\bad.uplugin"] = kind;
    try {
      search(fs, U"R");
      ADD_FAILURE() << "the search went on";
    } catch (const FsError& error) {
      EXPECT_EQ(error.error_kind(), kind);  // the platform's failure, unchanged
    }
    // Nothing after the failing test was examined.
    EXPECT_EQ(fs.log.back(), "is_regular_file R\\bad.uplugin");
  }
}

TEST(SearchFaults, FolderTestOfALinkedEntry) {
  // R holds F and Next; F holds a link whose folder test fails, then a folder.
  auto make = [](std::optional<FsErrorKind> error) {
    auto fs = std::make_unique<FakeFileSystem>();
    fs->add_folder(U"R", {folder_entry(U"F"), folder_entry(U"Next")});
    fs->add_folder(U"R\\F", {folder_entry(U"Early"), link_entry(U"L"), folder_entry(U"Late")});
    fs->add_folder(U"R\\F\\Early", {file_entry(U"e.uplugin")});
    fs->add_folder(U"R\\F\\Late", {file_entry(U"l.uplugin")});
    fs->add_folder(U"R\\Next", {file_entry(U"n.uplugin")});
    fs->folder_tests[U"R\\F\\L"] = true;  // a link to a folder: never entered
    if (error) fs->folder_test_errors[U"R\\F\\L"] = *error;
    return fs;
  };
  const std::vector<std::string> all = {"R\\F\\Early\\e.uplugin", "R\\F\\Late\\l.uplugin",
                                        "R\\Next\\n.uplugin"};
  EXPECT_EQ(search(*make(std::nullopt), U"R"), all);
  EXPECT_EQ(search(*make(FsErrorKind::LinkLoop), U"R"), all);
  EXPECT_EQ(search(*make(FsErrorKind::NotFound), U"R"), all);
  // A permission refusal ends the visit of F; the parent goes on with Next.
  EXPECT_EQ(search(*make(FsErrorKind::PermissionDenied), U"R"),
            (std::vector<std::string>{"R\\F\\Early\\e.uplugin", "R\\Next\\n.uplugin"}));
  EXPECT_THROW(search(*make(FsErrorKind::Other), U"R"), FsError);
}

TEST(SearchFaults, InterruptIsCheckedBeforeEachListing) {
  FakeFileSystem fs;
  fs.add_folder(U"R", {folder_entry(U"A"), file_entry(U"a.uplugin")});
  fs.add_folder(U"R\\A", {});
  int checks = 0;
  find_uplugins(fs, Path::parse(U"R"), [&] { ++checks; });
  EXPECT_EQ(checks, 4);  // two listings per visited folder

  struct Interrupted {};
  FakeFileSystem again;
  again.add_folder(U"R", {folder_entry(U"A")});
  again.add_folder(U"R\\A", {});
  int allowed = 2;
  EXPECT_THROW(find_uplugins(again, Path::parse(U"R"),
                             [&] {
                               if (allowed-- == 0) throw Interrupted{};
                             }),
               Interrupted);
  EXPECT_EQ(again.log.back(), "list R");  // R\A was never listed
}

// ---- whole searches on real temporary trees ----

std::u32string text_of(const std::filesystem::path& path) {
  return unicode::from_utf8_escaped(path.string());
}

// Paths of a search below `root`, relative to it, in search order.
std::vector<std::string> relative_results(const std::vector<Path>& found,
                                          const std::filesystem::path& root) {
  std::u32string prefix = Path::parse(text_of(root)).text() + U"\\";
  std::vector<std::string> out;
  for (const Path& path : found) {
    std::u32string text = path.text();
    EXPECT_EQ(text.compare(0, prefix.size(), prefix), 0) << unicode::to_utf8(text);
    out.push_back(unicode::to_utf8(text.substr(prefix.size())));
  }
  return out;
}

std::set<std::string> as_set(std::vector<std::string>::const_iterator first,
                             std::vector<std::string>::const_iterator last) {
  return std::set<std::string>(first, last);
}

#ifndef _WIN32
TEST(SearchRealTree, FindsRegularFilesAndLinksToThemButEntersNoLinkedFolder) {
  TempTree tree;
  TempTree outside;
  outside.file("hidden_away.uplugin");
  tree.file("a.uplugin");
  tree.file(".Hidden.uplugin");
  tree.file("notes.txt", "x");
  tree.file("target.json");
  tree.link("Link.uplugin", tree / "target.json");
  tree.link("Dead.uplugin", tree / "missing");
  tree.link("Loop.uplugin", "Loop.uplugin");
  tree.link("LinkedDir", outside.root());
  tree.link("LinkedDir.uplugin", outside.root());
  tree.file("Sub/b.uplugin");
  tree.file("Pack.uplugin/inner.uplugin");
  tree.folder("Empty");

  const std::vector<std::string> found = relative_results(
      find_uplugins(system_file_system(), Path::parse(text_of(tree.root()))), tree.root());
  ASSERT_EQ(found.size(), 5u);
  // The search folder's own matches first, in whatever order it lists them.
  EXPECT_EQ(as_set(found.begin(), found.begin() + 3),
            (std::set<std::string>{"a.uplugin", ".Hidden.uplugin", "Link.uplugin"}));
  EXPECT_EQ(as_set(found.begin() + 3, found.end()),
            (std::set<std::string>{"Sub\\b.uplugin", "Pack.uplugin\\inner.uplugin"}));
}
#endif

// The same tree without symbolic links, which Windows grants only to
// privileged processes.
TEST(SearchRealTree, FindsMatchingRegularFilesAndEntersEveryFolder) {
  TempTree tree;
  tree.file("a.uplugin");
  tree.file(".Hidden.uplugin");
  tree.file("notes.txt", "x");
  tree.file("target.json");
  tree.file("Sub/b.uplugin");
  tree.file("Pack.uplugin/inner.uplugin");
  tree.folder("Empty");

  const std::vector<std::string> found = relative_results(
      find_uplugins(system_file_system(), Path::parse(text_of(tree.root()))), tree.root());
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(as_set(found.begin(), found.begin() + 2),
            (std::set<std::string>{"a.uplugin", ".Hidden.uplugin"}));
  EXPECT_EQ(as_set(found.begin() + 2, found.end()),
            (std::set<std::string>{"Sub\\b.uplugin", "Pack.uplugin\\inner.uplugin"}));
}

TEST(SearchRealTree, SearchFolderThatIsALinkIsSearched) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links need a privilege on Windows; checked on POSIX systems";
#else
  TempTree tree;
  tree.file("Real/Sub/a.uplugin");
  tree.link("Alias", tree / "Real");
  const std::vector<Path> found =
      find_uplugins(system_file_system(), Path::parse(text_of(tree / "Alias")));
  EXPECT_EQ(relative_results(found, tree / "Alias"), std::vector<std::string>{"Sub\\a.uplugin"});
#endif
}

TEST(SearchRealTree, CurrentFolderAsSearchFolder) {
  TempTree tree;
  tree.file("a.uplugin");
  tree.file("Sub/b.uplugin");
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(tree.root());
  const std::vector<Path> found = find_uplugins(system_file_system(), Path());
  std::filesystem::current_path(before);
  EXPECT_EQ(texts(found), (std::vector<std::string>{"a.uplugin", "Sub\\b.uplugin"}));
}

TEST(SearchRealTree, MissingFolderOrFileAsSearchFolderGivesNothing) {
  TempTree tree;
  tree.file("file.uplugin");
  FileSystem& fs = system_file_system();
  EXPECT_TRUE(find_uplugins(fs, Path::parse(text_of(tree / "missing"))).empty());
  EXPECT_TRUE(find_uplugins(fs, Path::parse(text_of(tree / "file.uplugin"))).empty());
  EXPECT_TRUE(find_uplugins(fs, Path::parse(text_of(tree / "file.uplugin/below"))).empty());
  EXPECT_EQ(find_uplugins(fs, Path::parse(text_of(tree.root()))).size(), 1u);
}

TEST(SearchRealTree, RefusedSubfolderIsSkippedAndItsSiblingsSearched) {
#ifdef _WIN32
  GTEST_SKIP() << "refusal through POSIX permissions and a uid switch; checked on POSIX systems";
#else
  TempTree tree;
  tree.file("A/a.uplugin");
  tree.file("Closed/c.uplugin");
  tree.file("Closed/Deeper/d.uplugin");
  tree.file("Z/z.uplugin");
  tree.file("top.uplugin");
  std::filesystem::permissions(tree / "Closed", std::filesystem::perms::none);
  bool skipped = false;
  const std::string result = testing::run_as_nobody(
      tree,
      [&] {
        std::string lines;
        for (const std::string& line : relative_results(
                 find_uplugins(system_file_system(), Path::parse(text_of(tree.root()))),
                 tree.root())) {
          lines += line + "\n";
        }
        return lines;
      },
      skipped);
  if (skipped) GTEST_SKIP() << "cannot run as uid/gid 65534 here";
  EXPECT_EQ(result.rfind("top.uplugin\n", 0), 0u) << result;
  EXPECT_NE(result.find("A\\a.uplugin\n"), std::string::npos) << result;
  EXPECT_NE(result.find("Z\\z.uplugin\n"), std::string::npos) << result;
  EXPECT_EQ(std::count(result.begin(), result.end(), '\n'), 3) << result;
#endif
}

TEST(SearchRealTree, RefusedSearchFolderGivesNothing) {
#ifdef _WIN32
  GTEST_SKIP() << "refusal through POSIX permissions and a uid switch; checked on POSIX systems";
#else
  TempTree tree;
  tree.file("Closed/c.uplugin");
  std::filesystem::permissions(
      tree / "Closed", std::filesystem::perms::owner_exec | std::filesystem::perms::others_exec);
  bool skipped = false;
  const std::string result = testing::run_as_nobody(
      tree,
      [&] {
        return std::to_string(
            find_uplugins(system_file_system(), Path::parse(text_of(tree / "Closed"))).size());
      },
      skipped);
  if (skipped) GTEST_SKIP() << "cannot run as uid/gid 65534 here";
  EXPECT_EQ(result, "0");
#endif
}

}  // namespace
}  // namespace um
