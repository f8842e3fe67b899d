// Runs of the Windows build (under Wine) on the path forms only Windows has:
// drive letters, drive-relative texts, extended "\\?\" paths, share forms,
// names that match in any letter case, and trailing dots. Wine shows the
// machine's root folder as drive Z:, so a temporary folder /tmp/x is Z:\tmp\x.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.hpp"

namespace {

namespace fs = std::filesystem;
using e2e::run_tool;

constexpr const char* kPrompt = "Export complete! Press enter to exit. ";
constexpr const char* kDescriptor = "{\"FileVersion\": 3}";

/// The Windows form of a folder of this machine, as Wine shows it.
std::string windows_form(const fs::path& path) {
  std::string text = "Z:" + path.string();
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  return text;
}

class WindowsPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!e2e::windows_tool()) GTEST_SKIP() << "only the Windows build knows these path forms";
    dir_.write("Game/Foo/Foo.uplugin", kDescriptor);
  }
  const fs::path& root() const { return dir_.path(); }
  e2e::TempDir dir_;
};

TEST_F(WindowsPaths, ArgumentFormsFindTheSameDescriptorAndNameTheirOwnParent) {
  const std::string game = windows_form(root() / "Game");
  const std::string parent = windows_form(root());
  struct Case {
    std::string argument;
    std::string manifest_printed;
  };
  const std::vector<Case> cases{
      {game, parent + "\\new.upluginmanifest"},
      {"z:" + game.substr(2) + "\\", "z:" + parent.substr(2) + "\\new.upluginmanifest"},
      {"\\\\?\\" + game, "\\\\?\\" + parent + "\\new.upluginmanifest"},
      // A drive-relative text is completed against the current folder of
      // its drive; its lexical parent is the bare drive.
      {"Z:Game", "Z:new.upluginmanifest"},
      // Names are matched without regard to case, and a trailing dot of a
      // part is dropped, by the file system itself.
      {"GAME", "new.upluginmanifest"},
      {"Game.", "new.upluginmanifest"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    fs::remove(root() / "new.upluginmanifest");
    auto r = run_tool({.args = {c.argument}, .input = "\n", .cwd = root()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "../../../Foo/Foo.uplugin\nJson file written to " + c.manifest_printed + "\n" +
                         kPrompt);
    EXPECT_EQ(e2e::read_bytes(root() / "new.upluginmanifest"),
              e2e::utf16_manifest("{\n  \"Contents\": [\n    {\n      \"File\": \"../../../Foo/Foo.uplugin\",\n"
                                  "      \"Descriptor\": {\n        \"FileVersion\": 3\n      }\n    }\n  ]\n}"));
  }
}

TEST_F(WindowsPaths, ShareThatDoesNotExistIsEmptyAndItsManifestCannotBeWritten) {
  // A share root is its own parent, so the manifest would land in it.
  auto r = run_tool({.args = {"\\\\nohost\\noshare"}, .input = "\n", .cwd = root()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(e2e::last_line(r.err).rfind("OSError: ", 0), 0u) << r.err;
}

}  // namespace
