#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace mzws {
class Error;
}

namespace mzws::cli {

// Which of the two streams are terminals.
struct Terminals {
  bool out = false;
  bool err = false;
};

// Where a command writes: its output and its diagnostics, both UTF-8.
class Console {
 public:
  // Writes to the given streams; `terminals` says which of them a person reads.
  Console(std::ostream& out, std::ostream& err, Terminals terminals = {})
      : out_(out), err_(err), terminals_(terminals) {}

  // The command's output.
  std::ostream& out() { return out_; }
  // Diagnostics: warnings, errors and usage texts.
  std::ostream& err() { return err_; }

  // "mws: " + a UTF-8 message of ours on the error stream.
  void warn(std::string_view utf8);
  // The system's message of a core error as it stands (in UTF-8), then our detail when it
  // adds something; `where` names the file or entry the error belongs to.
  void report(const Error& error, std::string_view where = {});

  // Text from a book (UTF-8), such as a title, for the output or the error stream: on a
  // terminal its control characters are shown escaped so that none acts on the terminal;
  // a pipe or file gets the bytes as they are, for the scripts that read them.
  std::string outText(std::string_view utf8) const;
  std::string errText(std::string_view utf8) const;

 private:
  std::ostream& out_;
  std::ostream& err_;
  Terminals terminals_;
};

// Code page 936 text for the terminal: UTF-8 with CR LF turned into LF.
std::string toTerminal(std::string_view cp936);

}  // namespace mzws::cli
