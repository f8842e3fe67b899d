// Faults a real machine can produce: a full disk, rights the tool lacks, and
// Ctrl+C at the prompt or between descriptors. Each ends in an orderly result
// and loses nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "harness.hpp"

namespace {

namespace fs = std::filesystem;
using e2e::run_tool;

constexpr const char* kPrompt = "Export complete! Press enter to exit. ";

TEST(Faults, FullDiskFailsTheWriteWithoutAnnouncingIt) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
  e2e::TempDir dir;
  dir.write("X/P.uplugin", "{}");
  fs::create_symlink("/dev/full", dir.path() / "new.upluginmanifest");
  auto r = run_tool({.args = {"X"}, .input = "\n", .cwd = dir.path()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "../../../P.uplugin\n");
  const char* full = e2e::windows_tool() ? "OSError: [WinError 112] " : "OSError: [Errno 28] No space left on device";
  EXPECT_EQ(e2e::last_line(r.err).rfind(full, 0), 0u) << r.err;
}

// Root ignores file rights, so these runs drop to an unprivileged user.
class AsNobody : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!e2e::can_drop_privileges()) GTEST_SKIP() << "needs root to run the tool as an unprivileged user";
  }
  e2e::RunResult run(const e2e::TempDir& dir, const std::string& folder) {
    // A copy of the tool in the open temporary folder, since the build
    // folder may lie where the unprivileged user cannot reach it.
    const fs::path binary = dir.path() / "uplugin-manifest";
    fs::copy_file(e2e::tool_binary(), binary, fs::copy_options::overwrite_existing);
    fs::permissions(binary, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    auto r = run_tool({.args = {folder}, .input = "\n", .cwd = dir.path(), .as_user = e2e::kNobody,
                       .binary = binary});
    if (r.status == e2e::kCannotDrop || r.status == e2e::kCannotStart) {
      ADD_FAILURE() << "could not run the tool as uid " << e2e::kNobody;
    }
    return r;
  }
};

TEST_F(AsNobody, UnreadableDescriptorEndsTheRunAfterItsPathLine) {
  e2e::TempDir dir;
  const auto file = dir.write("X/Locked.uplugin", "{}");
  fs::permissions(file, fs::perms::none);
  auto r = run(dir, "X");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "../../../Locked.uplugin\n");
  EXPECT_EQ(e2e::last_line(r.err).rfind("OSError: [Errno 13] Permission denied", 0), 0u) << r.err;
  EXPECT_FALSE(fs::exists(dir.path() / "new.upluginmanifest"));
}

TEST_F(AsNobody, RefusedSubfolderIsSkippedAndTheRestIsFound) {
  e2e::TempDir dir;
  dir.write("X/Open/A.uplugin", "");
  dir.write("X/Shut/Hidden.uplugin", "");
  fs::permissions(dir.path() / "X/Shut", fs::perms::none);
  auto r = run(dir, "X");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "../../../Open/A.uplugin\nUplugin file is empty? May not have extracted properly.\n"
                   "Json file written to new.upluginmanifest\n" + std::string(kPrompt));
  EXPECT_EQ(r.err, "");
}

TEST(Faults, InterruptAtThePromptEndsTheRunAfterTheWrite) {
  e2e::TempDir dir;
  dir.mkdir("X");
  auto r = run_tool({.args = {"X"}, .cwd = dir.path(), .interrupt_when = kPrompt});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(e2e::last_line(r.err), "KeyboardInterrupt");
  EXPECT_TRUE(fs::exists(dir.path() / "new.upluginmanifest"));
}

TEST(Faults, InterruptBetweenDescriptorsWritesNoManifest) {
  e2e::TempDir dir;
  // Enough descriptors that the run is still reading when the signal lands.
  for (int i = 0; i < 10000; ++i) dir.write("X/P" + std::to_string(i) + ".uplugin", "{\"a\": [1, 2, 3]}");
  auto r = run_tool({.args = {"X"}, .cwd = dir.path(), .interrupt_when = "../../../"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(e2e::last_line(r.err), "KeyboardInterrupt");
  EXPECT_FALSE(fs::exists(dir.path() / "new.upluginmanifest"));
}

}  // namespace
