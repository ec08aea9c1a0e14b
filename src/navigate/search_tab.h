#pragma once

#include <QWidget>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace mzws::navigate {

class TitleSearch;

// The side tab "搜索": the two modes, the pinyin option, "高级选项" with its scope panel, the
// keyword box, "搜索" and the result list. The decisions are the TitleSearch's.
class SearchTab : public QWidget {
  Q_OBJECT

 public:
  // Gives the catalog's selected entry (the range's reference point).
  using SelectedSource = std::function<int()>;
  SearchTab(TitleSearch& search, SelectedSource selected, QWidget* parent = nullptr);

  // The tab came to the front: the keyword box takes the focus.
  void shown();

  QRadioButton* titleMode() const { return titleMode_; }
  QRadioButton* fullTextMode() const { return fullTextMode_; }
  QCheckBox* pinyin() const { return pinyin_; }
  QCheckBox* advanced() const { return advanced_; }
  QWidget* scopePanel() const { return scopePanel_; }
  // The scope choices in the order of store::SearchScope from Branch on.
  QRadioButton* scopeButton(int index) const;
  QLineEdit* keywordBox() const { return box_; }
  QPushButton* searchButton() const { return searchButton_; }
  QListWidget* results() const { return results_; }

 private:
  void modeChanged();
  void runSearch();

  TitleSearch& search_;
  SelectedSource selected_;
  QRadioButton* titleMode_;
  QRadioButton* fullTextMode_;
  QCheckBox* pinyin_;
  QCheckBox* advanced_;
  QWidget* scopePanel_;
  QButtonGroup* scopes_;
  QLineEdit* box_;
  QPushButton* searchButton_;
  QListWidget* results_;
};

}  // namespace mzws::navigate
