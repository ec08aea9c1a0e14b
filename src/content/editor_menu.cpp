#include "content/editor_menu.h"

#include <algorithm>

namespace mzws::content {

EditorMenu::EditorMenu(QWidget* parent) : QMenu(parent) {
  setObjectName(QStringLiteral("editorMenu"));
  setSeparatorsCollapsible(true);
}

EditorMenu::~EditorMenu() = default;

void EditorMenu::addItem(QAction* action, MenuRule rule) {
  addAction(action);
  rules_.emplace_back(action, rule);
}

void EditorMenu::insertItem(QAction* before, QAction* action, MenuRule rule) {
  insertAction(before, action);
  rules_.emplace_back(action, rule);
}

bool EditorMenu::shows(MenuRule rule, const MenuState& s) {
  switch (rule) {
    case MenuRule::Editing:
      return s.editing;
    case MenuRule::EditingWithSelection:
      return s.editing && s.hasSelection;
    case MenuRule::EditingInTable:
      return s.editing && s.inTable;
    case MenuRule::EditingOutsideTable:
      return s.editing && !s.inTable;
    case MenuRule::Copying:
    case MenuRule::CuttingPasting:
      return s.editing || s.copyAllowed;
    case MenuRule::ModifyPassword:
      return s.modifyLock;
    case MenuRule::FontSettings:
      return s.fontSettings;
    case MenuRule::Unlocked:
      return !s.locked;
    case MenuRule::Always:
      return true;
  }
  return false;
}

bool EditorMenu::enabled(MenuRule rule, const MenuState& s) {
  return rule != MenuRule::CuttingPasting || !s.readOnly;
}

void EditorMenu::setHiddenByBook(QAction* action, bool hidden) {
  std::erase_if(hiddenByBook_, [action](const QPointer<QAction>& a) { return !a || a == action; });
  if (hidden) hiddenByBook_.emplace_back(action);
}

void EditorMenu::update(const MenuState& state) {
  for (auto& [action, rule] : rules_) {
    if (!action) continue;
    const bool byBook =
        std::find(hiddenByBook_.begin(), hiddenByBook_.end(), action) != hiddenByBook_.end();
    action->setVisible(!byBook && shows(rule, state));
    action->setEnabled(enabled(rule, state));
  }
}

QStringList EditorMenu::shownItems() const {
  QStringList out;
  for (QAction* a : actions())
    if (a->isVisible() && !a->isSeparator()) out << a->text();
  return out;
}

}  // namespace mzws::content
