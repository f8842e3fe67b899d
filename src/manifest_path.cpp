// The Manifest path string: a descriptor's location relative to the search
// folder, with "/" separators, behind "../../../". The relative path works on
// Windows-form texts: each is made absolute (through the platform's full-path
// service, or against the current folder when the service gives nothing),
// normalised lexically, split into drive and rest, and the two are compared
// part by part without regard to letter case.
#include "manifest_path.hpp"

#include <string_view>
#include <vector>

#include "display_form.hpp"
#include "failure.hpp"
#include "unicode.hpp"

namespace um {

namespace {

constexpr char32_t kSeparator = U'\\';
constexpr char32_t kAltSeparator = U'/';
constexpr std::u32string_view kCurrentMark = U".";
constexpr std::u32string_view kParentMark = U"..";
constexpr std::u32string_view kExtendedPrefix = U"\\\\?\\";
constexpr std::u32string_view kDevicePrefix = U"\\\\.\\";
constexpr std::u32string_view kManifestPrefix = U"../../../";

constexpr const char* kNoPathMessage = "no path specified";
constexpr const char* kMountMessageStart = "path is on mount ";
constexpr const char* kMountMessageMiddle = ", start on mount ";

bool is_separator(char32_t c) { return c == kSeparator || c == kAltSeparator; }

std::u32string with_backslashes(std::u32string_view text) {
  std::u32string result(text);
  for (char32_t& c : result) {
    if (c == kAltSeparator) c = kSeparator;
  }
  return result;
}

struct DriveSplit {
  std::u32string drive;
  std::u32string rest;
};

/// Splits a path text into its drive (a character and ":", or a share form
/// "\\host\share") and the rest. Positions are found with "/" read as "\",
/// the pieces are cut from the text as written.
DriveSplit split_drive(std::u32string_view text) {
  if (text.size() < 2) return {{}, std::u32string(text)};
  const std::u32string normal = with_backslashes(text);
  if (normal[0] == kSeparator && normal[1] == kSeparator &&
      (normal.size() < 3 || normal[2] != kSeparator)) {
    const std::size_t host_end = normal.find(kSeparator, 2);
    if (host_end == std::u32string::npos) return {{}, std::u32string(text)};
    std::size_t share_end = normal.find(kSeparator, host_end + 1);
    if (share_end == host_end + 1) return {{}, std::u32string(text)};
    if (share_end == std::u32string::npos) share_end = text.size();
    return {std::u32string(text.substr(0, share_end)), std::u32string(text.substr(share_end))};
  }
  if (normal[1] == U':') return {std::u32string(text.substr(0, 2)), std::u32string(text.substr(2))};
  return {{}, std::u32string(text)};
}

/// Case-blind identity: "/" reads as "\" and both sides are lower-cased by
/// the default full lower-case mapping.
bool same_case_blind(std::u32string_view a, std::u32string_view b) {
  return unicode::full_lower(with_backslashes(a)) == unicode::full_lower(with_backslashes(b));
}

/// Lexical normalisation: single "\" separators, no empty or "." parts, ".."
/// folded into the part before it where there is one (and dropped right
/// below a root, since nothing lies above it). Device and extended texts are
/// left exactly as they are.
std::u32string normalise(std::u32string_view text) {
  if (text.starts_with(kDevicePrefix) || text.starts_with(kExtendedPrefix)) {
    return std::u32string(text);
  }
  DriveSplit split = split_drive(with_backslashes(text));
  std::u32string prefix = std::move(split.drive);
  std::u32string_view rest = split.rest;
  if (!rest.empty() && rest.front() == kSeparator) {
    prefix += kSeparator;
    while (!rest.empty() && rest.front() == kSeparator) rest.remove_prefix(1);
  }
  const bool below_root = !prefix.empty() && prefix.back() == kSeparator;

  std::vector<std::u32string_view> kept;
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = rest.find(kSeparator, start);
    if (end == std::u32string_view::npos) end = rest.size();
    const std::u32string_view piece = rest.substr(start, end - start);
    start = end + 1;
    if (piece.empty() || piece == kCurrentMark) continue;
    if (piece == kParentMark) {
      if (!kept.empty() && kept.back() != kParentMark) {
        kept.pop_back();
        continue;
      }
      if (kept.empty() && below_root) continue;
    }
    kept.push_back(piece);
  }

