#pragma once

#include <QMenu>
#include <array>

class QAction;

namespace mzws::navigate {

// The catalog's right-click menu of an editable book. Its own items are made here; items of
// other features go into their slots, and a group left empty leaves no separator behind.
class CatalogEditMenu : public QMenu {
  Q_OBJECT

 public:
  // The menu's own items, in menu order.
  enum class Item {
    AddSibling,      // "添加新目录(&N)"
    AddChild,        // "添加子目录(&Z)"
    InsertBefore,    // "插入目录(前)(&I)"
    CopyBranch,      // "复制目录"
    PasteBranch,     // "粘贴目录"
    SaveBranch,      // "目录另存为文书"
    Move,            // "移动目录(&M)", hidden
    Rename,          // "重命名目录(&F)"
    Delete,          // "删除目录(&D)"
    ConfirmEdits,    // "确认修改文档(&W)", hidden
    Bookmark,        // "添加到书签(&A)"
    SaveLaunchFile,  // "chm、exe文件另存为", shown for help files and programs
    Properties,      // "属性(&S)"
  };
  static constexpr int kItemCount = 13;

  // Where other features' items go.
  enum class Slot {
    Import,  // after the adding commands
    Export,  // after "目录另存为文书"
    Music,   // after "关闭全部目录(&C)"
    Tidy,    // the group after it
  };

  // expandAll and collapseAll are the catalog pane's actions, shared with the reader menu.
  CatalogEditMenu(QAction* expandAll, QAction* collapseAll, QWidget* parent = nullptr);

  QAction* item(Item which) const { return items_[static_cast<std::size_t>(which)]; }
  // Adds an item of another feature at the end of its slot.
  void addToSlot(Slot slot, QAction* action);

 private:
  QAction* make(Item which, const QString& caption, const QKeySequence& key = {});

  std::array<QAction*, kItemCount> items_{};
  std::array<QAction*, 4> slotEnds_{};  // the action each slot's items go before
};

}  // namespace mzws::navigate
