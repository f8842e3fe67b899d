// Child-process runner and temporary folders for the end-to-end tests.
#include "harness.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace e2e {

namespace fs = std::filesystem;

namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace

std::string tool_binary() {
  const std::string chosen = environment("UM_TOOL");
  return chosen.empty() ? std::string(UM_BINARY) : chosen;
}

bool windows_tool() { return !environment("UM_TOOL_RUNNER").empty(); }

RunResult run_tool(const RunOptions& options) {
  int out_pipe[2], err_pipe[2], in_pipe[2];
  if (pipe(out_pipe) || pipe(err_pipe) || pipe(in_pipe)) throw std::runtime_error("pipe");
  // A child that is gone before its input is written must not kill the test.
  signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> argv_strings;
  const std::string runner = environment("UM_TOOL_RUNNER");
  if (!runner.empty()) argv_strings.push_back(runner);
  argv_strings.push_back(options.binary.empty() ? tool_binary() : options.binary.string());
  argv_strings.insert(argv_strings.end(), options.args.begin(), options.args.end());
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    if (options.input || options.interrupt_when) {
      dup2(in_pipe[0], 0);
    } else {
      int null_fd = open("/dev/null", O_RDONLY);
      dup2(null_fd, 0);
    }
    close(out_pipe[0]); close(err_pipe[0]); close(in_pipe[1]);
    close(out_pipe[1]); close(err_pipe[1]); close(in_pipe[0]);
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(127);
    if (options.as_user) {
      if (setgid(*options.as_user) != 0 || setuid(*options.as_user) != 0) _exit(kCannotDrop);
    }
    std::vector<char*> argv;
    for (auto& s : argv_strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(kCannotStart);
  }
  close(out_pipe[1]); close(err_pipe[1]); close(in_pipe[0]);
  if (options.input) {
    // Inputs are small; a single write fits in the pipe buffer.
    const std::string& in = *options.input;
    // A child that has already ended closes the pipe: the write then fails
    // with EPIPE instead of killing the test with SIGPIPE.
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previous);
    if (!in.empty() && write(in_pipe[1], in.data(), in.size()) < 0) { /* child may have exited */ }
    sigaction(SIGPIPE, &previous, nullptr);
  }
  if (!options.interrupt_when) close(in_pipe[1]);
  bool interrupted = false;
  RunResult result;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_count = 2;
  // Reads what is there; a pipe at its end (or empty, once non-blocking) is
  // closed.
  auto drain = [&](int i) {
    char buf[65536];
    ssize_t n = read(fds[i].fd, buf, sizeof buf);
    if (n <= 0) { close(fds[i].fd); fds[i].fd = -1; --open_count; }
    else sinks[i]->append(buf, static_cast<size_t>(n));
  };
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
  int wstatus = 0;
  rusage usage{};
  bool exited = false;
  while (open_count > 0) {
    int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now()).count());
    if (ms <= 0) { kill(pid, SIGKILL); break; }
    // Wine's server and services may inherit the pipes and outlive the tool,
    // so the end of the run is the child's exit, not the pipes' end.
    if (poll(fds, 2, std::min(ms, 50)) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      drain(i);
    }
    if (options.interrupt_when && !interrupted &&
        result.out.find(*options.interrupt_when) != std::string::npos) {
      kill(pid, SIGINT);
      interrupted = true;
    }
    if (wait4(pid, &wstatus, WNOHANG, &usage) == pid) {
      exited = true;
      // Everything the child wrote is in the pipes now: read it without
      // waiting; an empty pipe counts as ended.
      for (int i = 0; i < 2; ++i) {
        if (fds[i].fd >= 0) fcntl(fds[i].fd, F_SETFL, O_NONBLOCK);
        while (fds[i].fd >= 0) drain(i);
      }
    }
  }
  if (options.interrupt_when) close(in_pipe[1]);
  for (auto& f : fds) if (f.fd >= 0) close(f.fd);
  if (!exited) wait4(pid, &wstatus, 0, &usage);
  result.max_rss_kb = usage.ru_maxrss;
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  return result;
}

std::string last_line(const std::string& text) {
  std::string t = text;
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
  auto pos = t.rfind('\n');
  return pos == std::string::npos ? t : t.substr(pos + 1);
}

TempDir::TempDir() {
  std::random_device rd;
  for (;;) {
    fs::path candidate = fs::temp_directory_path() /
                         ("um-e2e-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
    if (fs::create_directory(candidate)) { path_ = candidate; break; }
  }
  fs::permissions(path_, fs::perms::all);  // reachable by an unprivileged child
}

TempDir::~TempDir() {
  std::error_code ec;
  // Restore rights that a test took away so that everything can be removed.
  for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path_, ec);
}

fs::path TempDir::write(const std::string& relative, const std::string& bytes) const {
  fs::path file = path_ / relative;
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
  return file;
}

fs::path TempDir::mkdir(const std::string& relative) const {
  fs::path dir = path_ / relative;
  fs::create_directories(dir);
  return dir;
}

std::string read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string utf16_manifest(const std::string& utf8_text) {
  std::string out = "\xFF\xFE";
  auto unit = [&](unsigned u) { out.push_back(char(u & 0xFF)); out.push_back(char(u >> 8)); };
  for (size_t i = 0; i < utf8_text.size();) {
    unsigned char b = utf8_text[i];
    unsigned c; size_t len;
    if (b < 0x80) { c = b; len = 1; }
    else if (b < 0xE0) { c = b & 0x1F; len = 2; }
    else if (b < 0xF0) { c = b & 0x0F; len = 3; }
    else { c = b & 0x07; len = 4; }
    for (size_t k = 1; k < len; ++k) c = (c << 6) | (utf8_text[i + k] & 0x3F);
    i += len;
    if (c == '\n') unit('\r');
    if (c >= 0x10000) { c -= 0x10000; unit(0xD800 + (c >> 10)); unit(0xDC00 + (c & 0x3FF)); }
    else unit(c);
  }
  return out;
}

bool can_drop_privileges() {
  // Wine refuses a prefix that belongs to another user, so the Windows build
  // is never run as one.
  return geteuid() == 0 && !windows_tool();
}

}  // namespace e2e
