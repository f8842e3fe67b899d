// Tests of the POSIX file system on real temporary trees: the mapping of
// errno onto error kinds and messages, listings with their entry types, names
// that are not UTF-8, whole-file reads, truncating writes, write failures and
// the current folder in Windows form.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "platform/filesystem.hpp"
#include "temp_tree.hpp"
#include "unicode.hpp"

namespace um {
namespace {

using testing::TempTree;

// The escaped conversion keeps bytes that are not UTF-8 as lone surrogates, so a temporary folder
// with such a name still gives a usable text.
std::u32string text_of(const std::filesystem::path& path) {
  return unicode::from_utf8_escaped(path.string());
}

// The file system takes and reports paths with backslashes, so a POSIX path such as /tmp/t becomes
// \tmp\t. No drive is added; the leading backslash stands for the POSIX root.
std::u32string windows_form(const std::filesystem::path& path) {
  std::u32string text = text_of(path);
  std::replace(text.begin(), text.end(), U'/', U'\\');
  return text;
}

std::string utf8(const std::u32string& text) { return unicode::to_utf8(text); }

// Reads through the standard library, independently of the code under test, and in binary mode so
// that no byte is translated. A file that cannot be opened reads as an empty string, so an
// expectation of "" would not prove that the file exists.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs `call` and returns the FsError it throws (failing the test when none).
template <class Call>
FsError error_of(Call&& call) {
  // Only FsError is caught; any other exception leaves the helper and fails the test on its own.
  try {
    call();
  } catch (const FsError& error) {
    return error;
  }
  ADD_FAILURE() << "no FsError thrown";
  // The placeholder lets the caller go on to its comparisons after the failure has been recorded.
  return FsError(FsErrorKind::Other, "");
}

struct ErrnoCase {
  const char* label;
  std::string relative;  // below the tree; '\' separators as the core gives them
  FsErrorKind kind;
  // The message up to the colon; the test adds the quoted path itself.
  const char* reason;
};

// The numbers and wording are those of Linux, where a link loop is errno 40; other POSIX systems
// number it differently.
TEST(PosixFileSystemErrors, MapErrnoOntoKindAndPythonStyleMessage) {
  TempTree tree;
  tree.file("plain.txt", "x");
  // The link points to itself, so following it never reaches a file and the system gives up with
  // ELOOP.
  tree.link("loop", "loop");
  const ErrnoCase cases[] = {
      {"missing", "missing\\x.uplugin", FsErrorKind::NotFound,
       "[Errno 2] No such file or directory"},
      {"below a file", "plain.txt\\x", FsErrorKind::NotAFolder, "[Errno 20] Not a directory"},
      {"link loop", "loop", FsErrorKind::LinkLoop, "[Errno 40] Too many levels of symbolic links"},
  };
  FileSystem& fs = system_file_system();
  for (const ErrnoCase& c : cases) {
    SCOPED_TRACE(c.label);
    const std::u32string path = windows_form(tree.root()) + U"\\" + unicode::from_utf8(c.relative);
    // The message has to quote the path as the caller passed it, with backslashes, not the slash
    // form handed to the system.
    const std::string message = std::string(c.reason) + ": '" + utf8(path) + "'";
    // All five operations have to report the same error for the same path. Note that is_folder and
    // is_regular_file throw for a missing path instead of answering false.
    for (const FsError& error :
         {error_of([&] { fs.is_folder(path); }), error_of([&] { fs.is_regular_file(path); }),
          error_of([&] { fs.file_size(path); }), error_of([&] { fs.list_folder(path); }),
          error_of([&] { fs.open_read(path); })}) {
      EXPECT_EQ(error.error_kind(), c.kind);
      EXPECT_EQ(error.kind(), "OSError");
      EXPECT_EQ(error.message(), message);
    }
  }
}

// The superuser ignores permission bits, so the refusals can be provoked only under an
// unprivileged user. The body returns its findings as text and the comparison happens outside it.
TEST(PosixFileSystemErrors, PermissionRefusalAsUnprivilegedUser) {
  TempTree tree;
  tree.file("closed/inner.txt", "x");
  // Without any permission bits both rights are missing: listing the folder needs the read right,
  // and reaching inner.txt inside it needs the search right. The two calls below fail for these
  // separate reasons.
  std::filesystem::permissions(tree / "closed", std::filesystem::perms::none);
  const std::u32string closed = windows_form(tree / "closed");
  bool skipped = false;
  const std::string result = testing::run_as_nobody(
      tree,
      [&] {
        FileSystem& fs = system_file_system();
        std::string seen;
        for (const FsError& error : {error_of([&] { fs.list_folder(closed); }),
                                     error_of([&] { fs.is_folder(closed + U"\\inner.txt"); })}) {
          seen += (error.permission_denied() ? "refused " : "other ") + error.message() + "\n";
        }
        return seen;
      },
      skipped);
  if (skipped) GTEST_SKIP() << "cannot run as uid/gid 65534 here";
  EXPECT_EQ(result, "refused [Errno 13] Permission denied: '" + utf8(closed) + "'\n" +
                        "refused [Errno 13] Permission denied: '" + utf8(closed) +
                        "\\inner.txt'\n");
}

TEST(PosixFileSystemErrors, UndecodableBytesInMessageAreEscaped) {
  // The lone surrogate U+DCFF stands for the raw byte 0xFF. It is built from a number because a
  // string literal may not name a surrogate by a universal character name.
  const std::u32string path =
      U"/nonexistent-um/bad" + std::u32string(1, char32_t{0xDCFF}) + U"name";
  const FsError error = error_of([&] { system_file_system().file_size(path); });
  EXPECT_EQ(error.message(),
            "[Errno 2] No such file or directory: '/nonexistent-um/bad\\udcffname'");
}

TEST(PosixFileSystemListing, EntriesCarryTheirTypeWithoutDotEntries) {
  TempTree tree;
  tree.file("a.uplugin");
  tree.folder("Sub");
  tree.file(".hidden");
  tree.link("to_sub", tree / "Sub");
  tree.link("to_file", tree / "a.uplugin");
  // A link with a missing target must still be listed, so the listing cannot depend on following
  // links.
  tree.link("dead", tree / "missing");

  std::vector<FolderEntry> entries = system_file_system().list_folder(windows_form(tree.root()));
  // The system returns entries in no fixed order. Sorting by code point puts "." before capitals
  // and capitals before small letters, which is the order of the expected table.
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& x, const FolderEntry& y) { return x.name < y.name; });
  struct Expected {
    std::u32string name;
    bool is_symlink;
    bool is_folder;
  };
  const std::vector<Expected> expected = {
      {U".hidden", false, false}, {U"Sub", false, true},     {U"a.uplugin", false, false},
      {U"dead", true, false},     {U"to_file", true, false}, {U"to_sub", true, false},
  };
  // The count proves that "." and ".." are left out, and it must stop the test on a mismatch
  // because the loop indexes both vectors.
  ASSERT_EQ(entries.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(utf8(expected[i].name));
    EXPECT_EQ(entries[i].name, expected[i].name);
    EXPECT_EQ(entries[i].is_symlink, expected[i].is_symlink);
    // For links is_folder is left open, so the false in those expected rows is only a filler.
    if (!entries[i].is_symlink) {
      EXPECT_EQ(entries[i].is_folder, expected[i].is_folder);
    }
  }
}

