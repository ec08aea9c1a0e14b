#include "navigate/title_index.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <numeric>

#include "session/session.h"
#include "text/keywords.h"

namespace mzws::navigate {

TitleIndex::TitleIndex(session::Session& session, QObject* parent)
    : QObject(parent), session_(session) {}

void TitleIndex::refresh() {
  const store::Catalog& catalog = session_.book().catalog;
  const int size = catalog.size();
  QStringList shown;
  shown.reserve(size);
  for (int p = 0; p < size; ++p) shown << session::Session::fromBook(catalog.title(p));
  std::vector<int> order(static_cast<std::size_t>(size));
  std::iota(order.begin(), order.end(), 0);
  QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
  // A stable sort keeps equal titles in catalog order, which the occurrence rule relies on.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const int c = collator.compare(shown.at(a), shown.at(b));
    if (c != 0) return c < 0;
    return catalog.title(a) < catalog.title(b);
  });
  bytes_.clear();
  titles_.clear();
  for (int p : order) {
    bytes_.push_back(catalog.title(p));
    titles_ << shown.at(p);
  }
}

int TitleIndex::match(const QString& boxText) const {
  return text::indexMatch(bytes_, session::Session::toBook(boxText), pinyin_);
}

int TitleIndex::showTitle(int row) {
  if (bytes_.empty()) return -1;
  if (row < 0 || row >= static_cast<int>(bytes_.size())) row = 0;
  const std::string& title = bytes_[static_cast<std::size_t>(row)];
  int occurrence = 0;
  for (int r = row - 1; r >= 0 && bytes_[static_cast<std::size_t>(r)] == title; --r) ++occurrence;
  const store::Catalog& catalog = session_.book().catalog;
  for (int p = 0; p < catalog.size(); ++p) {
    if (catalog.title(p) != title) continue;
    if (occurrence-- > 0) continue;
    emit session_.showEntryRequested(p);
    emit session_.entryChosen(p);
    return p;
  }
  // The title changed since the list was made: nothing outside the catalog is shown.
  return -1;
}

int TitleIndex::nextDuplicate(int row) {
  const int count = static_cast<int>(bytes_.size());
  if (row < 0 || row >= count) row = 0;
  auto pairAt = [this](int i) {
    return bytes_[static_cast<std::size_t>(i)] == bytes_[static_cast<std::size_t>(i) + 1];
  };
  for (int i = row; i + 1 < count; ++i)
    if (pairAt(i)) return i + 1;
  // From the top down to the pair that starts at the selected row (or the last pair).
  const int last = std::min(row, count - 2);
  for (int i = 0; i <= last; ++i)
    if (pairAt(i)) return i + 1;
  session_.prompter().message(QStringLiteral("已没有重复的目录！"), QStringLiteral("提示"));
  return -1;
}

}  // namespace mzws::navigate
