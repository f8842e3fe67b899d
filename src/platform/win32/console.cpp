// The Win32 console: arguments as CommandLineToArgvW splits the wide command
// line, output that shows every character on a real console (WriteConsoleW)
// and is UTF-8 when redirected, and Ctrl+C or Ctrl+Break turned into the
// interrupt failure, also while the closing prompt waits for input (the line
// is read on a helper thread, so the wait can end on Ctrl+C). Lines end
// in "\n" alone, so redirected output holds the same bytes as on POSIX. On a
// console each line is written the moment it is made; when standard output
// is a pipe or a file, lines are gathered and written in large pieces, and
// always flushed before the prompt and before the error report, so nothing
// is lost or reordered.
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "failure.hpp"
#include "platform/console.hpp"
#include "platform/win32/wide.hpp"
#include "unicode.hpp"

namespace um {

namespace {

using win32::from_wide;
using win32::to_wide;

// Gathered standard output is written once it reaches this size.
constexpr std::size_t kOutputBatch = 64 * 1024;
// WriteConsoleW is given at most this many UTF-16 units at a time.
constexpr std::size_t kConsoleChunk = 8 * 1024;
// How long a read that Ctrl+C ended waits for the handler to raise the flag.
constexpr int kWakeAttempts = 50;
constexpr DWORD kWakePauseMs = 10;

std::atomic<bool> g_interrupted{false};
// Set with the flag, to wake the prompt while it waits for input.
HANDLE g_interrupt_event = nullptr;

// Runs on a thread of its own, whenever Ctrl+C or Ctrl+Break is pressed.
BOOL WINAPI on_console_event(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  g_interrupted = true;
  if (g_interrupt_event != nullptr) ::SetEvent(g_interrupt_event);
  return TRUE;
}

struct Stream {
  HANDLE handle = nullptr;
  bool console = false;  // a real console, written and read as UTF-16
};

Stream stream_of(DWORD which) {
  Stream stream;
  stream.handle = ::GetStdHandle(which);
  DWORD mode = 0;
  stream.console = stream.handle != nullptr && stream.handle != INVALID_HANDLE_VALUE &&
                   ::GetConsoleMode(stream.handle, &mode) != 0;
  return stream;
}

[[noreturn]] void fail_console(const char* what, DWORD code) {
  throw Failure(kind::kOs, std::string(what) + win32::system_message(code));
}

void write_bytes(HANDLE handle, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    if (!::WriteFile(handle, bytes.data() + done, wanted, &written, nullptr)) {
      fail_console("cannot write to the console: ", ::GetLastError());
    }
    done += written;
  }
}

void write_console(HANDLE handle, std::wstring_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD written = 0;
    const DWORD wanted = static_cast<DWORD>(std::min(text.size() - done, kConsoleChunk));
    if (!::WriteConsoleW(handle, text.data() + done, wanted, &written, nullptr)) {
      fail_console("cannot write to the console: ", ::GetLastError());
    }
    done += written;
  }
}

// UTF-8 for a pipe or a file. A lone surrogate from a Windows name stands for
// no byte (unlike on POSIX), so it is written as U+FFFD and the output stays
// valid UTF-8.
std::string redirected_bytes(std::u32string_view text) {
  std::u32string shown(text);
  for (char32_t& c : shown) {
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
  }
  return unicode::to_utf8(shown);
}

// After a console read that Ctrl+C ended, the handler may not have run yet:
// gives it a moment to raise the flag, and tells whether it did.
bool await_interrupt() {
  for (int attempt = 0; attempt < kWakeAttempts && !g_interrupted; ++attempt) {
    ::Sleep(kWakePauseMs);
  }
  return g_interrupted;
}

[[noreturn]] void end_of_input() { throw Failure(kind::kEof, "EOF when reading a line"); }

// One line typed on the console, its line break left out. Ctrl+Z at the
// start of a line is end of input there. Ctrl+C ends the read with nothing
// in it; the line is then left unread, as the interrupt ends the run.
std::u32string read_console_line(HANDLE input) {
  std::wstring line;
  for (;;) {
    wchar_t buffer[256];
    DWORD got = 0;
    ::SetLastError(ERROR_SUCCESS);
    if (!::ReadConsoleW(input, buffer, static_cast<DWORD>(std::size(buffer)), &got, nullptr)) {
      const DWORD error = ::GetLastError();
      if (error != ERROR_OPERATION_ABORTED) fail_console("cannot read the console: ", error);
      if (await_interrupt()) return {};
      continue;
    }
    if (got == 0) {
      if (::GetLastError() != ERROR_OPERATION_ABORTED) break;  // end of input
      if (await_interrupt()) return {};
      continue;
    }
    line.append(buffer, got);
    if (line.find(L'\n') != std::wstring::npos) break;
  }
  if (line.empty() || line.front() == L'\x1a') end_of_input();
  const std::size_t end = line.find_first_of(L"\r\n");
  if (end != std::wstring::npos) line.erase(end);
  return from_wide(line);
}

