// Tests of the Win32 file system on real temporary folders: the mapping of
// Windows error codes onto error kinds and messages, listings, tests that
// follow links, names with lone surrogates, whole-file reads, truncating
// writes, write failures and the full-path service. They run on Windows and
// under Wine; where Wine cannot do what a test needs (symbolic links, names
// that are not valid UTF-16), the test is skipped there.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/filesystem.hpp"
#include "platform/win32/error_kind.hpp"
#include "platform/win32/wide.hpp"
#include "unicode.hpp"

namespace um {
namespace {

using win32::from_wide;
using win32::to_wide;

/// A fresh folder below the system's temporary folder, removed afterwards.
class TempFolder {
 public:
  // The loop tries names made of process id, tick count and attempt number until one is new. A
  // name already taken only moves on to the next attempt; another error throws, so a temporary
  // folder that cannot be written to does not loop forever.
  TempFolder() {
    wchar_t base[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, base);
    if (length == 0) throw std::runtime_error("GetTempPathW failed");
    for (unsigned attempt = 0;; ++attempt) {
      // GetTempPathW returns a path that already ends in a backslash, so the folder name is
      // appended without a separator. The length excludes the final null.
      root_ = std::wstring(base, length) + L"um-test-" + std::to_wstring(::GetCurrentProcessId()) +
              L"-" + std::to_wstring(::GetTickCount()) + L"-" + std::to_wstring(attempt);
      // CreateDirectoryW fails on an existing folder, so success proves that this object made the
      // folder and may delete it later.
      if (::CreateDirectoryW(root_.c_str(), nullptr)) break;
      if (::GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("no temp folder");
    }
  }
  ~TempFolder() { remove_tree(root_); }
  // A copy would hold the same root_, and the first of the two destroyed would delete the folder
  // under the other.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // An empty name gives the root with a trailing backslash, while text() with an empty name gives
  // the root without one. Expected messages and paths depend on that difference.
  std::wstring path(const std::wstring& relative) const { return root_ + L"\\" + relative; }
  std::u32string text(const std::wstring& relative = L"") const {
    return from_wide(relative.empty() ? root_ : path(relative));
  }

  // The ASSERT macros return from this helper only, not from the test that called it. After a
  // failure here the test is marked as failed but still runs on.
  void file(const std::wstring& relative, const std::string& bytes = "{}") const {
    HANDLE h = ::CreateFileW(path(relative).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << "cannot create a test file";
    DWORD written = 0;
    ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(h);
    ASSERT_EQ(written, bytes.size());
  }
  void folder(const std::wstring& relative) const {
    ASSERT_TRUE(::CreateDirectoryW(path(relative).c_str(), nullptr));
  }
  /// A symbolic link to `target` (relative to the link's folder); false when
  /// the system made none (no privilege for it, or Wine, whose call reports
  /// success without making one).
  bool link(const std::wstring& relative, const std::wstring& target, bool to_folder) const {
    DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    // Windows keeps links to files and links to folders apart, so the caller must say which kind
    // the target is, even when the target does not exist.
    if (to_folder) flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
    ::CreateSymbolicLinkW(path(relative).c_str(), target.c_str(), flags);
    // GetFileAttributesW looks at the link itself and does not follow it, so a link whose target
    // is missing still counts as made.
    return ::GetFileAttributesW(path(relative).c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  std::string read(const std::wstring& relative) const {
    // Sharing allows other readers only, so this open fails while a handle with write access is
    // still open. The write tests rely on that to notice an output file that was not closed.
    HANDLE h = ::CreateFileW(path(relative).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    // The marker text makes the caller's comparison fail with a readable value.
    if (h == INVALID_HANDLE_VALUE) return "<cannot open>";
    // At most 65536 bytes are read, so a longer file would come back cut off. The files read back
    // by these tests hold a few bytes.
    std::string bytes(1 << 16, '\0');
    DWORD got = 0;
    ::ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    ::CloseHandle(h);
    bytes.resize(got);
    return bytes;
  }

 private:
  // Deletes the contents depth first and then the folder, since RemoveDirectoryW takes only empty
  // folders. The search handle is closed before that last step because an open one can keep the
  // folder from going away. Failures are ignored, so cleaning up does not fail a test.
  static void remove_tree(const std::wstring& folder) {
    WIN32_FIND_DATAW data;
    HANDLE found = ::FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (found != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = data.cFileName;
        // Following "." would recurse into the same folder without end, and ".." would climb out
        // of the temporary folder. The continue still runs the FindNextFileW in the loop
        // condition.
        if (name == L"." || name == L"..") continue;
        // The attributes are reset first because DeleteFileW refuses a read-only file.
        const std::wstring entry = folder + L"\\" + name;
        ::SetFileAttributesW(entry.c_str(), FILE_ATTRIBUTE_NORMAL);
        // A link to a folder carries both the directory and the reparse point attribute. It must
        // not be entered, or the contents of its target would be deleted; only the link is
        // removed.
        const bool real_folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                                 (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
        if (real_folder) {
          remove_tree(entry);
        } else if (!::DeleteFileW(entry.c_str())) {
          ::RemoveDirectoryW(entry.c_str());  // a link to a folder
        }
      } while (::FindNextFileW(found, &data));
      ::FindClose(found);
    }
    ::RemoveDirectoryW(folder.c_str());
  }

  std::wstring root_;
};

std::string utf8(const std::u32string& text) { return unicode::to_utf8(text); }

// Runs `call` and returns the FsError it throws (failing the test when none).
FsError error_of(const std::function<void()>& call) {
  // Only FsError is caught; another exception type passes through to the test framework, which
  // reports it as a failure.
  try {
    call();
  } catch (const FsError& error) {
    return error;
  }
  // ADD_FAILURE records the failure without leaving the function, which must return a value. The
  // caller's checks then run on an error of kind Other with an empty message.
  ADD_FAILURE() << "no FsError thrown";
  return FsError(FsErrorKind::Other, "");
}

// Builds the expected message as system text, colon, and the path in single quotes, with the path
// exactly as the caller passed it. The system text comes from win_error_text, so the tests do not
// depend on the language of Windows.
std::string message_for(DWORD code, const std::u32string& path) {
  return win32::win_error_text(code) + ": '" + utf8(path) + "'";
}

// The codes the descriptor search must tell apart: which ones answer "no",
// which ones are a refusal for lack of permission, and which end the run.
TEST(Win32FileSystemErrors, CodesSortIntoToleratedRefusedAndFatal) {
  enum Outcome { kTolerated, kRefused, kFatal };
  struct Case {
    DWORD code;
    Outcome outcome;
  };
  const Case cases[] = {
      {ERROR_FILE_NOT_FOUND, kTolerated}, {ERROR_PATH_NOT_FOUND, kTolerated},
      {ERROR_BAD_NETPATH, kTolerated},    {ERROR_BAD_NET_NAME, kTolerated},
      {ERROR_INVALID_DRIVE, kTolerated},  {ERROR_FILENAME_EXCED_RANGE, kTolerated},
      {ERROR_DIRECTORY, kTolerated},      {ERROR_INVALID_HANDLE, kTolerated},
      {ERROR_NOT_READY, kTolerated},      {ERROR_CANT_RESOLVE_FILENAME, kTolerated},
      {ERROR_ACCESS_DENIED, kRefused},    {ERROR_SHARING_VIOLATION, kRefused},
      {ERROR_LOCK_VIOLATION, kRefused},   {ERROR_NETWORK_ACCESS_DENIED, kRefused},
      {ERROR_INVALID_NAME, kFatal},       {ERROR_INVALID_PARAMETER, kFatal},
      {ERROR_DISK_FULL, kFatal},          {ERROR_CANT_ACCESS_FILE, kFatal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // The message is left empty because both questions are answered from the kind alone.
    const FsError error(win32::fs_error_kind(c.code), "");
    // Both answers are checked for each code, so a fatal code such as ERROR_DISK_FULL passes only
    // when both are false, and a refused one must not also be tolerated.
    EXPECT_EQ(error.tolerated(), c.outcome == kTolerated);
    EXPECT_EQ(error.permission_denied(), c.outcome == kRefused);
  }
}

TEST(Win32FileSystemErrors, PathTestsCarryTheCodeTheSystemsWordsAndThePath) {
  TempFolder tree;
  tree.file(L"plain.txt", "x");
  struct Case {
    const char* label;
    std::wstring relative;
    DWORD code;
    FsErrorKind kind;
  };
  // A missing last name and a missing folder before it give different codes but the same kind.
  // Going below a plain file counts as a missing path too, while a name with a question mark is an
  // error of kind Other.
  const Case cases[] = {
      {"missing file", L"missing.uplugin", ERROR_FILE_NOT_FOUND, FsErrorKind::NotFound},
      {"missing folder on the way", L"missing\\x.uplugin", ERROR_PATH_NOT_FOUND,
       FsErrorKind::NotFound},
      {"below a file", L"plain.txt\\x", ERROR_PATH_NOT_FOUND, FsErrorKind::NotFound},
      {"invalid name", L"bad?name", ERROR_INVALID_NAME, FsErrorKind::Other},
  };
  FileSystem& fs = system_file_system();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::u32string path = tree.text(c.relative);
    // The four calls must fail alike: same kind, same code and same path in the message. A path
    // test therefore throws for a missing file and does not simply return false.
    for (const FsError& error :
         {error_of([&] { fs.is_folder(path); }), error_of([&] { fs.is_regular_file(path); }),
          error_of([&] { fs.file_size(path); }), error_of([&] { fs.open_read(path); })}) {
      EXPECT_EQ(error.error_kind(), c.kind);
      // kind() gives "OSError" for NotFound and Other alike; the finer distinction is in
      // error_kind().
      EXPECT_EQ(error.kind(), "OSError");
      EXPECT_EQ(error.message(), message_for(c.code, path));
    }
  }
}

TEST(Win32FileSystemErrors, LoneSurrogateInAMessageIsEscaped) {
  // The surrogate is added as a number because a universal character name in a literal may not
  // denote one.
  const std::u32string path =
      U"C:\\nonexistent-um\\bad" + std::u32string(1, char32_t{0xD800}) + U"name";
  const FsError error = error_of([&] { system_file_system().file_size(path); });
  EXPECT_EQ(error.message(),
            win32::win_error_text(ERROR_PATH_NOT_FOUND) + ": 'C:\\nonexistent-um\\bad\\ud800name'");
}

TEST(Win32FileSystemListing, EntriesCarryTheirTypeWithoutDotEntries) {
  TempFolder tree;
  tree.file(L"a.uplugin");
  tree.folder(L"Sub");
  tree.file(L".hidden");
  ::SetFileAttributesW(tree.path(L".hidden").c_str(), FILE_ATTRIBUTE_HIDDEN);
  tree.file(L"\u00e9t\u00e9 \U0001F600.uplugin");
  std::vector<FolderEntry> entries = system_file_system().list_folder(tree.text());
  // The order of a listing is not part of what is tested, so entries are sorted by code point: "."
  // (0x2E), "S" (0x53), "a" (0x61), then "é" (0xE9). The expected list must stay in that order.
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& x, const FolderEntry& y) { return x.name < y.name; });
  struct Expected {
    std::u32string name;
    bool is_folder;
  };
  const std::vector<Expected> expected = {
      {U".hidden", false},
      {U"Sub", true},
      {U"a.uplugin", false},
      {U"\u00e9t\u00e9 \U0001F600.uplugin", false},
  };
  // This has to be an ASSERT, since the loop indexes entries by the expected size and would read
  // past the end of a shorter listing.
  ASSERT_EQ(entries.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(utf8(expected[i].name));
    EXPECT_EQ(entries[i].name, expected[i].name);
    EXPECT_FALSE(entries[i].is_symlink);
    EXPECT_EQ(entries[i].is_folder, expected[i].is_folder);
  }
}

TEST(Win32FileSystemListing, EmptyFolderTrailingSeparatorAndFailures) {
  TempFolder tree;
  tree.folder(L"Empty");
  tree.folder(L"Full");
  tree.file(L"Full\\x");
  tree.file(L"plain.txt");
  FileSystem& fs = system_file_system();
  EXPECT_TRUE(fs.list_folder(tree.text(L"Empty")).empty());
  // A path that already ends in a separator, backslash or slash, must list the same single entry.
  EXPECT_EQ(fs.list_folder(tree.text(L"Full\\")).size(), 1u);
  EXPECT_EQ(fs.list_folder(tree.text(L"Full/")).size(), 1u);

  const std::u32string missing = tree.text(L"missing");
  const FsError gone = error_of([&] { fs.list_folder(missing); });
  EXPECT_EQ(gone.error_kind(), FsErrorKind::NotFound);
  // Listing a missing folder gives ERROR_PATH_NOT_FOUND although its parent exists, whereas the
  // path tests give ERROR_FILE_NOT_FOUND for a missing last name.
  EXPECT_EQ(gone.message(), message_for(ERROR_PATH_NOT_FOUND, missing));
  // Windows says ERROR_DIRECTORY for a file listed as a folder; Wine says
  // ERROR_INVALID_NAME. Either way it is neither missing nor a refusal.
  const std::u32string file = tree.text(L"plain.txt");
  const FsError not_folder = error_of([&] { fs.list_folder(file); });
  EXPECT_TRUE(not_folder.error_kind() == FsErrorKind::NotAFolder ||
              not_folder.error_kind() == FsErrorKind::Other);
  EXPECT_FALSE(not_folder.permission_denied());
  // Only the path part is compared, because the system text before it differs with the code.
  EXPECT_NE(not_folder.message().find(": '" + utf8(file) + "'"), std::string::npos);
}

TEST(Win32FileSystemLinks, ListingMarksLinksAndTestsFollowThem) {
  TempFolder tree;
  tree.file(L"f.bin", "12345");
  tree.folder(L"d");
  // One link that cannot be made is enough to skip the test; the destructor of tree still removes
  // what was created.
  if (!tree.link(L"lf", L"f.bin", false) || !tree.link(L"ld", L"d", true) ||
      !tree.link(L"dead", L"missing", false)) {
    GTEST_SKIP() << "this system makes no symbolic links here";
  }
  FileSystem& fs = system_file_system();
  std::vector<FolderEntry> entries = fs.list_folder(tree.text());
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& x, const FolderEntry& y) { return x.name < y.name; });
  // The flag is the expected is_symlink. The dead link must be listed as well, so listing may not
  // depend on the target being there.
  const std::vector<std::pair<std::u32string, bool>> expected = {
      {U"d", false}, {U"dead", true}, {U"f.bin", false}, {U"ld", true}, {U"lf", true}};
  ASSERT_EQ(entries.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(entries[i].name, expected[i].first);
    EXPECT_EQ(entries[i].is_symlink, expected[i].second) << utf8(expected[i].first);
  }
  EXPECT_TRUE(fs.is_regular_file(tree.text(L"lf")));
  EXPECT_FALSE(fs.is_folder(tree.text(L"lf")));
  // The size is that of the target, the five bytes of f.bin, not of the link.
  EXPECT_EQ(fs.file_size(tree.text(L"lf")), 5u);
  EXPECT_TRUE(fs.is_folder(tree.text(L"ld")));
  EXPECT_FALSE(fs.is_regular_file(tree.text(L"ld")));
  // A dead link raises an error, as a missing file does, and that error must be one the search
  // tolerates.
  EXPECT_TRUE(error_of([&] { fs.is_regular_file(tree.text(L"dead")); }).tolerated());
}

TEST(Win32FileSystemTests, FolderRegularAndSize) {
  TempFolder tree;
  tree.file(L"f.bin", "12345");
  tree.file(L"empty", "");
  tree.folder(L"d");
  FileSystem& fs = system_file_system();
  struct Case {
    std::u32string path;
    bool folder;
    bool regular;
  };
  // Folders are tried with and without a trailing separator. NUL shows that is_regular_file is not
  // just the opposite of is_folder: both are false for it.
  const Case cases[] = {
      {tree.text(L"f.bin"), false, true}, {tree.text(L"empty"), false, true},
      {tree.text(L"d"), true, false},     {tree.text(L"d\\"), true, false},
      {tree.text(), true, false},         {U"NUL", false, false},  // a device is not a regular file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8(c.path));
    EXPECT_EQ(fs.is_folder(c.path), c.folder);
    EXPECT_EQ(fs.is_regular_file(c.path), c.regular);
  }
  EXPECT_EQ(fs.file_size(tree.text(L"f.bin")), 5u);
  EXPECT_EQ(fs.file_size(tree.text(L"empty")), 0u);
}

TEST(Win32FileSystemNames, WideConversionKeepsLoneSurrogates) {
  struct Case {
    const char* label;
    std::wstring wide;
    std::u32string text;
  };
  // Each row is checked in both directions. The pair D83D DE00 joins to 0x10000 + 0x3D * 0x400 +
  // 0x200 = 0x1F600, while the same units in reverse order stay two separate code points. In
  // "a\xD800z" the z ends the hex escape, as it is not a hex digit.
  const Case cases[] = {
      {"plain", L"a\u00e9\u20ac", U"a\u00e9\u20ac"},
      {"pair", L"\xD83D\xDE00", U"\U0001F600"},
      {"lone high", L"a\xD800z", std::u32string{U'a', 0xD800, U'z'}},
      {"lone low", L"\xDC00", std::u32string{0xDC00}},
      {"high at the end", L"a\xDBFF", std::u32string{U'a', 0xDBFF}},
      {"low before high", L"\xDE00\xD83D", std::u32string{0xDE00, 0xD83D}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(from_wide(c.wide), c.text);
    EXPECT_EQ(to_wide(c.text), c.wide);
  }
}

TEST(Win32FileSystemNames, NameWithALoneSurrogateRoundTrips) {
  TempFolder tree;
  const std::wstring name = L"bad\xD800(.uplugin";
  // The file is created directly and not through tree.file, whose assertion would turn a refused
  // name into a failure instead of a skip.
  HANDLE h = ::CreateFileW(tree.path(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) GTEST_SKIP() << "this file system takes no such name (Wine)";
  DWORD written = 0;
  ::WriteFile(h, "raw", 3, &written, nullptr);
  ::CloseHandle(h);
  FileSystem& fs = system_file_system();
  const std::vector<FolderEntry> entries = fs.list_folder(tree.text());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, (std::u32string{U'b', U'a', U'd', 0xD800} + U"(.uplugin"));
  // The path is built from the name the listing returned, which shows that a listed name can be
  // handed back to open the same file.
  const std::u32string path = tree.text() + U"\\" + entries[0].name;
  EXPECT_TRUE(fs.is_regular_file(path));
  std::unique_ptr<InputFile> file = fs.open_read(path);
  EXPECT_EQ(file->read_all(), "raw");
  file->close();
}

TEST(Win32FileSystemRead, ReadsEveryByteOfALargeFile) {
  TempFolder tree;
  std::string bytes;
  // 7919 is odd, so the values run through all 256 bytes before repeating: 0, 239, 222 and so on.
  // The largest product, about 2.38 billion, still fits in 32 unsigned bits.
  for (unsigned i = 0; i < 300'000; ++i) bytes.push_back(static_cast<char>((i * 7919u) % 256u));
  // The first five bytes are ones that decoding or text mode would alter: a byte order mark, a
  // null and a line end. The explicit length is needed because the literal contains a null.
  bytes.replace(0, 5, std::string("\xff\xfe\0\r\n", 5));
  tree.file(L"big.bin", bytes);
  std::unique_ptr<InputFile> file = system_file_system().open_read(tree.text(L"big.bin"));
  EXPECT_EQ(file->read_all(), bytes);
  file->close();
  file->close();  // a second close does nothing
}

TEST(Win32FileSystemRead, EmptyFileAndFolder) {
  TempFolder tree;
  tree.file(L"empty", "");
  FileSystem& fs = system_file_system();
  // The file object is a temporary that lives until the end of this statement, so it is destroyed
  // without an explicit close.
  EXPECT_EQ(fs.open_read(tree.text(L"empty"))->read_all(), "");
  // A folder does not open as a file: the system refuses it.
  const std::u32string folder = tree.text();
  const FsError error = error_of([&] { fs.open_read(folder); });
  EXPECT_EQ(error.error_kind(), FsErrorKind::PermissionDenied);
  EXPECT_EQ(error.message(), message_for(ERROR_ACCESS_DENIED, folder));
}

TEST(Win32FileSystemWrite, TruncatesALongerFileAndWritesBytesExactly) {
  TempFolder tree;
  tree.file(L"out", std::string(1000, 'o'));
  // The length 8 is given because the text contains nulls. The mix of CR, LF and nulls would show
  // up a line end conversion or a stop at the first null.
  const std::string bytes("\xff\xfe{\0\r\0\n\0", 8);
  std::unique_ptr<OutputFile> out = system_file_system().open_write(tree.text(L"out"));
  out->write(bytes);
  // The close must come before the check, as tree.read cannot open the file while it is open for
  // writing. Leftover "o" bytes from the old 1000 would make the comparison fail.
  out->close();
  EXPECT_EQ(tree.read(L"out"), bytes);
}

TEST(Win32FileSystemWrite, CreatesAMissingFileAndDestructorCloses) {
  TempFolder tree;
  {
    // The inner block ends the life of out without a call to close, so the destructor has to write
    // out the data and release the handle before the read below.
    std::unique_ptr<OutputFile> out = system_file_system().open_write(tree.text(L"new"));
    out->write("abc");
  }
  EXPECT_EQ(tree.read(L"new"), "abc");
}

TEST(Win32FileSystemWrite, FailuresOfOpenAndWrite) {
  TempFolder tree;
  FileSystem& fs = system_file_system();
  // Opening for writing creates a missing file but not a missing folder on the way to it.
  const std::u32string missing = tree.text(L"missing\\out");
  EXPECT_EQ(error_of([&] { fs.open_write(missing); }).message(),
            message_for(ERROR_PATH_NOT_FOUND, missing));
  const std::u32string folder = tree.text();
  EXPECT_EQ(error_of([&] { fs.open_write(folder); }).message(),
            message_for(ERROR_ACCESS_DENIED, folder));

  // A pipe whose reading end has gone: the write fails, with no path in the
  // message, as for any failure of an open file.
  const std::wstring pipe_name =
      L"\\\\.\\pipe\\um-test-" + std::to_wstring(::GetCurrentProcessId());
  // An inbound pipe is read by the server and written by the client, so open_write can open it
  // like a file. The process id keeps runs at the same time from sharing a name.
  HANDLE server = ::CreateNamedPipeW(pipe_name.c_str(), PIPE_ACCESS_INBOUND,
                                     PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 0, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  // The client has to connect while the server handle is still open; closing the server afterwards
  // is what breaks the pipe.
  std::unique_ptr<OutputFile> out = fs.open_write(from_wide(pipe_name));
  ::CloseHandle(server);
  // Write and close are both inside the call, so the test accepts the error from either one.
  const FsError error = error_of([&] {
    out->write("some bytes");
    out->close();
  });
  EXPECT_EQ(error.error_kind(), FsErrorKind::Other);
  EXPECT_EQ(error.message(), win32::win_error_text(ERROR_NO_DATA));
}

TEST(Win32FileSystemFolders, FullPathAndCurrentFolder) {
  TempFolder tree;
  // The current folder belongs to the whole process. It is put back before the checks and before
  // tree is destroyed, because Windows does not remove a folder that is a process's current one.
  wchar_t before[MAX_PATH + 1];
  ::GetCurrentDirectoryW(MAX_PATH + 1, before);
  ASSERT_TRUE(::SetCurrentDirectoryW(tree.path(L"").c_str()));
  FileSystem& fs = system_file_system();
  const std::u32string current = fs.current_folder();
  // Neither Sub nor x.uplugin exists, so the path must be resolved from its text and the current
  // folder alone.
  const std::optional<std::u32string> relative = fs.full_path(U"Sub\\..\\x.uplugin");
  ::SetCurrentDirectoryW(before);
  // The folder was set with a trailing backslash, but current_folder must return it without one.
  EXPECT_EQ(current, tree.text());
  EXPECT_EQ(relative, tree.text(L"x.uplugin"));

  struct Case {
    std::u32string text;
    std::optional<std::u32string> full;
  };
  // The whole path has 3 + 300 + 2 = 305 characters, so a result buffer fixed at MAX_PATH (260)
  // would be too small.
  const std::u32string long_name(300, U'n');  // longer than MAX_PATH in all
  // Slashes become backslashes and doubled ones merge, but a trailing separator is kept. An empty
  // text and one with an embedded null have no full path and give nullopt; the count 3 keeps the
  // null and the "b" after it in the string.
  const Case cases[] = {
      {U"C:\\Game\\Plugins\\..\\Mods", U"C:\\Game\\Mods"},
      {U"C:/Game//Plugins/", U"C:\\Game\\Plugins\\"},
      {U"C:\\Game\\Plugins.", U"C:\\Game\\Plugins"},  // trailing dots go
      {U"\\\\server\\share\\x\\..\\y", U"\\\\server\\share\\y"},
      {U"C:\\" + long_name + U"\\x", U"C:\\" + long_name + U"\\x"},
      {U"", std::nullopt},
      {std::u32string(U"a\0b", 3), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8(c.text));
    EXPECT_EQ(fs.full_path(c.text), c.full);
  }
}

}  // namespace
}  // namespace um
