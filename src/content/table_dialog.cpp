#include "content/table_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>

#include "content/dialog_buttons.h"

namespace mzws::content {

TableDialog::TableDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("tableDialog"));
  setWindowTitle(QStringLiteral("插入表格"));
  auto spin = [this](int maximum, const QString& name) {
    auto* box = new QSpinBox(this);
    box->setRange(1, maximum);
    box->setValue(3);
    box->setAccessibleName(name);
    return box;
  };
  rows_ = spin(TableSize::kMaxRows, QStringLiteral("行数"));
  columns_ = spin(TableSize::kMaxColumns, QStringLiteral("列数"));
  auto* fields = new QFormLayout;
  fields->addRow(QStringLiteral("行数："), rows_);
  fields->addRow(QStringLiteral("列数："), columns_);

  QDialogButtonBox* buttons = okCancelButtons(this);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(buttons);
}

TableSize TableDialog::size() const { return {rows_->value(), columns_->value()}; }

}  // namespace mzws::content