// One line from a pipe or a file, as UTF-8, up to "\n" (a "\r" before it
// left out), or the last line without one.
std::u32string read_byte_line(HANDLE input) {
  std::string line;
  for (;;) {
    char c = 0;
    DWORD got = 0;
    if (!::ReadFile(input, &c, 1, &got, nullptr)) {
      const DWORD error = ::GetLastError();
      // The writing end of a pipe closed: end of input.
      if (error != ERROR_BROKEN_PIPE && error != ERROR_HANDLE_EOF) {
        fail_console("cannot read the console: ", error);
      }
      got = 0;
    }
    if (got == 0) {
      if (!line.empty()) break;  // a last line without its line break
      end_of_input();
    }
    if (c == '\n') break;
    line.push_back(c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return unicode::from_utf8_escaped(line);
}

/// The prompt's read, done on a thread of its own: a blocking read cannot be
/// woken reliably (a pipe read ignores CancelSynchronousIo under Wine), so the
/// main thread waits for either the read or Ctrl+C. After Ctrl+C the reader is
/// left waiting, and the process ends without it; it holds its share of this
/// record, so nothing it touches goes away under it.
struct LineRead {
  Stream input;
  std::u32string line;
  std::exception_ptr failure;
};

DWORD WINAPI read_line_thread(void* context) {
  auto* handed = static_cast<std::shared_ptr<LineRead>*>(context);
  const std::shared_ptr<LineRead> read = std::move(*handed);
  delete handed;
  try {
    read->line = read->input.console ? read_console_line(read->input.handle)
                                     : read_byte_line(read->input.handle);
  } catch (...) {
    read->failure = std::current_exception();
  }
  return 0;
}

class Win32Console final : public Console {
 public:
  Win32Console(int argc, char** argv) {
    int count = 0;
    if (LPWSTR* split = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
      for (int i = 0; i < count; ++i) arguments_.push_back(from_wide(split[i]));
      ::LocalFree(split);
    } else {
      // Only when memory runs out; the C runtime's split in the ANSI code
      // page is the best there is then.
      for (int i = 0; i < argc; ++i) arguments_.push_back(from_ansi(argv[i]));
    }
    g_interrupt_event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ::SetConsoleCtrlHandler(on_console_event, TRUE);
    out_ = stream_of(STD_OUTPUT_HANDLE);
    err_ = stream_of(STD_ERROR_HANDLE);
    in_ = stream_of(STD_INPUT_HANDLE);
  }

  ~Win32Console() override {
    try {
      flush();
    } catch (const Failure&) {
      // The process is ending; there is nowhere to report to.
    }
  }

  std::vector<std::u32string> arguments() override { return arguments_; }

  void write_line(const std::u32string& text) override {
    if (out_.console) {
      write_console(out_.handle, to_wide(text) + L"\n");
      return;
    }
    pending_ += redirected_bytes(text);
    pending_ += '\n';
    if (pending_.size() >= kOutputBatch) flush();
  }

  void write_error(const std::string& text) override {
    try {
      flush();
    } catch (const Failure&) {
      // Standard output is gone; the report still goes to standard error.
    }
    try {
      if (err_.console) {
        write_console(err_.handle, to_wide(unicode::from_utf8_escaped(text)));
      } else {
        write_bytes(err_.handle, text);
      }
    } catch (const Failure&) {
      // Nowhere left to report to.
    }
  }

  std::u32string prompt(const std::u32string& text) override {
    if (out_.console) {
      write_console(out_.handle, to_wide(text));
    } else {
      pending_ += redirected_bytes(text);
      flush();
    }
    check_interrupt();
    auto read = std::make_shared<LineRead>();
    read->input = in_;
    auto* handed = new std::shared_ptr<LineRead>(read);
    HANDLE reader = ::CreateThread(nullptr, 0, read_line_thread, handed, 0, nullptr);
    if (reader == nullptr) {
      const DWORD error = ::GetLastError();
      delete handed;
      fail_console("cannot read the console: ", error);
    }
    const HANDLE waits[] = {reader, g_interrupt_event};
    const DWORD count = g_interrupt_event != nullptr ? 2 : 1;
    const DWORD woke = ::WaitForMultipleObjects(count, waits, FALSE, INFINITE);
    const DWORD wait_error = ::GetLastError();
    ::CloseHandle(reader);
    check_interrupt();
    if (woke != WAIT_OBJECT_0) fail_console("cannot read the console: ", wait_error);
    if (read->failure) std::rethrow_exception(read->failure);
    return read->line;
  }

  void check_interrupt() override {
    if (g_interrupted) throw Failure(kind::kInterrupt, "");
  }

 private:
  static std::u32string from_ansi(const char* text) {
    const int length = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (length <= 1) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
    wide.pop_back();  // the terminating NUL
    return from_wide(wide);
  }

  // Writes out the gathered standard output. The buffer is emptied first, so
  // a failed write is reported once and not repeated by a later flush.
  void flush() {
    if (pending_.empty()) return;
    std::string bytes;
    bytes.swap(pending_);
    write_bytes(out_.handle, bytes);
  }

  std::vector<std::u32string> arguments_;
  Stream out_;
  Stream err_;
  Stream in_;
  std::string pending_;
};

}  // namespace

Console& system_console(int argc, char** argv) {
  static Win32Console console(argc, argv);
  return console;
}

}  // namespace um
