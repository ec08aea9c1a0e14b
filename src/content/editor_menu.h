#pragma once

#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <utility>
#include <vector>

namespace mzws::content {

// When an item of the editor's context menu shows.
enum class MenuRule {
  Editing,               // the book is not locked and the editor is writable
  EditingWithSelection,  // as Editing, and text is selected
  EditingInTable,        // as Editing, and the caret is in a table
  EditingOutsideTable,   // as Editing, and the caret is in no table
  Copying,               // as Editing, or whenever copying is allowed
  CuttingPasting,        // as Copying, but disabled while the editor is read-only
  ModifyPassword,        // the book is locked by its modify password in the normal mode
  FontSettings,          // the book shows the font settings
  Unlocked,              // the book is not locked against editing
  Always,                // whatever the state
};

// What the rules look at, taken when the menu opens.
struct MenuState {
  bool editing = false;  // not locked and the editor writable
  bool hasSelection = false;
  bool copyAllowed = false;   // neither the book nor the entry forbids copying
  bool readOnly = false;      // the editor is read-only
  bool modifyLock = false;    // locked in the normal open mode
  bool fontSettings = false;  // the book setting "显示字体设置"
  bool inTable = false;       // the caret is in a table
  bool locked = false;        // the book is locked against editing
};

// The editor's context menu: each item carries the rule that decides when it shows, so that
// items of other features join it by rule.
class EditorMenu : public QMenu {
  Q_OBJECT

 public:
  explicit EditorMenu(QWidget* parent = nullptr);
  ~EditorMenu() override;

  // Adds an item (the menu does not take ownership of the action).
  void addItem(QAction* action, MenuRule rule);
  // Adds an item before another one (at the end when before is null).
  void insertItem(QAction* before, QAction* action, MenuRule rule);
  // Keeps an item hidden whatever its rule, while the open book hides it.
  void setHiddenByBook(QAction* action, bool hidden);
  // Shows, hides, enables and disables every item for the state.
  void update(const MenuState& state);
  // Whether an item of the rule shows, and whether it is enabled, in a state.
  static bool shows(MenuRule rule, const MenuState& state);
  static bool enabled(MenuRule rule, const MenuState& state);
  // The texts of the items shown now, in menu order.
  QStringList shownItems() const;

 private:
  std::vector<std::pair<QPointer<QAction>, MenuRule>> rules_;  // gone actions read null
  std::vector<QPointer<QAction>> hiddenByBook_;
};

}  // namespace mzws::content
