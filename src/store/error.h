#pragma once

#include <stdexcept>
#include <string>

namespace mzws {

// What went wrong, so that callers can pick the system's message or an exit code.
enum class ErrorKind {
  Tampered,   // checksum, check byte or password slot mismatch: "文件已被非法改法！"
  BadFormat,  // not a book: "文件格式错误！"
  Damaged,    // a size, count or offset that does not fit the file
  Io,         // the file system refused
  Refused,    // an operation the book or its state does not allow (message says why)
  Usage,      // a caller's mistake
};

// The core's error: a kind, the stage where work stopped (0 = none) and, where the system has
// one, its own message (code page 936). detail() is ours, for logs and the command line.
class Error : public std::runtime_error {
 public:
  Error(ErrorKind kind, int stage, std::string systemMessage, std::string detail = {});

  ErrorKind kind() const { return kind_; }
  int stage() const { return stage_; }
  // The system's message in code page 936; for stage errors "异常N，..." with the detail.
  const std::string& systemMessage() const { return message_; }
  const std::string& detail() const { return detail_; }

 private:
  ErrorKind kind_;
  int stage_;
  std::string message_;
  std::string detail_;
};

// The system's stage error message: "异常" + number + "，" + contact request [+ CR LF + detail].
std::string stageMessage(int stage, const std::string& detail = {});

// Throws a stage error of the given kind.
[[noreturn]] void failAt(ErrorKind kind, int stage, const std::string& detail);

}  // namespace mzws