// Unlike the listing, which reports the link itself, these queries answer for the target: lf
// counts as a regular file of 5 bytes. A device such as /dev/null exists but is not a regular
// file, so the answer is false without an error.
TEST(PosixFileSystemTests, FolderRegularAndSizeFollowLinks) {
  TempTree tree;
  tree.file("f.bin", "12345");
  tree.folder("d");
  tree.link("lf", tree / "f.bin");
  tree.link("ld", tree / "d");
  FileSystem& fs = system_file_system();
  const std::u32string root = windows_form(tree.root());
  EXPECT_TRUE(fs.is_regular_file(root + U"\\lf"));
  EXPECT_FALSE(fs.is_folder(root + U"\\lf"));
  EXPECT_EQ(fs.file_size(root + U"\\lf"), 5u);
  EXPECT_TRUE(fs.is_folder(root + U"\\ld"));
  EXPECT_FALSE(fs.is_regular_file(root + U"\\ld"));
  EXPECT_FALSE(fs.is_regular_file(U"/dev/null"));
  EXPECT_TRUE(fs.is_folder(U"\\"));  // the root "\" is the POSIX root
}

TEST(PosixFileSystemNames, NameThatIsNotUtf8RoundTrips) {
  TempTree tree;
  // 0xFF can never occur in UTF-8, and 0xC3 opens a two-byte sequence that "(" cannot complete.
  // Each bad byte is escaped by itself as 0xDC00 plus its value, and "(" remains an ordinary
  // character.
  const std::string raw_name = "bad\xff\xc3(.uplugin";
  {
    // The file is created by a direct system call so that its name reaches the disk byte for byte.
    const int fd =
        ::open((tree.root().string() + "/" + raw_name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "raw", 3), 3);
    ::close(fd);
  }
  FileSystem& fs = system_file_system();
  const std::u32string root = windows_form(tree.root());
  const std::vector<FolderEntry> entries = fs.list_folder(root);
  ASSERT_EQ(entries.size(), 1u);
  const std::u32string expected =
      U"bad" + std::u32string{char32_t{0xDCFF}, char32_t{0xDCC3}} + U"(.uplugin";
  EXPECT_EQ(entries[0].name, expected);
  // The listed name goes straight back into a path, so the surrogates must turn into the original
  // bytes again for the file to be found.
  const std::u32string path = root + U"\\" + entries[0].name;
  EXPECT_TRUE(fs.is_regular_file(path));
  std::unique_ptr<InputFile> file = fs.open_read(path);
  EXPECT_EQ(file->read_all(), "raw");
  file->close();
}

