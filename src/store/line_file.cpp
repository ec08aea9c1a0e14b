#include "store/line_file.h"

#include <algorithm>
#include <fstream>
#include <system_error>
#include <vector>

#include "store/error.h"
#include "store/replacing_file.h"

namespace mzws::store {
namespace {

// Line files hold a few short lines; anything bigger is not one.
constexpr int kMaxLines = 64;
constexpr std::uintmax_t kMaxSize = 64 * 1024;

bool small(const std::filesystem::path& file) {
  std::error_code ec;
  return !file.empty() && std::filesystem::file_size(file, ec) <= kMaxSize && !ec;
}

std::vector<std::string> readLines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  if (!small(file)) return lines;
  std::ifstream in(file, std::ios::binary);
  for (std::string line; lines.size() < kMaxLines && std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace

bool LineFile::readable() const {
  std::error_code ec;
  return std::filesystem::is_regular_file(file_, ec) && small(file_);
}

std::string LineFile::line(int number) const {
  const std::vector<std::string> lines = readLines(file_);
  if (number < 0 || number >= static_cast<int>(lines.size())) return {};
  return lines[static_cast<std::size_t>(number)];
}

void LineFile::setLine(int number, std::string text) const {
  if (number < 0 || number >= kMaxLines || file_.empty()) return;
  std::vector<std::string> lines = readLines(file_);
  if (static_cast<int>(lines.size()) <= number) lines.resize(static_cast<std::size_t>(number) + 1);
  std::erase(text, '\n');
  std::erase(text, '\r');
  lines[static_cast<std::size_t>(number)] = std::move(text);
  std::string bytes;
  for (const std::string& l : lines) bytes += l + "\r\n";
  try {
    writeFileAtomically(file_, bytes, ReplacingFile::Links::Replace);
  } catch (const Error&) {
    // A line file only remembers choices; losing one write loses nothing else.
  }
}

}  // namespace mzws::store
