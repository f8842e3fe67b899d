// The Win32 file system behind the file-system seam. Paths arrive as text
// forms in Windows form and go to the wide-character API as they stand
// (converted to UTF-16, lone surrogates kept), so the system's own path rules
// apply: relative texts against the current folder, "/" as a separator,
// trailing dots and spaces dropped. Names from listings come back the other
// way, so every listed name round-trips. Errors carry the Windows error code
// mapped onto the seam's kinds and a message in the "[WinError N] reason:
// 'path'" form, the reason being the system's own text. All Win32 calls of
// the tool's file handling live in this file.
#include "platform/filesystem.hpp"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/win32/error_kind.hpp"
#include "platform/win32/wide.hpp"
#include "unicode.hpp"

namespace um {

// The error codes that count as "not found", "not a folder" and "permission
// refused" are the ones that the C runtime (and so Python's winerror to errno
// table) maps to ENOENT, ENOTDIR and EACCES; the tolerated Windows codes 21
// and 1921 have kinds of their own, since they would otherwise be EACCES and
// EINVAL. ERROR_INVALID_NAME (a name with "<", "?" or a misplaced ":") maps to
// EINVAL there, not ENOENT: such a text is refused, not missing, and a test of
// it ends the run instead of answering "no".
FsErrorKind win32::fs_error_kind(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_NO_MORE_FILES:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return FsErrorKind::NotFound;
    case ERROR_DIRECTORY:
      return FsErrorKind::NotAFolder;
    case ERROR_INVALID_HANDLE:
    case ERROR_INVALID_TARGET_HANDLE:
    case ERROR_DIRECT_ACCESS_HANDLE:
      return FsErrorKind::BadHandle;
    case ERROR_CANT_RESOLVE_FILENAME:
      return FsErrorKind::LinkLoop;
    case ERROR_NOT_READY:
      return FsErrorKind::DeviceNotReady;
    case ERROR_ACCESS_DENIED:
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_DRIVE_LOCKED:
      return FsErrorKind::PermissionDenied;
    default:
      return FsErrorKind::Other;
  }
}

namespace {

using win32::from_wide;
using win32::to_wide;

// Reads start with at least this much room; a larger file grows the buffer.
constexpr std::size_t kReadChunk = 64 * 1024;
// ReadFile and WriteFile take a 32-bit count; larger pieces go in steps.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

// The path as a message shows it: UTF-8, lone surrogates as \udXXX.
std::string shown_path(const std::u32string& path) {
  return unicode::to_utf8_escaping_surrogates(path);
}

/// The failure for `code` met on `path` (the text form the caller gave).
[[noreturn]] void fail(DWORD code, const std::u32string& path) {
  throw FsError(win32::fs_error_kind(code),
                win32::win_error_text(code) + ": '" + shown_path(path) + "'");
}

/// The failure for `code` met on an open file (no path, as for POSIX).
[[noreturn]] void fail_open_file(DWORD code) {
  throw FsError(win32::fs_error_kind(code), win32::win_error_text(code));
}

/// Closes a handle on every way out, unchecked (for handles only read from).
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  /// Closes once (a second call does nothing) and reports a failure.
  void close_reporting() {
    if (handle_ == INVALID_HANDLE_VALUE) return;
    if (!::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE))) {
      fail_open_file(::GetLastError());
    }
  }

 private:
  HANDLE handle_;
};

/// Ends a folder search on every way out.
class FindHandle {
 public:
  explicit FindHandle(HANDLE handle) : handle_(handle) {}
  ~FindHandle() { ::FindClose(handle_); }
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

/// What the tests of a path need, links followed.
struct Facts {
  bool disk = true;  // a file or folder, not a device or a pipe
  DWORD attributes = 0;
  std::uint64_t size = 0;
};

// The facts of a path, following links: the path is opened for its
// attributes alone (FILE_FLAG_BACKUP_SEMANTICS lets a folder open), so the
// system resolves every link on the way, and the handle tells the rest. When
// the open is refused (a paging file held without sharing, or rights that
// deny even reading the attributes), the attributes stored in the folder's
// own record answer instead, unless the path is a reparse point, whose target
// they cannot tell; then the refusal stands.
Facts facts_of(const std::u32string& path) {
  const std::wstring wide = to_wide(path);
  const auto open = [&](DWORD access) {
    return ::CreateFileW(wide.c_str(), access,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  };
  HANDLE opened = open(FILE_READ_ATTRIBUTES);
  // Some devices (the console, for one) open only for reading or writing.
  if (opened == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_INVALID_PARAMETER) {
    opened = open(FILE_READ_ATTRIBUTES | GENERIC_READ);
  }
  if (opened == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) {
      WIN32_FILE_ATTRIBUTE_DATA data;
      if (::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data) &&
          (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        Facts facts;
        facts.attributes = data.dwFileAttributes;
        facts.size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
        return facts;
      }
    }
    fail(error, path);
  }
  Handle handle(opened);
  Facts facts;
  // A device such as NUL or CON, or a pipe, has no file information.
  if (::GetFileType(handle.get()) != FILE_TYPE_DISK) {
    facts.disk = false;
    return facts;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(handle.get(), &info)) fail(::GetLastError(), path);
  facts.attributes = info.dwFileAttributes;
  facts.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  return facts;
}

bool is_folder_attribute(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

class Win32InputFile final : public InputFile {
 public:
  explicit Win32InputFile(HANDLE handle) : handle_(handle) {}

  std::string read_all() override {
    // The size is only a hint for the first buffer: the read goes on to end
    // of file, whatever the file holds by then.
    LARGE_INTEGER size{};
    std::size_t hint = 0;
    if (::GetFileSizeEx(handle_.get(), &size) && size.QuadPart > 0) {
      hint = static_cast<std::size_t>(size.QuadPart);
    }
    std::string bytes(std::max(kReadChunk, hint + 1), '\0');
    std::size_t used = 0;
    for (;;) {
      if (used == bytes.size()) bytes.resize(bytes.size() * 2);
      const DWORD wanted = static_cast<DWORD>(std::min(bytes.size() - used, kMaxTransfer));
      DWORD got = 0;
      if (!::ReadFile(handle_.get(), bytes.data() + used, wanted, &got, nullptr)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) break;
        fail_open_file(error);
      }
      if (got == 0) break;
      used += got;
    }
    bytes.resize(used);
    return bytes;
  }

  void close() override { handle_.close_reporting(); }

 private:
  Handle handle_;
};

class Win32OutputFile final : public OutputFile {
 public:
  explicit Win32OutputFile(HANDLE handle) : handle_(handle) {}

