#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "store/catalog.h"

class QPoint;

namespace mzws::session {
class Session;
}
namespace mzws::content {
class ContentArea;
class ContentEngine;
class RichTextContent;
}  // namespace mzws::content

namespace mzws::navigate {

class CatalogDrag;
class CatalogEditColumn;
class CatalogEditMenu;
class CatalogNavigator;
class CatalogPane;

// Shapes the catalog of an editable book: adding, deleting, moving (buttons and dragging),
// renaming in place, copying and pasting a branch and saving one as a book; asks about unsaved
// edits before the current entry is left; shows the editing column and the editing menu.
// Records travel with their entries, and every change marks the book changed.
class CatalogEditor : public QObject {
  Q_OBJECT

 public:
  // myaddml modes.
  static constexpr int kAddSibling = 1;
  static constexpr int kAddChild = 2;
  static constexpr int kInsertBefore = 3;

  // The work folder's copy buffer of "复制目录".
  static constexpr const char* kCopyBuffer = "copymzfile.da";

  CatalogEditor(session::Session& session, CatalogPane& pane, CatalogNavigator& navigator,
                content::ContentArea& area, content::ContentEngine& engine,
                content::RichTextContent& richText, QObject* parent = nullptr);
  ~CatalogEditor() override;

  // The book may be edited (not locked): the column shows and the commands act.
  bool editable() const;
  // Shows the column and allows title editing exactly when the book is editable.
  void refreshEditability();

  // Adds an entry titled from the editor: 1 as the selected entry's last sibling, 2 as its
  // last child, 3 just before it (an empty catalog: the first entry). Refused at 5000.
  void myaddml(int mode);
  // Deletes the branch at position and makes a neighbour current (not loaded).
  void deleteml(int position);
  // "删除目录(&D)" and Del: asks, deletes the selected branch and shows the new current entry.
  void deleteSelected();
  // Moves the selected branch to target (-1: beside the catalog's last entry, AddLast).
  void Treemove(int target, store::AttachMode mode);
  // Descendants of the selected entry.
  int getchildnum() const;
  // Last position of the branch at position.
  int getnextnodepos(int position) const;

  // "前移", "后移", "右移", "左移".
  void moveUp();
  void moveDown();
  void moveRight();
  void moveLeft();

  // "重命名目录(&F)" (F2): edits the selected title in place.
  void rename();
  // True from the start of an in-place edit until it ends or the tree is clicked.
  bool titleEditing() const { return titleEditing_; }

  // "复制目录": the selected branch into the copy buffer.
  void copyBranch();
  // "粘贴目录": the copy buffer's branch just before the current entry; once.
  void pasteBranch();
  // "目录另存为文书": the selected branch as a book of its own, with the book's passwords.
  void saveBranchAsBook();
  // The copy buffer's path.
  QString copyBufferPath() const;

  // "移动目录(&M)": a drag of the selected entry, dropped by the next release on the tree.
  void startMove();
  // A drop at a point of the tree's viewport: the dragged branch goes where the rules say.
  void dropAt(const QPoint& viewportPos);
  CatalogDrag& drag() { return *drag_; }

  // Asked before the current entry is left (TreeChange): the question about unsaved edits.
  bool leaveCurrent(int from, int to);
  // The selection was made with Ctrl held: switching and moving leave the current entry.
  bool ctrlSelection() const { return ctrlSelection_; }

  CatalogEditColumn& column() const { return *column_; }
  CatalogEditMenu& menu() const { return *menu_; }
  // The right-click on the tree: the editing menu, the modify prompt or (false) the reader's.
  bool showMenu(const QPoint& global);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using Node = store::Catalog::Node;

  store::Catalog& catalog() const;
  int selected() const;
  bool usable() const;
  void connectCommands();
  // Moves the branch at source; the current entry follows its own node. False when the
  // move was refused (onto itself or into its own branch).
  bool moveEntry(int source, int target, store::AttachMode mode);
  // Automatic icons follow a gained or lost last child.
  void gainedChild(int parent);
  void lostChild(const Node* parent);
  void changed();
  void mousePressed(const QPoint& pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
  void normaliseTitle(int position);
  void titleEdited(int position, int replaced);
  void startEditing(int position);
  // One message listing titles whose characters outside the code page became "□".
  void tellChangedTitles(const std::vector<std::string>& titles);

  session::Session& session_;
  CatalogPane& pane_;
  CatalogNavigator& navigator_;
  content::ContentArea& area_;
  content::ContentEngine& engine_;
  content::RichTextContent& richText_;
  CatalogEditColumn* column_;
  CatalogEditMenu* menu_;
  std::unique_ptr<CatalogDrag> drag_;
  bool ctrlSelection_ = false;
  bool titleEditing_ = false;
};

}  // namespace mzws::navigate
