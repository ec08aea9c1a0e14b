#pragma once

#include <QWidget>
#include <array>

class QHBoxLayout;
class QToolButton;

namespace mzws::navigate {

// The editing column of an editable book: a strip of small buttons above the catalog tree,
// each with its hint. Other features' buttons go in front of or among them by slot.
class CatalogEditColumn : public QWidget {
  Q_OBJECT

 public:
  // The column's own buttons, in order.
  enum class Button {
    AddSibling,    // "添加新目录" (N)
    AddChild,      // "添加子目录" (C)
    InsertBefore,  // "插入目录" (I)
    Rename,        // "重命名目录" (R)
    Delete,        // "删除目录" (D)
    Properties,    // "目录属性" (S)
    MoveUp,        // "前移"
    MoveDown,      // "后移"
    MoveRight,     // "右移"
    MoveLeft,      // "左移"
  };
  static constexpr int kButtonCount = 10;

  explicit CatalogEditColumn(QWidget* parent = nullptr);

  QToolButton& button(Button which) const { return *buttons_[static_cast<std::size_t>(which)]; }
  // Puts another feature's button first ("批量导入文档").
  void addInFront(QToolButton* button);

 private:
  QToolButton* make(Button which, const QString& caption, const QString& hint);

  QHBoxLayout* layout_;
  std::array<QToolButton*, kButtonCount> buttons_{};
};

}  // namespace mzws::navigate
