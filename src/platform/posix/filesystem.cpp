// Placeholder until this module is built.
#include <stdexcept>
#include "platform/filesystem.hpp"

namespace um {
namespace {
[[noreturn]] void unbuilt() { throw std::logic_error("not built yet"); }
class Unbuilt final : public FileSystem {
  std::vector<FolderEntry> list_folder(const std::u32string&) override { unbuilt(); }
  bool is_folder(const std::u32string&) override { unbuilt(); }
  bool is_regular_file(const std::u32string&) override { unbuilt(); }
  std::uint64_t file_size(const std::u32string&) override { unbuilt(); }
  std::unique_ptr<InputFile> open_read(const std::u32string&) override { unbuilt(); }
  std::unique_ptr<OutputFile> open_write(const std::u32string&) override { unbuilt(); }
  std::optional<std::u32string> full_path(const std::u32string&) override { unbuilt(); }
  std::u32string current_folder() override { unbuilt(); }
};
}  // namespace
FileSystem& system_file_system() { static Unbuilt fs; return fs; }
}  // namespace um