  if (prefix.empty() && kept.empty()) return std::u32string(kCurrentMark);
  std::u32string result = std::move(prefix);
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) result += kSeparator;
    result += kept[i];
  }
  return result;
}

/// Whether a text is absolute for the fallback below: it begins with "\\?\"
/// (with "/" read as "\"), or its rest after the drive begins with a separator.
bool is_absolute(std::u32string_view text) {
  if (with_backslashes(text).starts_with(kExtendedPrefix)) return true;
  const DriveSplit split = split_drive(text);
  return !split.rest.empty() && is_separator(split.rest.front());
}

/// `head`, then one "\" unless `head` already ends in a separator, then `tail`.
std::u32string join_below(std::u32string_view head, std::u32string_view tail) {
  std::u32string result(head);
  if (result.empty() || !is_separator(result.back())) result += kSeparator;
  result += tail;
  return result;
}

/// The absolute form made without the full-path service: a relative text is
/// put below the current folder (a drive-relative text only when its drive is
/// the current folder's), then the whole is normalised.
std::u32string absolute_without_service(FileSystem& fs, const std::u32string& normal) {
  if (is_absolute(normal)) return normalise(normal);
  const DriveSplit split = split_drive(normal);
  const std::u32string current = fs.current_folder();
  if (split.drive.empty()) return normalise(join_below(current, normal));
  const DriveSplit current_split = split_drive(current);
  if (same_case_blind(split.drive, current_split.drive)) {
    return normalise(split.drive + join_below(current_split.rest, split.rest));
  }
  return normalise(normal);
}

std::u32string absolute_form(FileSystem& fs, std::u32string_view text) {
  const std::u32string normal = normalise(text);
  if (const std::optional<std::u32string> full = fs.full_path(normal)) return normalise(*full);
  return absolute_without_service(fs, normal);
}

/// The non-empty pieces of a rest between "\" separators.
std::vector<std::u32string_view> parts_of(std::u32string_view rest) {
  std::vector<std::u32string_view> parts;
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = rest.find(kSeparator, start);
    if (end == std::u32string_view::npos) end = rest.size();
    if (end > start) parts.push_back(rest.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace

std::u32string relative_path(FileSystem& fs, const std::u32string& path,
                             const std::u32string& start) {
  if (path.empty()) throw Failure(kind::kValue, kNoPathMessage);

  const std::u32string start_absolute = absolute_form(fs, start);
  const std::u32string path_absolute = absolute_form(fs, path);
  const DriveSplit start_split = split_drive(start_absolute);
  const DriveSplit path_split = split_drive(path_absolute);
  if (!same_case_blind(start_split.drive, path_split.drive)) {
    throw Failure(kind::kValue, kMountMessageStart + unicode::to_utf8(display_form(path_split.drive)) +
                                    kMountMessageMiddle +
                                    unicode::to_utf8(display_form(start_split.drive)));
  }

  const std::vector<std::u32string_view> start_parts = parts_of(start_split.rest);
  const std::vector<std::u32string_view> path_parts = parts_of(path_split.rest);
  std::size_t common = 0;
  while (common < start_parts.size() && common < path_parts.size() &&
         same_case_blind(start_parts[common], path_parts[common])) {
    ++common;
  }

  std::vector<std::u32string_view> result_parts(start_parts.size() - common, kParentMark);
  result_parts.insert(result_parts.end(), path_parts.begin() + static_cast<std::ptrdiff_t>(common),
                      path_parts.end());
  if (result_parts.empty()) return std::u32string(kCurrentMark);
  std::u32string result;
  for (std::size_t i = 0; i < result_parts.size(); ++i) {
    if (i > 0) result += kSeparator;
    result += result_parts[i];
  }
  return result;
}

std::u32string manifest_path_string(FileSystem& fs, const Path& uplugin, const Path& main_folder) {
  std::u32string trunc_path = relative_path(fs, uplugin.text(), main_folder.text());
  for (char32_t& c : trunc_path) {
    if (c == kSeparator) c = kAltSeparator;
  }
  std::u32string rel_path(kManifestPrefix);
  rel_path += trunc_path;
  return rel_path;
}

}  // namespace um
