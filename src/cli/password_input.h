#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace mzws::cli {

// Reads passwords from a file or the terminal, never from the command line. Passwords come
// back as code page 936 bytes, the way books compare them.
class PasswordInput {
 public:
  // The first line of the file, without its line end. Throws Failure when it cannot be read.
  static std::string fromFile(const std::filesystem::path& file);

  // Asks on the controlling terminal with echo off. Throws Failure (exit 1) with `noTerminal`
  // as the message when the process has no terminal.
  static std::string fromTerminal(const std::string& promptUtf8, const std::string& noTerminal);

  // The file's password when a file is given, else the terminal's.
  static std::string obtain(const std::optional<std::string>& file, const std::string& promptUtf8,
                            const std::string& noTerminal);
};

}  // namespace mzws::cli
