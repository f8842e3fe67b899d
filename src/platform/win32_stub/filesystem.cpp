// STAND-IN ONLY, for the Windows cross build before the real Win32 file-system
// layer (src/platform/win32/filesystem.cpp) lands; CMakeLists.txt compiles this
// file only while that one is absent. Every call fails.
#include "platform/filesystem.hpp"

#include "failure.hpp"

namespace um {
namespace {

[[noreturn]] void unavailable() {
  throw FsError(FsErrorKind::Other, "the Win32 file-system layer is not built in yet (stand-in)");
}

class StandInFileSystem final : public FileSystem {
 public:
  std::vector<FolderEntry> list_folder(const std::u32string&) override { unavailable(); }
  bool is_folder(const std::u32string&) override { unavailable(); }
  bool is_regular_file(const std::u32string&) override { unavailable(); }
  std::uint64_t file_size(const std::u32string&) override { unavailable(); }
  std::unique_ptr<InputFile> open_read(const std::u32string&) override { unavailable(); }
  std::unique_ptr<OutputFile> open_write(const std::u32string&) override { unavailable(); }
  std::optional<std::u32string> full_path(const std::u32string&) override { unavailable(); }
  std::u32string current_folder() override { unavailable(); }
};

}  // namespace

FileSystem& system_file_system() {
  static StandInFileSystem fs;
  return fs;
}

}  // namespace um
