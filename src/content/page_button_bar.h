#pragma once

#include <QList>
#include <QWidget>
#include <array>

class QMenu;
class QToolButton;

namespace mzws::content {

// The web pane's button bar: "使用帮助", "新建", "另存为", "转换", "网页源码", "编辑网页" and
// "确认修改", laid out by the bar's rule. "新建" and "转换" open their menus below themselves.
// The bar only shows and places the buttons; what they do is its owner's.
class PageButtonBar : public QWidget {
  Q_OBJECT

 public:
  enum Button { Help, New, SaveAs, Convert, Source, Edit, Confirm };
  static constexpr int kButtons = 7;

  explicit PageButtonBar(QWidget* parent = nullptr);

  QToolButton& button(Button b) const { return *buttons_.at(b); }
  // The menus of "新建" and "转换"; their owner fills them.
  QMenu& newMenu() const { return *newMenu_; }
  QMenu& convertMenu() const { return *convertMenu_; }
  // Opens a menu below its button.
  void popUp(Button b, QMenu& menu);

  // Shows or hides a button and lays the bar out again.
  void setButtonShown(Button b, bool shown);
  bool buttonShown(Button b) const;

  // The edit button's two faces: "编辑网页" in bold while the page is browsed, "浏览网页" in
  // normal weight while it is edited in place.
  void setEditing(bool editing);
  bool editing() const;

  // Places the visible buttons left to right by the rule below.
  void layOut();
  // The left edges of buttons of the given widths: the first visible one at 2, the one after
  // "使用帮助" 4 pixels after it, every other 2 pixels after the one before; -1 for a hidden one.
  static QList<int> positions(const QList<int>& widths, const QList<bool>& shown);

  QSize sizeHint() const override;

 private:
  std::array<QToolButton*, kButtons> buttons_{};
  QMenu* newMenu_;
  QMenu* convertMenu_;
};

}  // namespace mzws::content
