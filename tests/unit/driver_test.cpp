// The run driver over the real file system with one fault injected: a
// descriptor that vanishes, or turns into a folder, between the search and
// its reading. The run ends with that descriptor's path as its last line and
// writes no manifest.
#include "driver.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "failure.hpp"
#include "platform/console.hpp"
#include "platform/filesystem.hpp"
#include "unicode.hpp"

namespace {

namespace fs = std::filesystem;
using um::unicode::from_utf8;
using um::unicode::to_utf8;

class CapturingConsole final : public um::Console {
 public:
  // Takes the argument list by value and moves it in, so arguments() can hand out a fresh copy on
  // each call while the fake keeps its own.
  explicit CapturingConsole(std::vector<std::u32string> args) : args_(std::move(args)) {}
  std::vector<std::u32string> arguments() override { return args_; }
  // Standard output gathers in one string: lines get a "\n" here, while prompt() adds its text
  // without one. A test can therefore compare everything printed, in order, with a single literal.
  void write_line(const std::u32string& text) override { out += to_utf8(text) + "\n"; }
  void write_error(const std::string& text) override { err += text; }
  // Answers at once with an empty text, so a run that reaches its closing prompt does not block
  // the test.
  std::u32string prompt(const std::u32string& text) override {
    out += to_utf8(text);
    return U"";
  }
  void check_interrupt() override {}
  std::string out, err;

 private:
  std::vector<std::u32string> args_;
};

// The machine's file system, but the file named `victim` is changed by
// `change` right before the tool asks for its size.
class ChangingFileSystem final : public um::FileSystem {
 public:
  // `victim` must be spelled exactly as the tool will spell the path, since file_size() compares
  // the texts and does not resolve them.
  ChangingFileSystem(std::u32string victim, std::function<void()> change)
      : victim_(std::move(victim)), change_(std::move(change)) {}
  std::vector<um::FolderEntry> list_folder(const std::u32string& p) override { return real_.list_folder(p); }
  bool is_folder(const std::u32string& p) override { return real_.is_folder(p); }
  bool is_regular_file(const std::u32string& p) override { return real_.is_regular_file(p); }
  std::uint64_t file_size(const std::u32string& p) override {
    // The exchange empties change_ before the old function runs, so the fault happens at most
    // once; later size queries for the same path go straight to the real file system.
    if (p == victim_ && change_) std::exchange(change_, nullptr)();
    return real_.file_size(p);
  }
  std::unique_ptr<um::InputFile> open_read(const std::u32string& p) override { return real_.open_read(p); }
  std::unique_ptr<um::OutputFile> open_write(const std::u32string& p) override { return real_.open_write(p); }
  std::optional<std::u32string> full_path(const std::u32string& p) override { return real_.full_path(p); }
  std::u32string current_folder() override { return real_.current_folder(); }

 private:
  um::FileSystem& real_ = um::system_file_system();
  std::u32string victim_;
  std::function<void()> change_;
};

// Besides native paths with "/", this covers Windows paths built from a literal such as
// "X/Gone.uplugin", where the inner "/" survives in the path's text and would not equal the tool's
// form.
std::u32string windows_form(const fs::path& p) {
  std::u32string text = from_utf8(p.string());
  for (char32_t& c : text) {
    if (c == U'/') c = U'\\';
  }
  return text;
}

TEST(DriverFaults, DescriptorChangedAfterTheSearchEndsTheRunWithoutAManifest) {
  // `change` is a plain function pointer, which lambdas without captures convert to, so the
  // victim's path comes in as an argument. `last_line` is only the start of the expected message.
  struct Case { const char* name; void (*change)(const fs::path&); const char* last_line; };
  const Case cases[] = {
#ifdef _WIN32
      {"deleted", [](const fs::path& f) { fs::remove(f); }, "OSError: [WinError 2] "},
#else
      {"deleted", [](const fs::path& f) { fs::remove(f); },
       "OSError: [Errno 2] No such file or directory"},
#endif
#ifndef _WIN32
      // Windows gives a folder the size 0, so there the reader takes a
      // folder for an empty descriptor (see the test below).
      {"replaced by a folder", [](const fs::path& f) { fs::remove(f); fs::create_directory(f); },
       "OSError: [Errno 21] Is a directory"},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path root = fs::temp_directory_path() / ("um-driver-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "X");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the run looks at it.
    std::ofstream(root / "X/Gone.uplugin") << "{\"a\": 1}";
    const fs::path victim = root / "X/Gone.uplugin";
    ChangingFileSystem fsys(windows_form(victim), [&] { c.change(victim); });
    CapturingConsole console({U"tool", windows_form(root / "X")});
    try {
      um::run(console, fsys);
      // Records a failure without throwing or returning, so the checks and the cleanup below still
      // happen.
      ADD_FAILURE() << "the run went on";
    } catch (const um::Failure& failure) {
      EXPECT_EQ(std::string(failure.what()).rfind(c.last_line, 0), 0u) << failure.what();
    }
    // The path was printed before the reading failed, and nothing followed it: neither a
    // written-manifest line nor the prompt.
    EXPECT_EQ(console.out, "../../../Gone.uplugin\n");
    // The manifest would land beside the folder given as argument, so for root/X it is looked for
    // in root, and before the cleanup removes that.
    EXPECT_FALSE(fs::exists(root / "new.upluginmanifest"));
    fs::remove_all(root);
  }
}

#ifdef _WIN32
TEST(DriverFaults, DescriptorReplacedByAFolderReadsAsEmptyOnWindows) {
  const fs::path root = fs::temp_directory_path() / ("um-driver-folder-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "X");
  std::ofstream(root / "X/Gone.uplugin") << "{\"a\": 1}";
  const fs::path victim = root / "X/Gone.uplugin";
  ChangingFileSystem fsys(windows_form(victim), [&] { fs::remove(victim); fs::create_directory(victim); });
  CapturingConsole console({U"tool", windows_form(root / "X")});
  EXPECT_NO_THROW(um::run(console, fsys));
  // Only the beginning is compared; what the run prints after the empty-file notice is left open.
  EXPECT_EQ(console.out.rfind("../../../Gone.uplugin\nUplugin file is empty? May not have extracted properly.\n", 0), 0u)
      << console.out;
  EXPECT_TRUE(fs::exists(root / "new.upluginmanifest"));
  fs::remove_all(root);
}
#endif

}  // namespace
