#include "navigate/catalog_edit_menu.h"

#include <QAction>

namespace mzws::navigate {

CatalogEditMenu::CatalogEditMenu(QAction* expandAll, QAction* collapseAll, QWidget* parent)
    : QMenu(parent) {
  setObjectName(QStringLiteral("catalogEditMenu"));
  setSeparatorsCollapsible(true);
  addAction(
      make(Item::AddSibling, QStringLiteral("添加新目录(&N)"), QKeySequence(Qt::CTRL | Qt::Key_N)));
  addAction(
      make(Item::AddChild, QStringLiteral("添加子目录(&Z)"), QKeySequence(Qt::CTRL | Qt::Key_L)));
  addAction(make(Item::InsertBefore, QStringLiteral("插入目录(前)(&I)"),
                 QKeySequence(Qt::CTRL | Qt::Key_I)));
  addSeparator();
  slotEnds_[static_cast<std::size_t>(Slot::Import)] = addSeparator();
  addAction(make(Item::CopyBranch, QStringLiteral("复制目录")));
  addAction(make(Item::PasteBranch, QStringLiteral("粘贴目录")));
  addAction(make(Item::SaveBranch, QStringLiteral("目录另存为文书")));
  slotEnds_[static_cast<std::size_t>(Slot::Export)] = addSeparator();
  addAction(make(Item::Move, QStringLiteral("移动目录(&M)")));
  item(Item::Move)->setVisible(false);
  addAction(make(Item::Rename, QStringLiteral("重命名目录(&F)"), QKeySequence(Qt::Key_F2)));
  addAction(make(Item::Delete, QStringLiteral("删除目录(&D)"), QKeySequence(Qt::Key_Delete)));
  addSeparator();
  addAction(expandAll);
  addAction(collapseAll);
  slotEnds_[static_cast<std::size_t>(Slot::Music)] = addSeparator();
  slotEnds_[static_cast<std::size_t>(Slot::Tidy)] = addSeparator();
  addAction(make(Item::ConfirmEdits, QStringLiteral("确认修改文档(&W)"),
                 QKeySequence(Qt::CTRL | Qt::Key_W)));
  item(Item::ConfirmEdits)->setVisible(false);
  addAction(make(Item::Bookmark, QStringLiteral("添加到书签(&A)")));
  addAction(make(Item::SaveLaunchFile, QStringLiteral("chm、exe文件另存为")));
  addSeparator();
  addAction(make(Item::Properties, QStringLiteral("属性(&S)")));
}

QAction* CatalogEditMenu::make(Item which, const QString& caption, const QKeySequence& key) {
  auto* action = new QAction(caption, this);
  // The keys are shown only: the tree and the main menu's "目录" group carry them.
  action->setShortcut(key);
  action->setShortcutContext(Qt::WidgetShortcut);
  items_[static_cast<std::size_t>(which)] = action;
  return action;
}

void CatalogEditMenu::addToSlot(Slot slot, QAction* action) {
  insertAction(slotEnds_[static_cast<std::size_t>(slot)], action);
}

}  // namespace mzws::navigate
