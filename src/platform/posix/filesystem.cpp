// The POSIX file system behind the file-system seam. A path arrives as a text
// form in Windows form; every "\" is read as "/" and the text goes to the
// system as UTF-8 (lone surrogates U+DC80..U+DCFF turning back into the raw
// bytes they stand for). Names from listings come back the other way, so a
// name that is not UTF-8 round-trips. Errors carry errno mapped onto the
// seam's kinds and a message in the familiar "[Errno N] reason: 'path'" form.
// All POSIX calls of the tool's file handling live in this file.
#include "platform/filesystem.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "unicode.hpp"

namespace um {
namespace {

constexpr char32_t kWindowsSeparator = U'\\';
constexpr char32_t kPosixSeparator = U'/';
// The first read of a file whose size is not known gets this much room; a
// larger file grows the buffer.
constexpr std::size_t kReadChunk = 64 * 1024;
// Room for the records of one getdents64 call: a small folder arrives whole.
constexpr std::size_t kListingChunk = 32 * 1024;
constexpr mode_t kNewFileMode = 0666;

FsErrorKind kind_of(int error_number) {
  switch (error_number) {
    case ENOENT:
      return FsErrorKind::NotFound;
    case ENOTDIR:
      return FsErrorKind::NotAFolder;
    case EBADF:
      return FsErrorKind::BadHandle;
    case ELOOP:
      return FsErrorKind::LinkLoop;
    case EACCES:
    case EPERM:
      return FsErrorKind::PermissionDenied;
    default:
      return FsErrorKind::Other;
  }
}

// The path as a message shows it: UTF-8, lone surrogates as \udXXX.
std::string shown_path(const std::u32string& path) {
  return unicode::to_utf8_escaping_surrogates(path);
}

std::string errno_text(int error_number) {
  return "[Errno " + std::to_string(error_number) + "] " + std::strerror(error_number);
}

/// The failure for `error_number` met on `path` (the text form the caller gave).
[[noreturn]] void fail(int error_number, const std::u32string& path) {
  throw FsError(kind_of(error_number), errno_text(error_number) + ": '" + shown_path(path) + "'");
}

/// The failure for `error_number` met on an open file (no path, as Python words it).
[[noreturn]] void fail_open_file(int error_number) {
  throw FsError(kind_of(error_number), errno_text(error_number));
}

std::string os_path(const std::u32string& path) {
  // Only the code point "\" gives the byte 0x5C in UTF-8 (a raw byte kept as
  // a lone surrogate is at least 0x80), so separators can be swapped after
  // the conversion.
  std::string os = unicode::to_utf8(path);
  std::replace(os.begin(), os.end(), '\\', '/');
  return os;
}

struct stat stat_of(const std::u32string& path) {
  struct stat info {};
  if (::stat(os_path(path).c_str(), &info) != 0) fail(errno, path);
  return info;
}

/// Closes a descriptor on every way out of a scope.
class ScopedDescriptor {
 public:
  explicit ScopedDescriptor(int fd) : fd_(fd) {}
  ~ScopedDescriptor() { ::close(fd_); }
  ScopedDescriptor(const ScopedDescriptor&) = delete;
  ScopedDescriptor& operator=(const ScopedDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

/// Closes `fd` once (a second call does nothing) and reports a failure of the
/// close. On Linux the descriptor is released even when close reports EINTR.
void close_reporting(int& fd) {
  if (fd < 0) return;
  const int closing = std::exchange(fd, -1);
  if (::close(closing) != 0 && errno != EINTR) fail_open_file(errno);
}

class PosixInputFile final : public InputFile {
 public:
  explicit PosixInputFile(int fd) : fd_(fd) {}
  ~PosixInputFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  std::string read_all() override {
    // The size is only a hint for the first buffer: the read goes on to end
    // of file, whatever the file holds by then. One byte more than the size
    // lets the read that finds the end need no larger buffer.
    const std::size_t capacity = size_hint_ > 0 ? size_hint_ + 1 : kReadChunk;
    std::string bytes(capacity, '\0');
    std::size_t used = 0;
    for (;;) {
      if (used == bytes.size()) bytes.resize(bytes.size() * 2);
      const ssize_t n = ::read(fd_, bytes.data() + used, bytes.size() - used);
      if (n < 0) {
        if (errno == EINTR) continue;
        fail_open_file(errno);
      }
      if (n == 0) break;
      used += static_cast<std::size_t>(n);
    }
    bytes.resize(used);
    return bytes;
  }

  /// The file's size when it was opened: the first buffer holds that much.
  void expect_size(std::size_t size) { size_hint_ = size; }

  void close() override { close_reporting(fd_); }

 private:
  int fd_;
  std::size_t size_hint_ = 0;
};

class PosixOutputFile final : public OutputFile {
 public:
  explicit PosixOutputFile(int fd) : fd_(fd) {}
  ~PosixOutputFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  void write(std::string_view bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        fail_open_file(errno);
      }
      done += static_cast<std::size_t>(n);
    }
  }

