#include "navigate/expanded_branches.h"

#include <QTreeView>
#include <charconv>

#include "navigate/catalog_model.h"
#include "navigate/catalog_pane.h"
#include "session/session.h"
#include "store/constants.h"
#include "store/file_io.h"
#include "store/replacing_file.h"

namespace mzws::navigate {
namespace fs = std::filesystem;
namespace {

// Larger than any file of kBooks lines; a bigger one is not ours and counts as empty.
constexpr std::uintmax_t kMaxFileBytes = 4u << 20;

struct Line {
  std::string book;
  std::string positions;  // the text after the TAB
};

std::vector<Line> readLines(const fs::path& file) {
  std::vector<Line> lines;
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec || size > kMaxFileBytes) return lines;
  std::string bytes;
  try {
    bytes = store::readWholeFile(file);
  } catch (const std::exception&) {
    return lines;
  }
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    const std::string_view line(bytes.data() + start, end - start);
    const std::size_t tab = line.find('\t');
    if (tab != std::string_view::npos && tab > 0)
      lines.push_back({std::string(line.substr(0, tab)), std::string(line.substr(tab + 1))});
    start = end + 1;
  }
  return lines;
}

std::vector<int> parsePositions(std::string_view text) {
  std::vector<int> positions;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    int value = 0;
    const auto [next, error] = std::from_chars(p, end, value);
    if (error != std::errc() || next == p) break;  // damaged: what came before counts
    if (value >= 0 && value < store::kMaxEntries) positions.push_back(value);
    p = next;
  }
  return positions;
}

}  // namespace

ExpandedBranches::ExpandedBranches(session::Session& session, CatalogPane& pane, fs::path file,
                                   QObject* parent)
    : QObject(parent), session_(session), pane_(pane), file_(std::move(file)) {
  pending_.setSingleShot(true);
  pending_.setInterval(0);
  connect(&pending_, &QTimer::timeout, this, &ExpandedBranches::write);
  // The pane's model follows a new book before this restores its branches.
  connect(&session_, &session::Session::bookAboutToBeReplaced, &pending_, &QTimer::stop);
  connect(&session_, &session::Session::bookReplaced, this, &ExpandedBranches::restore);
  connect(&session_, &session::Session::catalogChanged, this, &ExpandedBranches::changed);
  connect(&pane_, &CatalogPane::expansionChanged, this, &ExpandedBranches::changed);
}

std::string ExpandedBranches::bookKey() const {
  const store::Book& book = session_.book();
  const fs::path path = book.fromExecutable ? book.sourcePath() : book.bookPath;
  if (path.empty()) return {};
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec);
  const std::string key = (ec ? path : absolute).lexically_normal().string();
  // A name that would break the line is not kept.
  return key.find_first_of("\t\r\n") == std::string::npos ? key : std::string();
}

void ExpandedBranches::restore() {
  pending_.stop();
  const std::string key = bookKey();
  if (key.empty()) return;
  const store::Catalog& catalog = session_.book().catalog;
  restoring_ = true;
  for (int p : keptFor(file_, key))
    if (p < catalog.size() && !catalog.node(p).children.empty())
      pane_.tree()->expand(pane_.model().indexOf(p));
  restoring_ = false;
}

void ExpandedBranches::changed() {
  if (restoring_) return;
  pendingKey_ = bookKey();
  if (!pendingKey_.empty()) pending_.start();
}

void ExpandedBranches::write() {
  if (bookKey() != pendingKey_) return;
  const store::Catalog& catalog = session_.book().catalog;
  const QTreeView& tree = *pane_.tree();
  std::vector<int> positions;
  for (int p = 0; p < catalog.size(); ++p)
    if (!catalog.node(p).children.empty() && tree.isExpanded(pane_.model().indexOf(p)))
      positions.push_back(p);
  keep(file_, pendingKey_, positions);
}

std::vector<int> ExpandedBranches::keptFor(const fs::path& file, const std::string& book) {
  for (const Line& line : readLines(file))
    if (line.book == book) return parsePositions(line.positions);
  return {};
}

void ExpandedBranches::keep(const fs::path& file, const std::string& book,
                            const std::vector<int>& positions) {
  std::vector<Line> lines = readLines(file);
  std::erase_if(lines, [&](const Line& line) { return line.book == book; });
  if (!positions.empty()) {
    std::string text;
    for (int p : positions) {
      if (!text.empty()) text += ' ';
      text += std::to_string(p);
    }
    lines.insert(lines.begin(), {book, std::move(text)});
  }
  if (lines.size() > static_cast<std::size_t>(kBooks)) lines.resize(kBooks);
  std::string bytes;
  for (const Line& line : lines) bytes += line.book + '\t' + line.positions + '\n';
  std::error_code ec;
  if (lines.empty() && !fs::exists(file, ec)) return;
  fs::create_directories(file.parent_path(), ec);
  try {
    store::writeFileAtomically(file, bytes, store::ReplacingFile::Links::Replace);
  } catch (const std::exception&) {
  }
}

}  // namespace mzws::navigate
