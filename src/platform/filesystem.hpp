// The file-system seam: everything the core asks of the operating system's
// files. Paths cross it as text forms in Windows form ("\" separators); each
// implementation turns them into its own. Every failure is an FsError that
// carries its kind and the system's words.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "failure.hpp"

namespace um {

enum class FsErrorKind {
  NotFound,          // ENOENT, ERROR_FILE_NOT_FOUND, ...
  NotAFolder,        // ENOTDIR
  BadHandle,         // EBADF
  LinkLoop,          // ELOOP, Windows 1921
  DeviceNotReady,    // Windows 21
  PermissionDenied,  // EACCES, EPERM, ERROR_ACCESS_DENIED
  Other,
};

/// A failure of the file system. Its report kind is "OSError"; the message
/// holds the system's reason and the path.
class FsError : public Failure {
 public:
  FsError(FsErrorKind error_kind, std::string message)
      : Failure(kind::kOs, std::move(message)), error_kind_(error_kind) {}
  FsErrorKind error_kind() const noexcept { return error_kind_; }
  /// The errors the descriptor search counts as the answer "no".
  bool tolerated() const noexcept {
    return error_kind_ == FsErrorKind::NotFound || error_kind_ == FsErrorKind::NotAFolder ||
           error_kind_ == FsErrorKind::BadHandle || error_kind_ == FsErrorKind::LinkLoop ||
           error_kind_ == FsErrorKind::DeviceNotReady;
  }
  bool permission_denied() const noexcept {
    return error_kind_ == FsErrorKind::PermissionDenied;
  }

 private:
  FsErrorKind error_kind_;
};

/// One entry of a folder listing, with the type the listing itself delivers.
struct FolderEntry {
  std::u32string name;      // as stored, letter case kept
  bool is_symlink = false;  // the entry itself is a symbolic link
  /// Whether the entry is a folder. Meaningful only when it is not a symbolic
  /// link: for a link the caller asks is_folder() of its path, which follows it.
  bool is_folder = false;
};

/// A file open for reading; closed by close() or, failing that, on destruction.
class InputFile {
 public:
  virtual ~InputFile() = default;
  /// Everything from the start to the end, in one piece.
  virtual std::string read_all() = 0;
  /// Closes the file; throws FsError when the system reports a failure.
  virtual void close() = 0;
};

/// A file open for writing (created or truncated); closed by close() or, failing
/// that, on destruction.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual void write(std::string_view bytes) = 0;
  /// Hands every pending byte to the system and closes; throws FsError.
  virtual void close() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  /// All entries of a folder but "." and "..", in the system's order, read to
  /// the end before returning.
  virtual std::vector<FolderEntry> list_folder(const std::u32string& path) = 0;
  /// The folder test following links; throws FsError when the test fails.
  virtual bool is_folder(const std::u32string& path) = 0;
  /// The regular-file test following links; throws FsError when the test fails.
  virtual bool is_regular_file(const std::u32string& path) = 0;
  /// The size in bytes following links; throws FsError.
  virtual std::uint64_t file_size(const std::u32string& path) = 0;
  /// Opens for reading as raw bytes; throws FsError.
  virtual std::unique_ptr<InputFile> open_read(const std::u32string& path) = 0;
  /// Opens for writing, creating or truncating; throws FsError.
  virtual std::unique_ptr<OutputFile> open_write(const std::u32string& path) = 0;
  /// The platform's full path of a text, or nothing when it refuses the text
  /// or has no such service.
  virtual std::optional<std::u32string> full_path(const std::u32string& path) = 0;
  /// The process's current folder, in Windows form.
  virtual std::u32string current_folder() = 0;
};

/// The file system of the machine the tool runs on.
FileSystem& system_file_system();

}  // namespace um
