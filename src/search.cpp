// The descriptor search. It walks the search folder and every folder below it
// that is reached through real folders (never through symbolic links) and
// collects, in search order, each entry named "*.uplugin" that is a regular
// file. A visit of a folder lists it twice: once to take its matches, once to
// descend into its subfolders, so all matches of a folder come before anything
// below it. The walk keeps its own stack of pending listings instead of
// recursing, so a deep tree cannot exhaust the call stack; at most one listing
// is open at a time, since each listing arrives whole.
#include "search.hpp"

#include <optional>
#include <string>
#include <unordered_set>

#include "unicode.hpp"

namespace um {
namespace {

constexpr std::u32string_view kSuffix = U".uplugin";
constexpr char32_t kDotlessSmallI = U'\u0131';
// Joins lower-cased parts into one set key; no name can hold it.
constexpr char32_t kKeySeparator = U'\0';

/// A folder whose visit is under way: its descent listing and how far the
/// descent has got. The folder's Path is not kept: the stack of visits is the
/// chain of folders from the search folder down, so a match's Path is built
/// from the names along it, and only matches need one.
struct Pending {
  std::u32string name;  // the folder's name in its parent's listing; empty for the search folder
  std::u32string text;  // the folder's text form, as Path::text gives it
  std::u32string key;   // the folder's lower-cased parts, for the produced-path set
  std::vector<FolderEntry> entries;
  std::size_t next = 0;
};

class Search {
 public:
  Search(FileSystem& fs, const Path& main_folder, const std::function<void()>& check_interrupt)
      : fs_(fs), main_folder_(main_folder), check_interrupt_(check_interrupt) {}

  std::vector<Path> run() {
    std::u32string key;
    for (const std::u32string& part : main_folder_.parts()) append_key(key, part);
    begin_visit(Pending{{}, main_folder_.text(), std::move(key), {}, 0});
    while (!stack_.empty()) {
      Pending& top = stack_.back();
      if (top.next == top.entries.size()) {
        stack_.pop_back();
        continue;
      }
      const FolderEntry& entry = top.entries[top.next++];
      bool folder = entry.is_folder;
      if (entry.is_symlink) {
        // A link to a folder is never entered, yet its folder test is still
        // made: a permission refusal there ends the visit of this folder
        // (its parent goes on), and errors that are not tolerated pass on.
        try {
          fs_.is_folder(child_text(entry.name));
        } catch (const FsError& error) {
          if (error.permission_denied()) {
            stack_.pop_back();
            continue;
          }
          if (!error.tolerated()) throw;
        }
        folder = false;
      }
      if (!folder) continue;
      Pending child{entry.name, child_text(entry.name), top.key, {}, 0};
      append_key(child.key, entry.name);
      begin_visit(std::move(child));  // may grow the stack: `top` is not used after
    }
    return std::move(uplugins_);
  }

 private:
  static void append_key(std::u32string& key, std::u32string_view part) {
    key += kKeySeparator;
    key += unicode::full_lower(part);
  }

  // The text form of the entry `name` of the folder on top of the stack.
  std::u32string child_text(std::u32string_view name) const {
    const bool has_names = stack_.size() > 1 || main_folder_.has_names();
    return Path::appended_text(stack_.back().text, has_names, name);
  }

  // The Path of the entry `name` of `folder`, whose parent is on top of the
  // stack (none for the search folder).
  Path path_of(const Pending& folder, std::u32string_view name) const {
    Path path = main_folder_;
    if (!stack_.empty()) {
      for (auto it = stack_.begin() + 1; it != stack_.end(); ++it) path = path.append(it->name);
      path = path.append(folder.name);
    }
    return path.append(name);
  }

  // Lists a folder, or gives nothing when the listing is refused for lack of
  // permission.
  std::optional<std::vector<FolderEntry>> list(const std::u32string& folder) {
    if (check_interrupt_) check_interrupt_();
    try {
      return fs_.list_folder(folder);
    } catch (const FsError& error) {
      if (error.permission_denied()) return std::nullopt;
      throw;
    }
  }

  // The match step of `folder`, then its descent listing pushed for the walk.
  void begin_visit(Pending folder) {
    if (std::optional<std::vector<FolderEntry>> entries = list(folder.text)) {
      const bool has_names = !stack_.empty() || main_folder_.has_names();
      for (const FolderEntry& entry : *entries) {
        if (!matches_uplugin_name(entry.name)) continue;
        std::u32string match_key = folder.key;
        append_key(match_key, entry.name);
        if (produced_.contains(match_key)) continue;
        bool regular = false;
        try {
          regular = fs_.is_regular_file(Path::appended_text(folder.text, has_names, entry.name));
        } catch (const FsError& error) {
          if (!error.tolerated()) throw;  // a permission refusal ends the run too
        }
        if (regular) uplugins_.push_back(path_of(folder, entry.name));
        produced_.insert(std::move(match_key));
      }
    }
    if (std::optional<std::vector<FolderEntry>> entries = list(folder.text)) {
      folder.entries = std::move(*entries);
      stack_.push_back(std::move(folder));
    }
  }

  FileSystem& fs_;
  const Path& main_folder_;
  const std::function<void()>& check_interrupt_;
  std::vector<Path> uplugins_;
  std::unordered_set<std::u32string> produced_;
  std::vector<Pending> stack_;
};

}  // namespace

bool matches_uplugin_name(std::u32string_view name) {
  if (name.size() < kSuffix.size()) return false;
  const std::u32string_view tail = name.substr(name.size() - kSuffix.size());
  if (tail[0] != kSuffix[0]) return false;  // the dot is compared exactly
  for (std::size_t i = 1; i < kSuffix.size(); ++i) {
    const char32_t c = tail[i];
    const char32_t wanted = kSuffix[i];
    if (unicode::simple_lower(c) == wanted) continue;
    if (wanted == U'i' && c == kDotlessSmallI) continue;
    return false;
  }
  return true;
}

std::vector<Path> find_uplugins(FileSystem& fs, const Path& main_folder,
                                const std::function<void()>& check_interrupt) {
  try {
    if (!fs.is_folder(main_folder.text())) return {};
  } catch (const FsError& error) {
    if (error.tolerated()) return {};
    throw;
  }
  return Search(fs, main_folder, check_interrupt).run();
}

}  // namespace um
