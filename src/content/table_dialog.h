#pragma once

#include <QDialog>

#include "content/format_chooser.h"

class QSpinBox;

namespace mzws::content {

// "插入表格": the number of rows and columns of a new table.
class TableDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TableDialog(QWidget* parent = nullptr);

  TableSize size() const;

 private:
  QSpinBox* rows_;
  QSpinBox* columns_;
};

}  // namespace mzws::content
