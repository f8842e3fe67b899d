// The Path value: a file-system path in Windows form held lexically as drive,
// root and parts. Parsing, the lexical parent, appending a name and the text
// form never look at the file system.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace um {

class Path {
 public:
  /// The empty Path value (text form ".").
  Path() = default;

  /// Parses any text, the empty one included; never fails. "/" and "\" both
  /// separate parts; empty and "." parts are dropped, ".." is kept.
  static Path parse(std::u32string_view text);

  /// The drive (such as C:, \\server\share, \\?\C:), possibly empty.
  const std::u32string& drive() const { return drive_; }
  /// The root: empty or a single "\".
  const std::u32string& root() const { return root_; }
  /// The parts: drive followed by root as the first part when either is
  /// present, then the names.
  const std::vector<std::u32string>& parts() const { return parts_; }

  /// The lexical parent: a one-part value with a drive or a root is its own
  /// parent; any other value loses its last part.
  Path parent() const;

  /// This value with `name` (no separator, not empty, not ".") as a new last part.
  Path append(std::u32string_view name) const;

  /// The text form with "\" separators; "." for the empty value.
  std::u32string text() const;

  /// Whether the value has a name part beyond its drive and root.
  bool has_names() const;
  /// What append(name).text() gives for a value whose text form is `text`
  /// and which has name parts or not, without building the longer value.
  static std::u32string appended_text(std::u32string_view text, bool has_names,
                                      std::u32string_view name);

  bool operator==(const Path&) const = default;

 private:
  std::u32string drive_;
  std::u32string root_;
  std::vector<std::u32string> parts_;
};

}  // namespace um
