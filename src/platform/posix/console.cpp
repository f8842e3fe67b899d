// The POSIX console: arguments as the shell split them (decoded as UTF-8,
// undecodable bytes kept as lone surrogates), UTF-8 output, and SIGINT turned
// into the interrupt failure. On a terminal each line is written the moment
// it is made; when standard output is a pipe or a file, lines are gathered
// and written in large pieces, and always flushed before the prompt and
// before the error report, so nothing is lost or reordered.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "failure.hpp"
#include "platform/console.hpp"
#include "unicode.hpp"

namespace um {

namespace {

volatile sig_atomic_t g_interrupted = 0;

extern "C" void on_sigint(int) { g_interrupted = 1; }

// Gathered standard output is written once it reaches this size.
constexpr std::size_t kOutputBatch = 64 * 1024;

void write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Failure(kind::kOs, std::string("cannot write to the console: ") + std::strerror(errno));
    }
    done += static_cast<std::size_t>(n);
  }
}

class PosixConsole final : public Console {
 public:
  PosixConsole(int argc, char** argv) {
    for (int i = 0; i < argc; ++i) arguments_.push_back(unicode::from_utf8_escaped(argv[i]));
    struct sigaction action {};
    action.sa_handler = on_sigint;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a waiting read returns EINTR
    sigaction(SIGINT, &action, nullptr);
    // A closed pipe is reported as a write failure, not a silent death.
    signal(SIGPIPE, SIG_IGN);
    gather_output_ = ::isatty(STDOUT_FILENO) == 0;
  }

  ~PosixConsole() override {
    try {
      flush();
    } catch (const Failure&) {
      // The process is ending; there is nowhere to report to.
    }
  }

  std::vector<std::u32string> arguments() override { return arguments_; }

  void write_line(const std::u32string& text) override {
    pending_ += unicode::to_utf8(text);
    pending_ += '\n';
    if (!gather_output_ || pending_.size() >= kOutputBatch) flush();
  }

  void write_error(const std::string& text) override {
    try {
      flush();
    } catch (const Failure&) {
      // Standard output is gone; the report still goes to standard error.
    }
    try {
      write_all(STDERR_FILENO, text);
    } catch (const Failure&) {
      // Nowhere left to report to.
    }
  }

  std::u32string prompt(const std::u32string& text) override {
    pending_ += unicode::to_utf8(text);
    flush();
    std::string line;
    for (;;) {
      check_interrupt();
      char c = 0;
      ssize_t n = ::read(STDIN_FILENO, &c, 1);
      if (n < 0) {
        if (errno == EINTR) continue;
        throw Failure(kind::kOs, std::string("cannot read the console: ") + std::strerror(errno));
      }
      if (n == 0) {
        if (!line.empty()) break;  // a last line without its line break
        throw Failure(kind::kEof, "EOF when reading a line");
      }
      if (c == '\n') break;
      line.push_back(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return unicode::from_utf8_escaped(line);
  }

  void check_interrupt() override {
    if (g_interrupted) throw Failure(kind::kInterrupt, "");
  }

 private:
  // Writes out the gathered standard output. The buffer is emptied first, so
  // a failed write is reported once and not repeated by a later flush.
  void flush() {
    if (pending_.empty()) return;
    std::string bytes;
    bytes.swap(pending_);
    write_all(STDOUT_FILENO, bytes);
  }

  std::vector<std::u32string> arguments_;
  bool gather_output_ = false;
  std::string pending_;
};

}  // namespace

Console& system_console(int argc, char** argv) {
  static PosixConsole console(argc, argv);
  return console;
}

}  // namespace um
