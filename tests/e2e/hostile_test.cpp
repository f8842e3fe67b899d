// Hostile inputs: each ends in an orderly result (a manifest, or the error
// report and exit status 1) within seconds and with bounded memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "harness.hpp"

namespace {

namespace fs = std::filesystem;
using e2e::run_tool;

constexpr long kMiB = 1024;  // max_rss_kb units per MiB

e2e::RunResult run_on(const e2e::TempDir& dir) {
  return run_tool({.args = {"X"}, .input = "\n", .cwd = dir.path(), .timeout_seconds = 120});
}

bool starts_with(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

TEST(Hostile, DescriptorsBeyondTheReadersLimitsFailInOrder) {
  struct Case { const char* name; std::string bytes; const char* last_line; };
  const Case cases[] = {
      {"a million nested brackets", std::string(1000000, '['),
       "demjson3.JSONDecodeError: An unexpected failure occured"},
      {"an integer of a hundred million digits", "1e100000000",
       "demjson3.JSONDecodeError: An unexpected failure occured"},
      {"ten megabytes of commas", std::string(10 << 20, ','),
       "demjson3.JSONDecodeError: Can not decode value starting with character ','"},
      {"ten megabytes of elisions", "[" + std::string(10 << 20, ',') + "]",
       "TypeError: Object of type _undefined_class is not JSON serializable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::TempDir dir;
    dir.write("X/P.uplugin", c.bytes);
    auto r = run_on(dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(e2e::last_line(r.err), c.last_line);
    EXPECT_FALSE(fs::exists(dir.path() / "new.upluginmanifest"));
    EXPECT_LT(r.max_rss_kb, 2048 * kMiB);
  }
}

TEST(Hostile, NulBytesAreRefusedNotRecorded) {
  e2e::TempDir dir;
  dir.write("X/P.uplugin", std::string(200u << 20, '\0'));
  auto r = run_on(dir);
  EXPECT_EQ(r.status, 1);
  const std::string last = e2e::last_line(r.err);
  EXPECT_TRUE(starts_with(last, "demjson3.JSONDecodeError: ") || starts_with(last, "LookupError: "))
      << last;
  EXPECT_FALSE(fs::exists(dir.path() / "new.upluginmanifest"));
  EXPECT_LT(r.max_rss_kb, 2048 * kMiB);  // bytes and text of 200 MB, nothing more
}

TEST(Hostile, HundredMegabyteStringIsWrittenWhole) {
  e2e::TempDir dir;
  const size_t n = 100u << 20;
  dir.write("X/P.uplugin", "[\"" + std::string(n, 'q') + "\"]");
  auto r = run_on(dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string head = "{\n  \"Contents\": [\n    {\n      \"File\": \"../../../P.uplugin\",\n"
                           "      \"Descriptor\": [\n        \"";
  const std::string tail = "\"\n      ]\n    }\n  ]\n}";
  EXPECT_EQ(fs::file_size(dir.path() / "new.upluginmanifest"),
            2 + 2 * (head.size() + n + tail.size() + 9));
  // At most 12 bytes per descriptor byte: bytes, text, the string value, the
  // JSON text and the file bytes, with no copy of the record on the way.
  EXPECT_LT(r.max_rss_kb, 1200 * kMiB);
}

TEST(Hostile, DeepValueIsWrittenWithoutExhaustingTheStack) {
  e2e::TempDir dir;
  const int depth = 3000;
  dir.write("X/P.uplugin", std::string(depth, '[') + std::string(depth, ']'));
  auto r = run_on(dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_GT(fs::file_size(dir.path() / "new.upluginmanifest"), size_t(depth) * depth * 2);
}

TEST(Hostile, DeepTreeWithLongNamesEndsInOrder) {
  e2e::TempDir dir;
  dir.mkdir("X");
  // 30 levels of 255-byte names: far beyond PATH_MAX, so each level is made
  // relative to the one above it.
  int fd = ::open((dir.path() / "X").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  for (int level = 0; level < 30; ++level) {
    const std::string name(255, char('a' + level % 26));
    ASSERT_EQ(::mkdirat(fd, name.c_str(), 0777), 0);
    int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    ASSERT_GE(next, 0);
    fd = next;
  }
  int leaf = ::openat(fd, "Leaf.uplugin", O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(leaf, 0);
  ASSERT_EQ(::write(leaf, "{}", 2), 2);
  ::close(leaf);
  ::close(fd);
  auto r = run_on(dir);
  // Either the whole tree is searched, or the system refuses the long path and
  // the run says so; never a crash.
  if (r.status != 0) {
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(starts_with(e2e::last_line(r.err), "OSError: ")) << r.err;
  } else {
    EXPECT_NE(r.out.find("/Leaf.uplugin\n"), std::string::npos);
  }
  // TempDir cannot remove what lies beyond PATH_MAX with one path; unwind it.
  std::string chain = (dir.path() / "X").string();
  ASSERT_EQ(std::system(("cd '" + chain + "' && rm -rf -- */ 2>/dev/null; true").c_str()), 0);
}

TEST(Hostile, NamesThatAreNotUtf8KeepTheirBytesOnTheConsole) {
  if (e2e::windows_tool()) GTEST_SKIP() << "Windows names are UTF-16; Wine shows such bytes as U+FFFD";
  e2e::TempDir dir;
  dir.write("X/\xff\xfe.uplugin", "{}");
  auto r = run_on(dir);
  EXPECT_EQ(r.out.substr(0, 20), "../../../\xff\xfe.uplugin\n");
  // UTF-16 cannot hold such a name: the manifest is opened, then refused.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(e2e::last_line(r.err),
            "UnicodeEncodeError: 'utf-16' codec can't encode character '\\udcff' in position 51: "
            "surrogates not allowed")
      << r.err;
  EXPECT_EQ(fs::file_size(dir.path() / "new.upluginmanifest"), 0u);
}

TEST(Hostile, LinkLoopsAreSkipped) {
  e2e::TempDir dir;
  dir.mkdir("X");
  fs::create_symlink("Self.uplugin", dir.path() / "X/Self.uplugin");
  fs::create_directory_symlink("B", dir.path() / "X/A");
  fs::create_directory_symlink("A", dir.path() / "X/B");
  auto r = run_on(dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("Json file written to new.upluginmanifest\n", 0), 0u) << r.out;
}

}  // namespace
