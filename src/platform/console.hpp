// The console seam: arguments, progress lines, the error report, the closing
// prompt and the Ctrl+C flag.
#pragma once

#include <string>
#include <vector>

namespace um {

class Console {
 public:
  virtual ~Console() = default;
  /// The argument list, argument 0 (the program) included.
  virtual std::vector<std::u32string> arguments() = 0;
  /// Writes `text` and a line break to standard output.
  virtual void write_line(const std::u32string& text) = 0;
  /// Writes UTF-8 text as it stands to standard error.
  virtual void write_error(const std::string& text) = 0;
  /// Shows `text` with no line break (everything before it flushed), reads one
  /// line and returns it. End of input is an EOFError failure; Ctrl+C while
  /// waiting is the interrupt failure.
  virtual std::u32string prompt(const std::u32string& text) = 0;
  /// Throws the interrupt failure (kind KeyboardInterrupt, no message) when
  /// Ctrl+C has been pressed since the start.
  virtual void check_interrupt() = 0;
};

/// The console of this process; `argc`/`argv` as main received them.
Console& system_console(int argc, char** argv);

}  // namespace um