TEST(PosixFileSystemRead, ReadsEveryByteOfALargeFile) {
  TempTree tree;
  std::string bytes;
  // The factor is odd, so every run of 256 bytes holds each byte value once.
  for (unsigned i = 0; i < 300'000; ++i) bytes.push_back(static_cast<char>((i * 7919u) % 256u));
  // The start holds a UTF-16 byte-order mark, a NUL and a CR LF pair, none of which may be
  // stripped or translated. The length is given because the literal would otherwise end at the
  // NUL.
  bytes.replace(0, 5, std::string("\xff\xfe\0\r\n", 5));
  tree.file("big.bin", bytes);
  std::unique_ptr<InputFile> file = system_file_system().open_read(windows_form(tree / "big.bin"));
  EXPECT_EQ(file->read_all(), bytes);
  file->close();
  file->close();  // a second close does nothing
}

TEST(PosixFileSystemRead, EmptyFileAndFolder) {
  TempTree tree;
  tree.file("empty", "");
  FileSystem& fs = system_file_system();
  EXPECT_EQ(fs.open_read(windows_form(tree / "empty"))->read_all(), "");
  const std::u32string folder = windows_form(tree.root());
  // POSIX lets a folder be opened for reading, so the refusal does not come from the open call
  // itself; open_read still has to report it before handing out a file.
  const FsError error = error_of([&] { fs.open_read(folder); });
  EXPECT_EQ(error.error_kind(), FsErrorKind::Other);
  EXPECT_EQ(error.message(), "[Errno 21] Is a directory: '" + utf8(folder) + "'");
}

TEST(PosixFileSystemWrite, TruncatesALongerFileAndWritesBytesExactly) {
  TempTree tree;
  tree.file("out", std::string(1000, 'o'));
  // Eight bytes replace a thousand. Without truncation 992 old bytes would follow them, and the
  // explicit length keeps the embedded NULs.
  const std::string bytes("\xff\xfe{\0\r\0\n\0", 8);
  std::unique_ptr<OutputFile> out = system_file_system().open_write(windows_form(tree / "out"));
  out->write(bytes);
  out->close();
  EXPECT_EQ(read_file(tree / "out"), bytes);
}

// The inner scope ends before the file is read back, so the bytes have to be on the file once the
// object is destroyed, with no call to close.
TEST(PosixFileSystemWrite, CreatesAMissingFileAndDestructorCloses) {
  TempTree tree;
  {
    std::unique_ptr<OutputFile> out = system_file_system().open_write(windows_form(tree / "new"));
    out->write("abc");
  }
  EXPECT_EQ(read_file(tree / "new"), "abc");
}

TEST(PosixFileSystemWrite, FailuresOfOpenAndWrite) {
  TempTree tree;
  FileSystem& fs = system_file_system();
  // Opening for writing creates the file but not the folders above it.
  const std::u32string missing = windows_form(tree / "missing") + U"\\out";
  EXPECT_EQ(error_of([&] { fs.open_write(missing); }).message(),
            "[Errno 2] No such file or directory: '" + utf8(missing) + "'");
  const std::u32string folder = windows_form(tree.root());
  EXPECT_EQ(error_of([&] { fs.open_write(folder); }).message(),
            "[Errno 21] Is a directory: '" + utf8(folder) + "'");

  // On Linux this device opens normally and refuses every write for lack of space, which separates
  // a write failure from an open failure.
  std::unique_ptr<OutputFile> full = fs.open_write(U"/dev/full");
  // Both calls stand inside because a buffered write may report its error only on close. Unlike
  // the open errors, the message carries no path.
  const FsError error = error_of([&] {
    full->write("some bytes");
    full->close();
  });
  EXPECT_EQ(error.error_kind(), FsErrorKind::Other);
  EXPECT_EQ(error.message(), "[Errno 28] No space left on device");
}

TEST(PosixFileSystemFolders, CurrentFolderInWindowsFormAndNoFullPath) {
  TempTree tree;
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(tree.root());
  const std::u32string current = system_file_system().current_folder();
  // The current folder belongs to the whole process, so it is put back before the results are
  // compared.
  std::filesystem::current_path(before);
  // The system reports the current folder with links resolved, while the temporary root may lead
  // through one, hence the canonical form.
  EXPECT_EQ(current, windows_form(std::filesystem::canonical(tree.root())));
  EXPECT_EQ(current.find(U'/'), std::u32string::npos);
  EXPECT_EQ(system_file_system().full_path(U"x"), std::nullopt);
}

}  // namespace
}  // namespace um
