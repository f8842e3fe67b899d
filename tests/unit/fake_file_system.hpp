// A scripted FileSystem for the search tests: listings, folder tests and
// regular-file tests answer from tables keyed by the text form of the path,
// any of them may be scripted to fail with a given kind, and every query is
// logged so a test can see what was asked and in which order. A query that
// was not scripted fails as "not found".
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/filesystem.hpp"
#include "unicode.hpp"

namespace um::testing {

inline FolderEntry file_entry(std::u32string name) { return {std::move(name), false, false}; }
inline FolderEntry folder_entry(std::u32string name) { return {std::move(name), false, true}; }
inline FolderEntry link_entry(std::u32string name) { return {std::move(name), true, false}; }

class FakeFileSystem final : public FileSystem {
 public:
  /// A folder with these entries: its listing, its folder test, and a true
  /// regular-file test for every entry that is neither a folder nor a link.
  void add_folder(const std::u32string& path, std::vector<FolderEntry> entries) {
    for (const FolderEntry& entry : entries) {
      if (!entry.is_folder && !entry.is_symlink) regular[child(path, entry.name)] = true;
    }
    folder_tests[path] = true;
    listings[path] = std::move(entries);
  }

  static std::u32string child(const std::u32string& folder, const std::u32string& name) {
    if (folder.empty() || folder == U".") return name;
    return folder.back() == U'\\' ? folder + name : folder + U"\\" + name;
  }

  std::map<std::u32string, std::vector<FolderEntry>> listings;
  std::map<std::u32string, bool> folder_tests;
  std::map<std::u32string, bool> regular;
  std::map<std::u32string, FsErrorKind> listing_errors;
  /// Per-call answers for listings, taken one per call before the tables
  /// above: nothing means "answer from the tables".
  std::map<std::u32string, std::deque<std::optional<FsErrorKind>>> listing_script;
  std::map<std::u32string, FsErrorKind> folder_test_errors;
  std::map<std::u32string, FsErrorKind> regular_errors;
  std::vector<std::string> log;  // "list P", "is_folder P", "is_regular_file P"

  std::vector<FolderEntry> list_folder(const std::u32string& path) override {
    note("list", path);
    if (auto script = listing_script.find(path);
        script != listing_script.end() && !script->second.empty()) {
      const std::optional<FsErrorKind> next = script->second.front();
      script->second.pop_front();
      if (next) throw FsError(*next, "scripted failure: '" + unicode::to_utf8(path) + "'");
    }
    return answer(listings, listing_errors, path);
  }
  bool is_folder(const std::u32string& path) override {
    note("is_folder", path);
    return answer(folder_tests, folder_test_errors, path);
  }
  bool is_regular_file(const std::u32string& path) override {
    note("is_regular_file", path);
    return answer(regular, regular_errors, path);
  }
  std::uint64_t file_size(const std::u32string&) override { unused(); }
  std::unique_ptr<InputFile> open_read(const std::u32string&) override { unused(); }
  std::unique_ptr<OutputFile> open_write(const std::u32string&) override { unused(); }
  std::optional<std::u32string> full_path(const std::u32string&) override { unused(); }
  std::u32string current_folder() override { unused(); }

 private:
  [[noreturn]] static void unused() { throw std::logic_error("not scripted in the fake"); }

  void note(const char* what, const std::u32string& path) {
    log.push_back(std::string(what) + " " + unicode::to_utf8(path));
  }

  template <class T>
  static T answer(const std::map<std::u32string, T>& answers,
                  const std::map<std::u32string, FsErrorKind>& errors, const std::u32string& path) {
    if (auto error = errors.find(path); error != errors.end()) {
      throw FsError(error->second, "scripted failure: '" + unicode::to_utf8(path) + "'");
    }
    if (auto found = answers.find(path); found != answers.end()) return found->second;
    throw FsError(FsErrorKind::NotFound, "not scripted: '" + unicode::to_utf8(path) + "'");
  }
};

}  // namespace um::testing
