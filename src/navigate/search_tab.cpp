#include "navigate/search_tab.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "navigate/title_search.h"

namespace mzws::navigate {

namespace {
const store::SearchScope kScopes[] = {store::SearchScope::Branch, store::SearchScope::After,
                                      store::SearchScope::Before, store::SearchScope::InResults};
}

SearchTab::SearchTab(TitleSearch& search, SelectedSource selected, QWidget* parent)
    : QWidget(parent), search_(search), selected_(std::move(selected)) {
  setObjectName(QStringLiteral("searchTab"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(4, 4, 4, 4);

  titleMode_ = new QRadioButton(QStringLiteral("目录搜索"), this);
  fullTextMode_ = new QRadioButton(QStringLiteral("全文搜索(用+表示查找几个关键词)"), this);
  auto* modes = new QButtonGroup(this);
  modes->addButton(titleMode_);
  modes->addButton(fullTextMode_);
  pinyin_ = new QCheckBox(QStringLiteral("启用汉字拼音首字母搜索"), this);
  advanced_ = new QCheckBox(QStringLiteral("高级选项"), this);
  column->addWidget(titleMode_);
  column->addWidget(fullTextMode_);
  column->addWidget(pinyin_);
  column->addWidget(advanced_);

  // Shown above the keyword box, so that showing it moves the box, the button and the list
  // down and shortens the list by its height.
  scopePanel_ = new QWidget(this);
  scopePanel_->setObjectName(QStringLiteral("scopePanel"));
  auto* scopeColumn = new QVBoxLayout(scopePanel_);
  scopeColumn->setContentsMargins(12, 0, 0, 0);
  scopes_ = new QButtonGroup(this);
  const QString captions[] = {
      QStringLiteral("搜索当前目录及其子目录"), QStringLiteral("搜索当前目录之后的目录"),
      QStringLiteral("搜索当前目录之前的目录"), QStringLiteral("在结果中搜索")};
  for (int i = 0; i < 4; ++i) {
    auto* button = new QRadioButton(captions[i], scopePanel_);
    scopes_->addButton(button, i);
    scopeColumn->addWidget(button);
  }
  column->addWidget(scopePanel_);

  auto* row = new QHBoxLayout;
  box_ = new QLineEdit(this);
  box_->setObjectName(QStringLiteral("searchKeyword"));
  box_->setAccessibleName(QStringLiteral("搜索关键词"));
  searchButton_ = new QPushButton(QStringLiteral("搜索"), this);
  row->addWidget(box_, 1);
  row->addWidget(searchButton_);
  column->addLayout(row);
  results_ = new QListWidget(this);
  results_->setObjectName(QStringLiteral("searchResults"));
  results_->setAccessibleName(QStringLiteral("搜索结果"));
  column->addWidget(results_, 1);

  // The controller's state is the options' initial state.
  (search_.mode() == TitleSearch::Mode::Titles ? titleMode_ : fullTextMode_)->setChecked(true);
  pinyin_->setChecked(search_.pinyin());
  advanced_->setChecked(search_.advanced());
  for (int i = 0; i < 4; ++i)
    if (kScopes[i] == search_.scope()) scopes_->button(i)->setChecked(true);
  scopePanel_->setVisible(search_.advanced());
  modeChanged();

  connect(titleMode_, &QRadioButton::toggled, this, &SearchTab::modeChanged);
  connect(pinyin_, &QCheckBox::clicked, this, [this](bool on) {
    search_.setPinyin(on);
    box_->setFocus();
  });
  connect(advanced_, &QCheckBox::toggled, this, [this](bool on) {
    search_.setAdvanced(on);
    scopePanel_->setVisible(on);
  });
  connect(scopes_, &QButtonGroup::idClicked, this,
          [this](int id) { search_.setScope(kScopes[id]); });
  connect(box_, &QLineEdit::textChanged, &search_, &TitleSearch::setKeywordText);
  connect(box_, &QLineEdit::returnPressed, this, &SearchTab::runSearch);
  connect(searchButton_, &QPushButton::clicked, this, &SearchTab::runSearch);
  connect(results_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { search_.choose(results_->row(item)); });
  connect(results_, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { search_.choose(results_->row(item)); });

  connect(&search_, &TitleSearch::resultsCleared, results_, &QListWidget::clear);
  connect(&search_, &TitleSearch::resultAdded, results_,
          [this](const QString& title) { results_->addItem(title); });
  connect(&search_, &TitleSearch::focusRequested, box_, [this] { box_->setFocus(); });
}

QRadioButton* SearchTab::scopeButton(int index) const {
  return qobject_cast<QRadioButton*>(scopes_->button(index));
}

void SearchTab::shown() { box_->setFocus(); }

void SearchTab::modeChanged() {
  const bool titles = titleMode_->isChecked();
  search_.setMode(titles ? TitleSearch::Mode::Titles : TitleSearch::Mode::FullText);
  pinyin_->setEnabled(titles);
}

void SearchTab::runSearch() {
  search_.setKeywordText(box_->text());
  search_.search(selected_ ? selected_() : -1);
}

}  // namespace mzws::navigate
