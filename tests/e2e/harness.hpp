// Runs the real binary as a child process and inspects what it leaves behind:
// stdout, stderr, exit status, and files in a fresh temporary folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or -1 when killed by a signal
  long max_rss_kb = 0;  // peak resident memory of the child
};

struct RunOptions {
  std::vector<std::string> args;      // after argument 0
  std::optional<std::string> input;   // standard input; nothing = /dev/null
  std::filesystem::path cwd;          // empty = the test's own
  std::optional<unsigned> as_user;    // run under this uid/gid (needs root)
  std::filesystem::path binary;       // empty = the tool as built (UM_BINARY)
  int timeout_seconds = 120;
  /// When set, standard input stays open and the child gets SIGINT as soon as
  /// its standard output holds this text.
  std::optional<std::string> interrupt_when;
};

/// Runs the tool and waits for it. The tool is the one built beside the tests
/// (UM_BINARY) unless the environment names another in UM_TOOL; when
/// UM_TOOL_RUNNER is set, the tool is started through that program (the
/// Windows build runs through Wine), with the tool's path as its first
/// argument.
RunResult run_tool(const RunOptions& options);

/// The tool's path as run_tool starts it.
std::string tool_binary();

/// True when the tool under test is the Windows build, started through a
/// runner.
bool windows_tool();

/// The last line of a text (without its line break).
std::string last_line(const std::string& text);

/// A fresh folder under the system's temporary folder, removed on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  /// Writes `bytes` to path()/relative, creating folders on the way.
  std::filesystem::path write(const std::string& relative, const std::string& bytes) const;
  std::filesystem::path mkdir(const std::string& relative) const;

 private:
  std::filesystem::path path_;
};

std::string read_bytes(const std::filesystem::path& file);

/// UTF-16LE with the mark FF FE, line feeds as CR LF: what the manifest file
/// holds for an ASCII/UTF-8 JSON text.
std::string utf16_manifest(const std::string& utf8_text);

/// Exit statuses of a child that could not drop privileges or start.
inline constexpr int kCannotDrop = 126;
inline constexpr int kCannotStart = 127;

/// True when the tests run as root and a child can drop to an unprivileged uid.
bool can_drop_privileges();
inline constexpr unsigned kNobody = 65534;

}  // namespace e2e
