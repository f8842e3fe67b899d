// The run driver through the real binary: the argument check, the prompt and
// the end of a run.
#include <gtest/gtest.h>

#include "harness.hpp"

namespace {

using e2e::run_tool;

constexpr const char* kNoInputLine =
    "Exception: No input provided. Please drag and drop extracted UE4 folder onto program.";

TEST(Driver, NoArgumentFailsWithItsMessageAndNothingOnStdout) {
  e2e::TempDir dir;
  auto r = run_tool({.args = {}, .input = "\n", .cwd = dir.path()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(e2e::last_line(r.err), kNoInputLine);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