  void close() override { close_reporting(fd_); }

 private:
  int fd_;
};

int open_retrying(const std::string& os, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(os.c_str(), flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

class PosixFileSystem final : public FileSystem {
 public:
  std::vector<FolderEntry> list_folder(const std::u32string& path) override {
    // The folder is read with Linux's getdents64 into one buffer, rather than
    // through opendir: that would also query the folder's attributes and
    // allocate a stream for each of the two listings of every folder.
    const std::string os = os_path(path);
    const int fd = open_retrying(os, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) fail(errno, path);
    const ScopedDescriptor folder(fd);
    std::vector<FolderEntry> entries;
    for (;;) {
      const ssize_t n = ::getdents64(folder.get(), listing_buffer_.get(), kListingChunk);
      if (n < 0) {
        if (errno == EINTR) continue;
        fail(errno, path);
      }
      if (n == 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* entry = reinterpret_cast<const dirent64*>(listing_buffer_.get() + at);
        at += entry->d_reclen;
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..") continue;
        FolderEntry listed;
        listed.name = unicode::from_utf8_escaped(name);
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) type = type_by_lstat(os, name, path, listed.name);
        listed.is_symlink = type == DT_LNK;
        listed.is_folder = type == DT_DIR;
        entries.push_back(std::move(listed));
      }
    }
    return entries;
  }

  bool is_folder(const std::u32string& path) override { return S_ISDIR(stat_of(path).st_mode); }

  bool is_regular_file(const std::u32string& path) override {
    return S_ISREG(stat_of(path).st_mode);
  }

  std::uint64_t file_size(const std::u32string& path) override {
    return static_cast<std::uint64_t>(stat_of(path).st_size);
  }

  std::unique_ptr<InputFile> open_read(const std::u32string& path) override {
    const int fd = open_retrying(os_path(path), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail(errno, path);
    auto file = std::make_unique<PosixInputFile>(fd);
    // A folder opens for reading on POSIX; refuse it here, as opening a
    // folder as a file fails elsewhere. The same query gives the size that
    // the read starts from.
    struct stat info {};
    if (::fstat(fd, &info) != 0) fail(errno, path);
    if (S_ISDIR(info.st_mode)) fail(EISDIR, path);
    if (info.st_size > 0) file->expect_size(static_cast<std::size_t>(info.st_size));
    return file;
  }

  std::unique_ptr<OutputFile> open_write(const std::u32string& path) override {
    const int fd =
        open_retrying(os_path(path), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kNewFileMode);
    if (fd < 0) fail(errno, path);
    return std::make_unique<PosixOutputFile>(fd);
  }

  std::optional<std::u32string> full_path(const std::u32string&) override {
    return std::nullopt;  // POSIX offers no full-path service of this kind
  }

  std::u32string current_folder() override {
    std::string buffer(256, '\0');
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
      if (errno != ERANGE) fail(errno, U".");
      buffer.resize(buffer.size() * 2);
    }
    buffer.resize(std::strlen(buffer.c_str()));
    std::u32string folder = unicode::from_utf8_escaped(buffer);
    std::replace(folder.begin(), folder.end(), kPosixSeparator, kWindowsSeparator);
    return folder;
  }

 private:
  // For file systems whose listings carry no type: ask the entry itself,
  // without following a link. An entry gone since the listing was read is
  // an ordinary non-folder entry (later tests of it find it missing).
  static unsigned char type_by_lstat(const std::string& folder_os, std::string_view name,
                                     const std::u32string& folder,
                                     const std::u32string& decoded_name) {
    std::string entry_os = folder_os;
    if (entry_os.empty() || entry_os.back() != '/') entry_os += '/';
    entry_os += name;
    struct stat info {};
    if (::lstat(entry_os.c_str(), &info) != 0) {
      if (errno == ENOENT) return DT_REG;
      std::u32string entry = folder;
      if (entry.empty() || entry.back() != kWindowsSeparator) entry += kWindowsSeparator;
      fail(errno, entry + decoded_name);
    }
    if (S_ISLNK(info.st_mode)) return DT_LNK;
    if (S_ISDIR(info.st_mode)) return DT_DIR;
    return DT_REG;
  }

  // Shared by all listings: one is read to its end before the next starts.
  // (new[] aligns it for the 8-byte records.)
  std::unique_ptr<char[]> listing_buffer_ = std::make_unique<char[]>(kListingChunk);
};

}  // namespace

FileSystem& system_file_system() {
  static PosixFileSystem fs;
  return fs;
}

}  // namespace um
