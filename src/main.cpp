// The program's entry point: one run of the driver over this machine's
// console and file system, and the error report when a failure ends it.
#include <new>
#include <string>

#include "driver.hpp"
#include "failure.hpp"
#include "platform/console.hpp"
#include "platform/filesystem.hpp"

namespace um {
namespace {

void report(Console& console, const std::string& context_text, const std::string& last_line) {
  console.write_error("The run failed.\n" + context_text + last_line + "\n");
}

}  // namespace
}  // namespace um

int main(int argc, char** argv) {
  um::Console& console = um::system_console(argc, argv);
  try {
    return um::run(console, um::system_file_system());
  } catch (const um::Failure& failure) {
    std::string context;
    for (const std::string& line : failure.context()) context += "  " + line + "\n";
    um::report(console, context, failure.what());
  } catch (const std::bad_alloc&) {
    um::report(console, "", "MemoryError: out of memory");
  } catch (const std::exception& error) {
    um::report(console, "", std::string("RuntimeError: ") + error.what());
  }
  return 1;
}
