#include "navigate/link_dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "navigate/catalog_model.h"

namespace mzws::navigate {

LinkDialog::LinkDialog(CatalogModel& catalog, QWidget* parent)
    : QDialog(parent),
      catalog_(catalog),
      tree_(new QTreeView(this)),
      address_(new QLineEdit(this)),
      browse_(new QPushButton(QStringLiteral("浏览"), this)),
      noUnderline_(new QCheckBox(QStringLiteral("超链接不要下划线(默认有下划线)"), this)),
      ok_(new QPushButton(QStringLiteral("确定"), this)) {
  setObjectName(QStringLiteral("linkDialog"));
  setWindowTitle(QStringLiteral("超链接"));
  // A view of the book's own catalog that changes nothing in it.
  tree_->setObjectName(QStringLiteral("linkCatalog"));
  tree_->setAccessibleName(QStringLiteral("目录"));
  tree_->setModel(&catalog_);
  tree_->setHeaderHidden(true);
  tree_->header()->setStretchLastSection(true);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree_->setDragEnabled(false);
  tree_->setAcceptDrops(false);
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  tree_->setMinimumWidth(200);
  connect(tree_, &QTreeView::clicked, this, [this](const QModelIndex& index) {
    const int p = catalog_.positionOf(index);
    if (p >= 0) emit entryClicked(p);
  });

  auto* kinds = new QGroupBox(QStringLiteral("超链接类型"), this);
  auto* kindColumn = new QVBoxLayout(kinds);
  const char* names[] = {"因特网超链接", "文书内目录超链接", "外部文件超链接"};
  for (int i = 0; i < 3; ++i) {
    kinds_[i] = new QRadioButton(QString::fromUtf8(names[i]), kinds);
    kindColumn->addWidget(kinds_[i]);
    connect(kinds_[i], &QRadioButton::clicked, this,
            [this, i] { userChose(static_cast<Kind>(i)); });
  }
  kinds_[0]->setChecked(true);
  browse_->setEnabled(false);

  address_->setObjectName(QStringLiteral("linkAddress"));
  address_->setAccessibleName(QStringLiteral("超链接地址"));
  address_->setMinimumWidth(280);
  connect(address_, &QLineEdit::returnPressed, this, &LinkDialog::applyRequested);
  browse_->setObjectName(QStringLiteral("linkBrowse"));
  connect(browse_, &QPushButton::clicked, this, &LinkDialog::browseRequested);
  noUnderline_->setObjectName(QStringLiteral("linkNoUnderline"));

  ok_->setObjectName(QStringLiteral("linkOk"));
  // Enter belongs to the address box, which applies by itself.
  ok_->setAutoDefault(false);
  connect(ok_, &QPushButton::clicked, this, &LinkDialog::applyRequested);
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  cancel->setObjectName(QStringLiteral("linkCancel"));
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* addressRow = new QHBoxLayout;
  addressRow->addWidget(address_, 1);
  addressRow->addWidget(browse_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  auto* right = new QVBoxLayout;
  right->addWidget(kinds);
  right->addWidget(new QLabel(QStringLiteral("超链接地址:"), this));
  right->addLayout(addressRow);
  right->addWidget(noUnderline_);
  right->addStretch(1);
  right->addLayout(buttons);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(tree_, 1);
  layout->addLayout(right);
  resize(600, 340);
}

QString LinkDialog::address() const { return address_->text(); }

void LinkDialog::setAddress(const QString& address) { address_->setText(address); }

LinkDialog::Kind LinkDialog::kind() const {
  for (int i = 0; i < 3; ++i)
    if (kinds_[i]->isChecked()) return static_cast<Kind>(i);
  return Kind::Web;
}

void LinkDialog::setKind(Kind kind) {
  kinds_[static_cast<int>(kind)]->setChecked(true);
  browse_->setEnabled(kind == Kind::File);
}

bool LinkDialog::noUnderline() const { return noUnderline_->isChecked(); }

QRadioButton& LinkDialog::kindButton(Kind kind) const { return *kinds_[static_cast<int>(kind)]; }

void LinkDialog::userChose(Kind kind) {
  setKind(kind);
  if (kind == Kind::Web) address_->setText(QStringLiteral("http://"));
  if (kind == Kind::Entry) address_->clear();
}

}  // namespace mzws::navigate
