// Tests of the relative path and the Manifest path string, on Windows-form
// texts with a fake file system that supplies only a current folder (and, where
// a test asks for it, a full-path service).
#include "manifest_path.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "failure.hpp"
#include "unicode.hpp"

namespace um {
namespace {

std::u32string u32(std::string_view s) { return unicode::from_utf8(s); }
std::string u8(std::u32string_view s) { return unicode::to_utf8(s); }

/// A file system that knows only its current folder and, optionally, a
/// full-path service; every other question is a test fault.
class FakeFileSystem : public FileSystem {
 public:
  explicit FakeFileSystem(std::string current) : current_(u32(current)) {}

  std::function<std::optional<std::u32string>(const std::u32string&)> service;
  std::vector<std::u32string> asked;  // texts handed to the full-path service

  std::vector<FolderEntry> list_folder(const std::u32string&) override { throw unexpected(); }
  bool is_folder(const std::u32string&) override { throw unexpected(); }
  bool is_regular_file(const std::u32string&) override { throw unexpected(); }
  std::uint64_t file_size(const std::u32string&) override { throw unexpected(); }
  std::unique_ptr<InputFile> open_read(const std::u32string&) override { throw unexpected(); }
  std::unique_ptr<OutputFile> open_write(const std::u32string&) override { throw unexpected(); }
  std::optional<std::u32string> full_path(const std::u32string& path) override {
    asked.push_back(path);
    if (service) return service(path);
    return std::nullopt;
  }
  std::u32string current_folder() override { return current_; }

