#include "session/picked_files.h"

#include <fstream>
#include <string>
#include <vector>

#include "session/session.h"

namespace mzws::session {
namespace {

constexpr int kMaxLines = 64;
constexpr std::uintmax_t kMaxSize = 64 * 1024;

std::vector<std::string> readLines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::error_code ec;
  if (std::filesystem::file_size(file, ec) > kMaxSize || ec) return lines;
  std::ifstream in(file, std::ios::binary);
  for (std::string line; lines.size() < kMaxLines && std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace

QString PickedFiles::line(int number) const {
  const std::vector<std::string> lines = readLines(file_);
  if (number < 0 || number >= static_cast<int>(lines.size())) return {};
  return Session::fromBook(lines[static_cast<std::size_t>(number)]);
}

void PickedFiles::setLine(int number, const QString& text) const {
  if (number < 0 || number >= kMaxLines || file_.empty()) return;
  std::vector<std::string> lines = readLines(file_);
  if (static_cast<int>(lines.size()) <= number) lines.resize(static_cast<std::size_t>(number) + 1);
  std::string line = Session::toBook(text);
  std::erase(line, '\n');
  std::erase(line, '\r');
  lines[static_cast<std::size_t>(number)] = std::move(line);
  std::ofstream out(file_, std::ios::binary | std::ios::trunc);
  for (const std::string& l : lines) out << l << "\r\n";
}

}  // namespace mzws::session
