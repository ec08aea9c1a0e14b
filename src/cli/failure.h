#pragma once

#include <stdexcept>
#include <string>

namespace mzws::cli {

// Exit codes of the tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitRefused = 1;  // a refused or damaged book, or a failed operation
inline constexpr int kExitUsage = 2;    // the command line was wrong

// A failure of ours (not the core's), carrying its exit code and a UTF-8 message.
class Failure : public std::runtime_error {
 public:
  Failure(int exitCode, const std::string& utf8Message)
      : std::runtime_error(utf8Message), exitCode_(exitCode) {}

  // The exit code the tool ends with.
  int exitCode() const { return exitCode_; }

 private:
  int exitCode_;
};

// A mistake on the command line: the command's usage is shown with the message.
class UsageError : public Failure {
 public:
  explicit UsageError(const std::string& utf8Message) : Failure(kExitUsage, utf8Message) {}
};

}  // namespace mzws::cli
