// STAND-IN ONLY, for the Windows cross build before the real Win32 console
// (src/platform/win32/console.cpp) lands; CMakeLists.txt compiles this file
// only while that one is absent. Every call fails.
#include "platform/console.hpp"

#include "failure.hpp"

namespace um {
namespace {

[[noreturn]] void unavailable() {
  throw Failure(kind::kOs, "the Win32 console is not built in yet (stand-in)");
}

class StandInConsole final : public Console {
 public:
  std::vector<std::u32string> arguments() override { unavailable(); }
  void write_line(const std::u32string&) override { unavailable(); }
  void write_error(const std::string&) override { unavailable(); }
  std::u32string prompt(const std::u32string&) override { unavailable(); }
  void check_interrupt() override { unavailable(); }
};

}  // namespace

Console& system_console(int, char**) {
  static StandInConsole console;
  return console;
}

}  // namespace um
