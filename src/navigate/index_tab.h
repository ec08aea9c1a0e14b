#pragma once

#include <QWidget>

class QAction;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;

namespace mzws::session {
class Session;
}

namespace mzws::navigate {

class TitleIndex;

// The side tab "索引": the index box, "启用汉字拼音首字母索引", the sorted titles and "显示主题";
// a right-click on the list of an unlocked book offers "搜索重复目录(&C)".
class IndexTab : public QWidget {
  Q_OBJECT

 public:
  IndexTab(session::Session& session, TitleIndex& index, QWidget* parent = nullptr);

  // The tab came to the front: the list is rebuilt and the box's text matched again.
  void shown();
  // "显示主题", Enter in the box or a click on the list.
  void showSelected();
  // "搜索重复目录(&C)".
  void findDuplicate();

  QLineEdit* keywordBox() const { return box_; }
  QCheckBox* pinyin() const { return pinyin_; }
  QListWidget* list() const { return list_; }
  QPushButton* showButton() const { return show_; }
  QAction* duplicateAction() const { return duplicate_; }

 private:
  void typed(const QString& text);
  void showMenu(const QPoint& at);

  session::Session& session_;
  TitleIndex& index_;
  QLineEdit* box_;
  QCheckBox* pinyin_;
  QListWidget* list_;
  QPushButton* show_;
  QMenu* menu_;
  QAction* duplicate_;
};

}  // namespace mzws::navigate
