// The Path value: parsing a Windows-form text into drive, root and parts, the
// lexical parent, appending a name and the text form. Everything here works on
// the text alone; nothing asks the file system or the current folder.
#include "path.hpp"

#include <utility>

namespace um {

namespace {

constexpr char32_t kSeparator = U'\\';
constexpr char32_t kAltSeparator = U'/';
constexpr std::u32string_view kExtendedPrefix = U"\\\\?\\";
constexpr std::u32string_view kUncMarker = U"UNC\\";
constexpr std::u32string_view kCurrentMark = U".";
constexpr std::u32string_view kEmptyText = U".";

bool is_ascii_letter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

/// The character at `i`, or 0 past the end (0 never equals a separator).
char32_t at(std::u32string_view text, std::size_t i) { return i < text.size() ? text[i] : 0; }

struct RootSplit {
  std::u32string drive;
  std::u32string root;
  std::u32string rest;
};

/// Splits a text that holds "\" separators only into drive, root and the rest
/// below them.
RootSplit split_root(std::u32string_view text) {
  std::u32string prefix;
  std::u32string body(text);
  if (body.starts_with(kExtendedPrefix)) {
    prefix = kExtendedPrefix;
    body.erase(0, kExtendedPrefix.size());
    // "\\?\UNC\server\share" reads as the share "\\server\share" behind the
    // prefix "\\?\UNC": the separator after UNC stays and one more goes in
    // front of it, so the share has its two leading separators.
    if (body.starts_with(kUncMarker)) {
      prefix += body.substr(0, kUncMarker.size() - 1);
      body.replace(0, kUncMarker.size() - 1, 1, kSeparator);
    }
  }

  // Share form: two separators, a server name, a separator, a non-empty share.
  if (at(body, 0) == kSeparator && at(body, 1) == kSeparator && at(body, 2) != kSeparator) {
    const std::size_t server_end = body.find(kSeparator, 2);
    if (server_end != std::u32string::npos) {
      std::size_t share_end = body.find(kSeparator, server_end + 1);
      // A server name followed by its separator and nothing more names no
      // share: "\\server\" is the root folder "server", like "\\server".
      if (share_end != server_end + 1 && server_end + 1 < body.size()) {
        if (share_end == std::u32string::npos) share_end = body.size();
        RootSplit split;
        split.drive =
            prefix.empty() ? body.substr(0, share_end) : prefix + body.substr(1, share_end - 1);
        split.root = kSeparator;
        if (share_end < body.size()) split.rest = body.substr(share_end + 1);
        return split;
      }
    }
  }

  RootSplit split;
  split.drive = prefix;
  std::size_t pos = 0;
  if (at(body, 1) == U':' && is_ascii_letter(at(body, 0))) {
    split.drive += body.substr(0, 2);
    pos = 2;
  }
  if (at(body, pos) == kSeparator) {
    split.root = kSeparator;
    while (at(body, pos) == kSeparator) ++pos;
  }
  split.rest = body.substr(pos);
  return split;
}

}  // namespace

Path Path::parse(std::u32string_view text) {
  Path path;
  if (text.empty()) return path;

  std::u32string normal(text);
  for (char32_t& c : normal) {
    if (c == kAltSeparator) c = kSeparator;
  }

  RootSplit split = split_root(normal);
  const std::u32string_view rest = split.rest;
  path.drive_ = std::move(split.drive);
  path.root_ = std::move(split.root);
  if (!path.drive_.empty() || !path.root_.empty()) path.parts_.push_back(path.drive_ + path.root_);

  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = rest.find(kSeparator, start);
    if (end == std::u32string_view::npos) end = rest.size();
    const std::u32string_view piece = rest.substr(start, end - start);
    if (!piece.empty() && piece != kCurrentMark) path.parts_.emplace_back(piece);
    start = end + 1;
  }
  return path;
}

Path Path::parent() const {
  if (parts_.size() == 1 && (!drive_.empty() || !root_.empty())) return *this;
  Path result = *this;
  if (!result.parts_.empty()) result.parts_.pop_back();
  return result;
}

Path Path::append(std::u32string_view name) const {
  Path result = *this;
  result.parts_.emplace_back(name);
  return result;
}

std::u32string Path::text() const {
  std::u32string result;
  std::size_t first_name = 0;
  if (!drive_.empty() || !root_.empty()) {
    result = drive_ + root_;
    first_name = 1;
  }
  for (std::size_t i = first_name; i < parts_.size(); ++i) {
    if (i > first_name) result += kSeparator;
    result += parts_[i];
  }
  if (result.empty()) result = kEmptyText;
  return result;
}

bool Path::has_names() const {
  const std::size_t first_name = drive_.empty() && root_.empty() ? 0 : 1;
  return parts_.size() > first_name;
}

std::u32string Path::appended_text(std::u32string_view text, bool has_names,
                                   std::u32string_view name) {
  std::u32string result;
  if (has_names) {
    result.reserve(text.size() + 1 + name.size());
    result.append(text);
    result += kSeparator;
  } else if (text != kEmptyText) {
    result.append(text);  // the drive and root, which need no separator after them
  }
  result.append(name);
  return result;
}

}  // namespace um
