#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeView;

namespace mzws::navigate {

class CatalogModel;

// The link dialog: the kind of link, its address and the underline choice, beside a read-only
// view of the catalog whose entries give in-book targets. It hands the choices out; the
// hyperlinks decide.
class LinkDialog : public QDialog {
  Q_OBJECT

 public:
  // The kinds the dialog makes, in its order.
  enum class Kind { Web, Entry, File };

  LinkDialog(CatalogModel& catalog, QWidget* parent = nullptr);

  QString address() const;
  void setAddress(const QString& address);
  Kind kind() const;
  // Chooses a kind as the program does (the address stays as it is).
  void setKind(Kind kind);
  // "超链接不要下划线(默认有下划线)".
  bool noUnderline() const;

  QLineEdit& addressBox() const { return *address_; }
  QTreeView& tree() const { return *tree_; }
  QPushButton& browseButton() const { return *browse_; }
  QPushButton& okButton() const { return *ok_; }
  QRadioButton& kindButton(Kind kind) const;
  QCheckBox& underlineBox() const { return *noUnderline_; }

 signals:
  // An entry of the tree was clicked (its catalog position).
  void entryClicked(int position);
  // "浏览": a file is to be chosen.
  void browseRequested();
  // "确定" or Enter in the address box.
  void applyRequested();

 private:
  void userChose(Kind kind);

  CatalogModel& catalog_;
  QTreeView* tree_;
  QRadioButton* kinds_[3];
  QLineEdit* address_;
  QPushButton* browse_;
  QCheckBox* noUnderline_;
  QPushButton* ok_;
};

}  // namespace mzws::navigate
