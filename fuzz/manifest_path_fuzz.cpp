// The manifest path string of a name appended below any folder is
// "../../../" followed by that name.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "manifest_path.hpp"
#include "unicode.hpp"

namespace {

// Only the current folder matters to the manifest path string here.
class CurrentFolderOnly final : public um::FileSystem {
 public:
  [[noreturn]] static void unused() { throw std::logic_error("unused"); }
  std::vector<um::FolderEntry> list_folder(const std::u32string&) override { unused(); }
  bool is_folder(const std::u32string&) override { unused(); }
  bool is_regular_file(const std::u32string&) override { unused(); }
  std::uint64_t file_size(const std::u32string&) override { unused(); }
  std::unique_ptr<um::InputFile> open_read(const std::u32string&) override { unused(); }
  std::unique_ptr<um::OutputFile> open_write(const std::u32string&) override { unused(); }
  std::optional<std::u32string> full_path(const std::u32string&) override { return std::nullopt; }
  std::u32string current_folder() override { return U"C:\\Games\\Current"; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first line is the folder, the rest the file name.
  const std::u32string input =
      um::unicode::from_utf8_escaped(std::string_view(reinterpret_cast<const char*>(data), size));
  const auto split = input.find(U'\n');
  if (split == std::u32string::npos) return 0;
  const std::u32string folder = input.substr(0, split);
  std::u32string name = input.substr(split + 1);
  // A listed name holds no separator and is not "." or "..".
  if (name.empty() || name == U"." || name == U".." ||
      name.find_first_of(U"\\/") != std::u32string::npos) {
    return 0;
  }
  // Windows-only name rules (trailing dots and spaces, ":" streams) are the
  // full-path service's; without it names stand as they are.
  if (name.find(U':') != std::u32string::npos) return 0;
  CurrentFolderOnly fs;
  const um::Path main_folder = um::Path::parse(folder);
  // Extended and device texts ("\\?\", "\\.\") are taken as they stand, so a
  // bare prefix with no volume behind it is no folder anything can be found in.
  const std::u32string folder_text = main_folder.text();
  if (folder_text.starts_with(U"\\\\?\\") || folder_text.starts_with(U"\\\\.\\")) {
    if (main_folder.parts().size() < 2) return 0;
  }
  // A folder name holding ":" is possible on POSIX, never on Windows, and the
  // Windows path rules read it as a drive once the parts before it are
  // normalised away ("Mo.\..\c:"); such folders are left to the unit tests.
  for (const auto& part : main_folder.parts()) {
    if (part.find(U':') != std::u32string::npos) return 0;
  }
  // Only folders whose text form reads back as themselves are what a search
  // hands over.
  if (um::Path::parse(folder_text) != main_folder) return 0;
  const um::Path uplugin = main_folder.append(name);
  if (um::manifest_path_string(fs, uplugin, main_folder) != U"../../../" + name) std::abort();
  return 0;
}
