// The one failure type of the tool. Every failure that ends a run is a
// Failure: it carries the kind word and the message that the last line of the
// error report shows, plus context lines (where the failure arose) that the
// report prints above it. Only main catches it.
#pragma once

#include <exception>
#include <string>
#include <vector>

namespace um {

/// Kind words used across the tool (Python-style, as users of the original
/// script know them).
namespace kind {
inline constexpr const char* kException = "Exception";
inline constexpr const char* kJsonDecode = "demjson3.JSONDecodeError";
inline constexpr const char* kType = "TypeError";
inline constexpr const char* kValue = "ValueError";
inline constexpr const char* kUnicodeDecode = "UnicodeDecodeError";
inline constexpr const char* kUnicodeEncode = "UnicodeEncodeError";
inline constexpr const char* kLookup = "LookupError";
inline constexpr const char* kOs = "OSError";
inline constexpr const char* kEof = "EOFError";
inline constexpr const char* kInterrupt = "KeyboardInterrupt";
}  // namespace kind

class Failure : public std::exception {
 public:
  /// `kind` and `message` are UTF-8; an empty message makes the report's
  /// last line the kind alone.
  Failure(std::string kind, std::string message)
      : kind_(std::move(kind)), message_(std::move(message)) {
    what_ = message_.empty() ? kind_ : kind_ + ": " + message_;
  }

  const std::string& kind() const noexcept { return kind_; }
  const std::string& message() const noexcept { return message_; }
  const char* what() const noexcept override { return what_.c_str(); }

  /// Context lines, outermost last: each layer the failure passes through may
  /// say what it was doing.
  void add_context(std::string line) { context_.push_back(std::move(line)); }
  const std::vector<std::string>& context() const noexcept { return context_; }

 private:
  std::string kind_;
  std::string message_;
  std::string what_;
  std::vector<std::string> context_;
};

}  // namespace um
