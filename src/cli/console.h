#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace mzws {
class Error;
}

namespace mzws::cli {

// Where a command writes: its output and its diagnostics, both UTF-8.
class Console {
 public:
  // Writes to the given streams.
  Console(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

  // The command's output.
  std::ostream& out() { return out_; }
  // Diagnostics: warnings, errors and usage texts.
  std::ostream& err() { return err_; }

  // "mws: " + a UTF-8 message of ours on the error stream.
  void warn(std::string_view utf8);
  // The system's message of a core error as it stands (in UTF-8), then our detail when it
  // adds something; `where` names the file or entry the error belongs to.
  void report(const Error& error, std::string_view where = {});

 private:
  std::ostream& out_;
  std::ostream& err_;
};

// Code page 936 text for the terminal: UTF-8 with CR LF turned into LF.
std::string toTerminal(std::string_view cp936);

}  // namespace mzws::cli
