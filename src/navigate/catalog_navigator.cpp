#include "navigate/catalog_navigator.h"

#include <QStringList>

#include "navigate/catalog_pane.h"
#include "session/session.h"

namespace mzws::navigate {

CatalogNavigator::CatalogNavigator(session::Session& session, CatalogPane& pane, QObject* parent)
    : QObject(parent), session_(session), pane_(pane) {
  connect(&pane_, &CatalogPane::selectionSettled, this, &CatalogNavigator::TreeChange);
  connect(&session_, &session::Session::bookReplaced, this, &CatalogNavigator::followBook);
  connect(&session_, &session::Session::catalogChanged, this, [this] {
    pane_.select(session_.book().currentEntry);
    gettreeml();
  });
  connect(&session_, &session::Session::currentEntryChanged, this,
          &CatalogNavigator::followCurrent);
  connect(&session_, &session::Session::entryChosen, this, [this](int position) {
    if (session_.book().currentEntry == position && history_.at(history_.cursor()) != position)
      history_.push(position);
  });
  pathLine_ = pathLineFor(-1);
}

void CatalogNavigator::followBook() {
  const int current = session_.book().currentEntry;
  history_.start(current);
  pane_.select(current);
  gettreeml();
}

void CatalogNavigator::followCurrent(int position) {
  if (pane_.selectedPosition() != position) pane_.select(position);
  gettreeml();
}

bool CatalogNavigator::selectionAllowed() {
  const session::DisplayState& display = session_.display();
  if (display.loading) return false;
  if (!display.catalogClicksEnabled) {
    pane_.select(session_.book().currentEntry);
    return false;
  }
  return true;
}

void CatalogNavigator::TreeChange() {
  if (!selectionAllowed()) return;
  const int selected = pane_.selectedPosition();
  const int current = session_.book().currentEntry;
  if (selected < 0 || selected == current) return;
  if (leaveCheck_ && !leaveCheck_(current, selected)) {
    pane_.select(current);
    return;
  }
  if (hold_ && hold_()) {
    gettreeml();
    return;
  }
  switchTo(selected, true);
}

void CatalogNavigator::switchTo(int position, bool record) {
  pane_.select(position);
  // The content engine makes the entry current; a picture that opens in its own window does
  // not become current, and the selection goes back.
  emit session_.showEntryRequested(position);
  const int current = session_.book().currentEntry;
  if (current != position) {
    pane_.select(current);
  } else if (record) {
    history_.push(position);
  }
  gettreeml();
}

void CatalogNavigator::previousPage() {
  const int target = session_.book().currentEntry - 1;
  if (target < 0 || session_.book().catalog.empty()) return;
  pane_.select(target);
  TreeChange();
}

void CatalogNavigator::nextPage() {
  const int target = session_.book().currentEntry + 1;
  if (target >= session_.book().catalog.size()) return;
  pane_.select(target);
  TreeChange();
}

void CatalogNavigator::jump(int position) {
  if (!selectionAllowed()) return;
  const int current = session_.book().currentEntry;
  if (position < 0 || position >= session_.book().catalog.size() || position == current) return;
  if (leaveCheck_ && !leaveCheck_(current, position)) return;
  history_.push(current);
  switchTo(position, true);
}

void CatalogNavigator::back() {
  if (session_.display().loading || !session_.display().catalogClicksEnabled) return;
  const int current = session_.book().currentEntry;
  const std::optional<int> target = history_.back();
  if (!target || *target >= session_.book().catalog.size() || *target == current) return;
  if (leaveCheck_ && !leaveCheck_(current, *target)) return;
  switchTo(*target, false);
}

void CatalogNavigator::forward() {
  if (session_.display().loading || !session_.display().catalogClicksEnabled) return;
  const int current = session_.book().currentEntry;
  const std::optional<int> target = history_.forward();
  if (!target || *target >= session_.book().catalog.size() || *target == current) return;
  if (leaveCheck_ && !leaveCheck_(current, *target)) return;
  switchTo(*target, false);
}

QString CatalogNavigator::pathLineFor(int position) const {
  const store::Catalog& catalog = session_.book().catalog;
  QStringList titles;
  for (int p = position; p >= 0 && p < catalog.size(); p = catalog.parentOf(p))
    titles.prepend(session::Session::fromBook(catalog.title(p)));
  return QStringLiteral("  当前目录：") + titles.join(QStringLiteral(" ->"));
}

void CatalogNavigator::gettreeml() {
  const QString line = pathLineFor(pane_.selectedPosition());
  if (line == pathLine_) return;
  pathLine_ = line;
  emit pathLineChanged(pathLine_);
}

}  // namespace mzws::navigate