 private:
  static std::logic_error unexpected() {
    return std::logic_error("the manifest path string touched the file system");
  }
  std::u32string current_;
};

// The search folder as typed, the descriptor path's text as the search hands it
// over, the relative path and the Manifest path string; `current` is the
// process's current folder for the row.
struct Row {
  const char* folder;
  const char* descriptor;
  const char* relative;
  const char* manifest;
  const char* current = R"(C:\Game)";
};

void PrintTo(const Row& row, std::ostream* out) {
  *out << '"' << row.folder << "\" / \"" << row.descriptor << '"';
}

class DescriptorRows : public ::testing::TestWithParam<Row> {};

TEST_P(DescriptorRows, RelativePathAndManifestString) {
  const Row& row = GetParam();
  FakeFileSystem fs(row.current);
  const Path folder = Path::parse(u32(row.folder));
  const Path descriptor = Path::parse(u32(row.descriptor));
  EXPECT_EQ(u8(relative_path(fs, descriptor.text(), folder.text())), row.relative);
  EXPECT_EQ(u8(manifest_path_string(fs, descriptor, folder)), row.manifest);
}

INSTANTIATE_TEST_SUITE_P(
    ManifestPath, DescriptorRows,
    ::testing::Values(
        Row{R"(C:\Game\Plugins)", R"(C:\Game\Plugins\Foo\Foo.uplugin)", R"(Foo\Foo.uplugin)",
            "../../../Foo/Foo.uplugin"},
        Row{R"(C:\Game\Plugins)", R"(C:\Game\Plugins\Bar.uplugin)", "Bar.uplugin",
            "../../../Bar.uplugin"},
        Row{R"(C:\Game\Plugins)", R"(C:\Game\Plugins\Runtime\Net\Sock\Sock.uplugin)",
            R"(Runtime\Net\Sock\Sock.uplugin)", "../../../Runtime/Net/Sock/Sock.uplugin"},
        Row{R"(C:\Game\Plugins\)", R"(C:\Game\Plugins\Foo\Foo.uplugin)", R"(Foo\Foo.uplugin)",
            "../../../Foo/Foo.uplugin"},
        Row{"C:/Game/Plugins/", R"(C:\Game\Plugins\Foo\Foo.uplugin)", R"(Foo\Foo.uplugin)",
            "../../../Foo/Foo.uplugin"},
        Row{"Plugins", R"(Plugins\Foo\Foo.uplugin)", R"(Foo\Foo.uplugin)",
            "../../../Foo/Foo.uplugin"},
        Row{".", R"(Foo\Foo.uplugin)", R"(Foo\Foo.uplugin)", "../../../Foo/Foo.uplugin"},
        Row{R"(..\Other)", R"(..\Other\Foo\Foo.uplugin)", R"(Foo\Foo.uplugin)",
            "../../../Foo/Foo.uplugin"},
        Row{R"(D:\)", R"(D:\Foo\Foo.uplugin)", R"(Foo\Foo.uplugin)", "../../../Foo/Foo.uplugin"},
        // A drive-relative text on the current folder's drive is completed
        // against that folder, so this row runs with D:\Mods as the current
        // folder; on another drive both texts stay as written and agree too.
        Row{"D:", R"(D:Foo\Foo.uplugin)", R"(Foo\Foo.uplugin)", "../../../Foo/Foo.uplugin",
            R"(D:\Mods)"},
        Row{"D:", R"(D:Foo\Foo.uplugin)", R"(Foo\Foo.uplugin)", "../../../Foo/Foo.uplugin"},
        Row{R"(\Game\Plugins)", R"(\Game\Plugins\Foo\Foo.uplugin)", R"(Foo\Foo.uplugin)",
            "../../../Foo/Foo.uplugin"},
        Row{R"(\\server\share)", R"(\\server\share\Foo\Foo.uplugin)", R"(Foo\Foo.uplugin)",
            "../../../Foo/Foo.uplugin"},
        Row{R"(\\server\share\Plugins)", R"(\\server\share\Plugins\Foo\Foo.uplugin)",
            R"(Foo\Foo.uplugin)", "../../../Foo/Foo.uplugin"},
        Row{R"(\\?\C:\Game\Plugins)", R"(\\?\C:\Game\Plugins\Foo\Foo.uplugin)",
            R"(Foo\Foo.uplugin)", "../../../Foo/Foo.uplugin"},
        Row{R"(c:\game\plugins)", R"(c:\game\plugins\FooBar\FooBar.UPLUGIN)",
            R"(FooBar\FooBar.UPLUGIN)", "../../../FooBar/FooBar.UPLUGIN"},
        Row{R"(C:\Game\Plugins\..\Mods)", R"(C:\Game\Plugins\..\Mods\Foo\Foo.uplugin)",
            R"(Foo\Foo.uplugin)", "../../../Foo/Foo.uplugin"},
        // Without a full-path service nothing drops the trailing dot; both
        // texts keep "Plugins." alike, so the result is the same.
        Row{R"(C:\Game\Plugins.)", R"(C:\Game\Plugins.\Foo\Foo.uplugin)", R"(Foo\Foo.uplugin)",
            "../../../Foo/Foo.uplugin"},
        Row{R"(C:\Game\Plugins)", R"(C:\Game\Plugins\.uplugin)", ".uplugin", "../../../.uplugin"},
        // Names outside ASCII pass through untouched.
        Row{"C:\\Spiele\\\u00c4rger", "C:\\Spiele\\\u00c4rger\\\u00dcber\\\U0001F600.uplugin",
            "\u00dcber\\\U0001F600.uplugin", "../../../\u00dcber/\U0001F600.uplugin"}));

TEST(RelativePath, OutsideWhatTheSearchYields) {
  FakeFileSystem fs(R"(C:\Game)");
  struct Case {
    const char* path;
    const char* start;
    const char* relative;
  };
  const std::vector<Case> cases = {
      // Shared parts compare case-blind; the path's letter case is kept.
      {R"(C:\Game\Plugins\Foo\Foo.uplugin)", R"(C:\Game\PLUGINS\Sub)", R"(..\Foo\Foo.uplugin)"},
      {R"(C:\Game\Plugins)", R"(c:/game/plugins)", "."},
      {R"(C:\Game)", R"(C:\Game\a\b)", R"(..\..)"},
      {R"(C:\Other\x)", "Plugins", R"(..\..\Other\x)"},
      // Full lower-casing (not folding): "SS" and "ß" stay different, "İ"
      // lower-cases to "i" with a combining dot and so differs from "i".
      {"C:\\Stra\u00dfe\\x", "C:\\STRASSE", "..\\Stra\u00dfe\\x"},
      {"C:\\\u0130\\x", "C:\\\u0131", "..\\\u0130\\x"},
      {"C:\\\u00c9t\u00e9\\x", "C:\\\u00e9T\u00c9", "x"},
      // ".." below a root has nothing to climb; a relative ".." climbs the
      // current folder.
      {R"(C:\..\..\Game\x)", R"(C:\Game)", "x"},
      {R"(..\x)", R"(C:\)", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " against " + c.start);
    EXPECT_EQ(u8(relative_path(fs, u32(c.path), u32(c.start))), c.relative);
  }
}

TEST(ManifestPathString, EqualPathsGiveTheCurrentMark) {
  FakeFileSystem fs(R"(C:\Game)");
  const Path folder = Path::parse(U"C:\\Game\\Plugins");
  EXPECT_EQ(u8(manifest_path_string(fs, folder, folder)), "../../../.");
  EXPECT_EQ(u8(manifest_path_string(fs, Path::parse(U"C:\\Game\\Plugins\\Foo\\Foo.uplugin"),
                                    Path::parse(U"C:\\Game\\PLUGINS\\Sub"))),
            "../../../../Foo/Foo.uplugin");
}

TEST(RelativePath, UsesTheFullPathServiceWhenItAnswers) {
  FakeFileSystem fs(R"(C:\Unused)");
  // A service that completes against E:\Work and drops trailing dots of parts,
  // as Windows does.
  fs.service = [](const std::u32string& text) -> std::optional<std::u32string> {
    std::u32string full = text.size() > 1 && text[1] == U':' ? text : U"E:\\Work\\" + text;
    std::u32string cleaned;
    for (std::size_t i = 0; i < full.size(); ++i) {
      if (full[i] == U'.' && (i + 1 == full.size() || full[i + 1] == U'\\') && i > 0 &&
          full[i - 1] != U'.' && full[i - 1] != U'\\') {
        continue;
      }
      cleaned += full[i];
    }
    return cleaned;
  };
  EXPECT_EQ(u8(relative_path(fs, U"Plugins.\\Foo\\Foo.uplugin", U"Plugins.")), "Foo\\Foo.uplugin");
  EXPECT_EQ(u8(relative_path(fs, U"E:\\Work\\Plugins\\x", U"Plugins")), "x");
  // The service is handed each text after lexical normalisation.
  fs.asked.clear();
  (void)relative_path(fs, U"a/./b//c", U"a/b/../b");
  EXPECT_EQ(fs.asked, (std::vector<std::u32string>{U"a\\b", U"a\\b\\c"}));
}

TEST(RelativePath, FallbackJoinsBelowTheCurrentFolderAsWritten) {
  struct Case {
    const char* current;
    const char* path;
    const char* start;
    const char* relative;
  };
  const std::vector<Case> cases = {
      // A current folder that already ends in a separator gets no second one.
      {R"(C:\)", R"(x\y)", R"(C:\x)", "y"},
      {"C:/Game/", R"(x\y)", R"(C:\Game)", R"(x\y)"},
      // The drive of a drive-relative text matches the current one case-blind.
      {R"(D:\Mods)", R"(d:Foo\a)", R"(D:\Mods)", R"(Foo\a)"},
      // A share as the current folder. A share's text without its root
      // separator is drive-relative and stands for the current folder.
      {R"(\\srv\sh\Game)", R"(Foo\a)", R"(\\srv\sh\)", R"(Game\Foo\a)"},
      {R"(\\srv\sh\Game)", R"(Foo\a)", R"(\\srv\sh)", R"(Foo\a)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " against " + c.start + " in " + c.current);
    FakeFileSystem fs(c.current);
    EXPECT_EQ(u8(relative_path(fs, u32(c.path), u32(c.start))), c.relative);
  }
}

void expect_value_error(const std::function<void()>& call, const std::string& message) {
  try {
    call();
    ADD_FAILURE() << "no failure, expected: " << message;
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.kind(), kind::kValue);
    EXPECT_EQ(failure.message(), message);
  }
}

TEST(RelativePath, GuardFailures) {
  FakeFileSystem fs(R"(C:\Game)");
  auto relative = [&fs](const char* path, const char* start) {
    return [&fs, path, start] { (void)relative_path(fs, u32(path), u32(start)); };
  };
  expect_value_error(relative("", R"(C:\Game)"), "no path specified");
  expect_value_error(relative(R"(D:\x)", R"(C:\Game)"),
                     "path is on mount 'D:', start on mount 'C:'");
  expect_value_error(relative(R"(\\server\share\x)", R"(C:\Game)"),
                     R"(path is on mount '\\\\server\\share', start on mount 'C:')");
  // A relative start takes the current folder's drive; a rooted text has none.
  expect_value_error(relative(R"(\Game\x)", "Plugins"), "path is on mount '', start on mount 'C:'");
  // Quoting follows Python's repr of a string.
  expect_value_error(relative(R"(\\it's\share\x)", "C:"),
                     R"(path is on mount "\\\\it's\\share", start on mount 'C:')");
  expect_value_error(relative("\\\\a\"'b\\s\\x", "C:"),
                     R"(path is on mount '\\\\a"\'b\\s', start on mount 'C:')");
  // A tab, a no-break space, a printable letter and a name byte that is not
  // UTF-8 (held as the lone surrogate U+DCFF).
  expect_value_error(
      relative("\\\\h\tv\xc2\xa0\\\xc3\xa9\xff\\x", "C:"),
      "path is on mount '\\\\\\\\h\\tv\\xa0\\\\\xc3\xa9\\udcff', start on mount 'C:'");
}

}  // namespace
}  // namespace um
