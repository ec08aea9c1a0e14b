#pragma once

#include <filesystem>
#include <string>

namespace mzws::store {

// The program's small line files ("mwsinid", "mwsinipz"): code page 936 lines ending in CR LF,
// addressed by their number from 0.
class LineFile {
 public:
  explicit LineFile(std::filesystem::path file) : file_(std::move(file)) {}

  // The file exists and is small enough to be a line file.
  bool readable() const;
  // The line, empty when the file or the line is missing (or the file is too big to be one).
  std::string line(int number) const;
  // Replaces the line, adding empty lines before it as needed; a failed write is ignored.
  void setLine(int number, std::string text) const;

 private:
  std::filesystem::path file_;
};

}  // namespace mzws::store
