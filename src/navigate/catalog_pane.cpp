#include "navigate/catalog_pane.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTreeView>
#include <QVBoxLayout>

#include "navigate/catalog_model.h"
#include "session/session.h"

namespace mzws::navigate {

CatalogPane::CatalogPane(session::Session& session, QWidget* parent)
    : QWidget(parent),
      session_(session),
      model_(new CatalogModel(session, this)),
      tree_(new QTreeView(this)),
      readerMenu_(new QMenu(this)) {
  setAccessibleName(QStringLiteral("目录"));
  tree_->setObjectName(QStringLiteral("catalogTree"));
  tree_->setAccessibleName(QStringLiteral("目录树"));
  tree_->setModel(model_);
  tree_->setHeaderHidden(true);
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree_->setUniformRowHeights(true);
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  tree_->header()->setStretchLastSection(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tree_);

  expandAll_ =
      readerMenu_->addAction(QStringLiteral("展开全部目录(&O)"), this, &CatalogPane::expandAll);
  collapseAll_ =
      readerMenu_->addAction(QStringLiteral("关闭全部目录(&C)"), this, &CatalogPane::collapseAll);
  connect(tree_, &QWidget::customContextMenuRequested, this, &CatalogPane::showMenu);
  connect(tree_, &QTreeView::expanded, this, &CatalogPane::expansionChanged);
  connect(tree_, &QTreeView::collapsed, this, &CatalogPane::expansionChanged);

  delay_.setSingleShot(true);
  delay_.setInterval(kSelectionDelayMs);
  connect(&delay_, &QTimer::timeout, this, [this] {
    const int p = selectedPosition();
    if (p >= 0) emit selectionSettled(p);
  });
  connect(model_, &CatalogModel::aboutToReset, this, &CatalogPane::keepExpanded);
  connect(model_, &QAbstractItemModel::modelReset, this, &CatalogPane::restoreExpanded);
  // The view keeps its selection model for its life: the model is set once.
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &CatalogPane::selectionMoved);
}

CatalogPane::~CatalogPane() = default;

void CatalogPane::selectionMoved() {
  if (quiet_) return;
  delay_.start();
}

int CatalogPane::selectedPosition() const { return model_->positionOf(tree_->currentIndex()); }

void CatalogPane::select(int position) {
  const QModelIndex index = model_->indexOf(position);
  quiet_ = true;
  delay_.stop();
  if (index.isValid()) {
    tree_->setCurrentIndex(index);
    tree_->scrollTo(index);
  } else {
    tree_->setCurrentIndex({});
  }
  quiet_ = false;
}

void CatalogPane::expandAll() {
  tree_->expandAll();
  emit expansionChanged();
}

void CatalogPane::collapseAll() {
  tree_->collapseAll();
  emit expansionChanged();
}

void CatalogPane::setBackground(const QColor& colour) {
  QPalette palette = tree_->palette();
  palette.setColor(QPalette::Base, colour.isValid() ? colour : QPalette().color(QPalette::Base));
  tree_->setPalette(palette);
}

void CatalogPane::keepExpanded() {
  expanded_.clear();
  const store::Catalog& catalog = session_.book().catalog;
  for (int p = 0; p < catalog.size(); ++p)
    if (tree_->isExpanded(model_->indexOf(p))) expanded_.insert(&catalog.node(p));
}

void CatalogPane::restoreExpanded() {
  const store::Catalog& catalog = session_.book().catalog;
  for (int p = 0; !expanded_.isEmpty() && p < catalog.size(); ++p)
    if (expanded_.remove(&catalog.node(p))) tree_->expand(model_->indexOf(p));
  expanded_.clear();
}

void CatalogPane::addAbove(QWidget* widget) {
  static_cast<QVBoxLayout*>(layout())->insertWidget(0, widget);
}

void CatalogPane::showMenu(const QPoint& at) {
  const QPoint global = tree_->viewport()->mapToGlobal(at);
  if (menuHandler_ && menuHandler_(global)) return;
  readerMenu_->popup(global);
}

}  // namespace mzws::navigate
