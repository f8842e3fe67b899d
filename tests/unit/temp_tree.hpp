// Helpers for tests on the real file system: a fresh folder tree under the
// system's temporary folder (removed afterwards), and, on POSIX systems,
// running a piece of work as the unprivileged user "nobody" in a forked child,
// since the tests run as root and root ignores permissions.
#pragma once

#ifndef _WIN32
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>

namespace um::testing {

namespace stdfs = std::filesystem;

class TempTree {
 public:
  TempTree() {
#ifndef _WIN32
    std::string pattern = (stdfs::temp_directory_path() / "um-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    // Readable by everyone, so that a child running as nobody can walk it.
    stdfs::permissions(root_, stdfs::perms::owner_all | stdfs::perms::group_read |
                                  stdfs::perms::group_exec | stdfs::perms::others_read |
                                  stdfs::perms::others_exec);
#else
    // No mkdtemp: a random name, taken only when creating it succeeds.
    std::random_device random;
    for (int attempt = 0;; ++attempt) {
      const std::uint64_t bits = (std::uint64_t{random()} << 32) | random();
      const stdfs::path candidate =
          stdfs::temp_directory_path() / ("um-test-" + std::to_string(bits));
      if (stdfs::create_directory(candidate)) {
        root_ = candidate;
        break;
      }
      if (attempt == 100) throw std::runtime_error("cannot make a temporary folder");
    }
#endif
  }
  ~TempTree() {
    std::error_code ignored;
    // Give back any permission a test took away, then remove everything.
    for (auto it = stdfs::recursive_directory_iterator(
             root_, stdfs::directory_options::skip_permission_denied, ignored);
         it != stdfs::recursive_directory_iterator(); it.increment(ignored)) {
      if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
        stdfs::permissions(it->path(), stdfs::perms::owner_all, stdfs::perm_options::add, ignored);
      }
    }
    stdfs::remove_all(root_, ignored);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const stdfs::path& root() const { return root_; }
  stdfs::path operator/(const std::string& relative) const { return root_ / relative; }

  /// Writes `bytes` to root()/relative, creating folders on the way.
  stdfs::path file(const std::string& relative, const std::string& bytes = "{}") const {
    const stdfs::path path = root_ / relative;
    stdfs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  stdfs::path folder(const std::string& relative) const {
    stdfs::create_directories(root_ / relative);
    return root_ / relative;
  }
  /// A symbolic link root()/relative pointing at `target` (taken as written).
  stdfs::path link(const std::string& relative, const stdfs::path& target) const {
    const stdfs::path path = root_ / relative;
    stdfs::create_directories(path.parent_path());
    stdfs::create_symlink(target, path);
    return path;
  }

 private:
  stdfs::path root_;
};

#ifndef _WIN32
/// Runs `work` as uid/gid 65534 in a forked child and returns what it
/// returned, or "" with `skipped` set when the child cannot drop to that user
/// or, once dropped, cannot reach the folder `tree` (a temporary folder below
/// a private one).
/// An exception in `work` comes back as "threw: " and its text. Without root
/// the work runs in this process, where permissions apply anyway.
inline std::string run_as_nobody(const TempTree& tree, const std::function<std::string()>& work,
                                 bool& skipped) {
  constexpr uid_t kNobody = 65534;
  constexpr char kSkip = '\x01';
  skipped = false;
  auto guarded = [&]() -> std::string {
    try {
      return work();
    } catch (const std::exception& error) {
      return std::string("threw: ") + error.what();
    }
  };
  if (::geteuid() != 0) return guarded();

  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::close(pipe_ends[0]);
    std::string result(1, kSkip);
    if (::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 &&
        ::access(tree.root().c_str(), R_OK | X_OK) == 0) {
      result = guarded();
    }
    std::size_t done = 0;
    while (done < result.size()) {
      const ssize_t n = ::write(pipe_ends[1], result.data() + done, result.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(pipe_ends[1]);
  std::string result;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(pipe_ends[0], buffer, sizeof buffer);
    if (n <= 0) break;
    result.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (result.size() == 1 && result[0] == kSkip) {
    skipped = true;
    return "";
  }
  return result;
}
#endif

}  // namespace um::testing