  void write(std::string_view bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const DWORD wanted = static_cast<DWORD>(std::min(bytes.size() - done, kMaxTransfer));
      DWORD written = 0;
      if (!::WriteFile(handle_.get(), bytes.data() + done, wanted, &written, nullptr)) {
        fail_open_file(::GetLastError());
      }
      done += written;
    }
  }

  void close() override { handle_.close_reporting(); }

 private:
  Handle handle_;
};

class Win32FileSystem final : public FileSystem {
 public:
  std::vector<FolderEntry> list_folder(const std::u32string& path) override {
    // The folder's text and "\*", or just "*" after a separator or a bare
    // drive ("C:" lists the current folder of drive C).
    std::wstring pattern = to_wide(path);
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/' &&
        pattern.back() != L':') {
      pattern += L'\\';
    }
    pattern += L'*';
    WIN32_FIND_DATAW data;
    HANDLE found = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data,
                                      FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (found == INVALID_HANDLE_VALUE) {
      const DWORD error = ::GetLastError();
      // "*" matches every entry, and every folder but a drive root holds "."
      // and "..": nothing found in a folder that exists is an empty root.
      if (error == ERROR_FILE_NOT_FOUND && exists_as_folder(path)) return {};
      fail(error, path);
    }
    FindHandle search(found);
    std::vector<FolderEntry> entries;
    do {
      const std::wstring_view name(data.cFileName);
      if (name == L"." || name == L"..") continue;
      FolderEntry entry;
      entry.name = from_wide(name);
      // Only a symbolic link counts as a link. A junction or a mount point
      // (IO_REPARSE_TAG_MOUNT_POINT) is listed as the folder it stands for
      // and is searched like one, as is any other reparse point that the
      // listing marks as a folder.
      entry.is_symlink = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                         data.dwReserved0 == IO_REPARSE_TAG_SYMLINK;
      entry.is_folder = is_folder_attribute(data.dwFileAttributes);
      entries.push_back(std::move(entry));
    } while (::FindNextFileW(search.get(), &data));
    const DWORD error = ::GetLastError();
    if (error != ERROR_NO_MORE_FILES) fail(error, path);
    return entries;
  }

  bool is_folder(const std::u32string& path) override {
    const Facts facts = facts_of(path);
    return facts.disk && is_folder_attribute(facts.attributes);
  }

  bool is_regular_file(const std::u32string& path) override {
    const Facts facts = facts_of(path);
    return facts.disk && !is_folder_attribute(facts.attributes);
  }

  std::uint64_t file_size(const std::u32string& path) override { return facts_of(path).size; }

  std::unique_ptr<InputFile> open_read(const std::u32string& path) override {
    // Others may go on reading and writing the file meanwhile, as with the
    // C runtime's fopen. A folder does not open this way: the system refuses
    // it with ERROR_ACCESS_DENIED, which ends the run like any failed opening.
    HANDLE opened = ::CreateFileW(to_wide(path).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (opened == INVALID_HANDLE_VALUE) fail(::GetLastError(), path);
    return std::make_unique<Win32InputFile>(opened);
  }

  std::unique_ptr<OutputFile> open_write(const std::u32string& path) override {
    HANDLE opened =
        ::CreateFileW(to_wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) fail(::GetLastError(), path);
    return std::make_unique<Win32OutputFile>(opened);
  }

  std::optional<std::u32string> full_path(const std::u32string& path) override {
    // A text with a NUL cannot reach the system whole: refused, like a text
    // the service itself rejects (the empty text, for one).
    if (path.find(U'\0') != std::u32string::npos) return std::nullopt;
    const std::wstring wide = to_wide(path);
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
      const DWORD length = ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(buffer.size()),
                                              buffer.data(), nullptr);
      if (length == 0) return std::nullopt;
      if (length < buffer.size()) {
        buffer.resize(length);
        return from_wide(buffer);
      }
      buffer.resize(length);  // the size needed, terminating NUL included
    }
  }

  std::u32string current_folder() override {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
      const DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
      if (length == 0) fail(::GetLastError(), U".");
      if (length < buffer.size()) {
        buffer.resize(length);
        return from_wide(buffer);
      }
      buffer.resize(length);  // the size needed, terminating NUL included
    }
  }

 private:
  static bool exists_as_folder(const std::u32string& path) {
    const DWORD attributes = ::GetFileAttributesW(to_wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && is_folder_attribute(attributes);
  }
};

}  // namespace

FileSystem& system_file_system() {
  static Win32FileSystem fs;
  return fs;
}

}  // namespace um
