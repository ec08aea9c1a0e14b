#pragma once

#include <QStringList>

namespace mzws::store {
class Book;
}

namespace mzws::publish {

// What an opened book hides of the window: menu items and tool-bar buttons by caption, from
// its open mode and its hidden-command flags, and the browse mode's tool-bar choices.
struct CommandHiding {
  QStringList menuItems;    // captions of menus and menu items ("文件(&F)", "保存(&S)")
  QStringList toolButtons;  // captions of tool-bar buttons ("保存", "Exe")
  bool toolBarHidden = false;
  bool settingsButtonHidden = false;
  bool assistantDisabled = false;  // "文书助手(&G) " is disabled as well as hidden

  // Worked out from the book alone. The previous- and next-page buttons are the book look's.
  static CommandHiding forBook(const store::Book& book);

  bool hidesMenuItem(const QString& caption) const { return menuItems.contains(caption); }
  bool hidesToolButton(const QString& caption) const { return toolButtons.contains(caption); }
};

}  // namespace mzws::publish
