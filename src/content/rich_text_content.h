#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <memory>

#include "content/editor_menu.h"
#include "platform/text_attributes.h"

class QAction;

namespace mzws::platform {
class RichTextEdit;
}

namespace mzws::session {
class Session;
}

namespace mzws::content {

class ContentArea;
class ContentEngine;
class FindDialog;
class FormatChooser;
class ParagraphDialog;
class TextFinder;
struct ParagraphValues;

// Rich-text entries: the text-changed mark, storing what the content area holds into an
// entry (savedata), and the editor's formatting commands, dialogs and menu.
class RichTextContent : public QObject {
  Q_OBJECT

 public:
  RichTextContent(session::Session& session, ContentArea& area, ContentEngine& engine,
                  QObject* parent = nullptr);
  ~RichTextContent() override;

  // Stores what the content area holds into the entry at position (text from the text pane,
  // a page or file from the web pane) and marks the book changed. Failures raise the
  // deferred notice "保存数据出错，可能是数据文件被删除！".
  void savedata(int position);
  // True when the current entry has edits not yet stored: the text-changed mark is set and
  // the entry is shown in the editor (kinds 5 and 6 and documents outside it never count).
  bool hasUnsavedEdits() const;
  // Stores the current entry's unsaved edits, if any.
  void storePendingEdits();
  // "确认修改文档(&W)" (Ctrl+W): stores the current entry when its text changed.
  void confirmEdits();

  // The software default text format applied to the selection (rich1ini).
  void rich1ini();

  // The formatting tool bar: "粗体", "斜体", "下划线" flip a style bit, the alignments; both
  // act only while the editor is writable and showing.
  void flipStyle(int styleBit);
  void align(platform::ParagraphAttributes::Align alignment);
  // "字体" and "字体设置(&F)": the font dialog for the selection (the whole text of a locked
  // book when nothing is selected).
  void fontDialog();
  // "字体颜色(&L)": the colour dialog for the selection.
  void colourDialog();
  // "段落": the paragraph dialog "间距设置", filled from the selection.
  void paragraphDialog();
  // The tool bar's "字体" and "段落": the dialogs, only while the editor is writable and showing.
  void fontButton();
  void paragraphButton();
  // "文本字体设置(&T)": the font dialog while the text pane is showing, the locked book's reader
  // included (its only font command).
  void textFontCommand();
  // The paragraph dialog once made (null before its first use).
  ParagraphDialog* paragraphWindow() const;

  // A chosen colour as it may be given to text: the link colours become RGB(0,0,253).
  static QColor textColourFor(const QColor& chosen);

  // "导入图片(&T)": asks for a picture and inserts it in place of the selection.
  void importPicture();
  // Inserts the picture file in place of the selection; false when it is not a picture.
  bool insertPicture(const QString& file);

  // "自动换行": flips the editor's word wrap and the current entry's word-wrap digit.
  void toggleWordWrap();
  // Whether "自动换行" is ticked (the editor wraps).
  bool wordWrapTicked() const;

  // The tool bar's "查找": the editor's find with the text pane showing, else the web view's.
  void find();
  // "查找(&F)" (Ctrl+F): opens the find dialog preset with the selection's first 20 bytes.
  void editorFind();
  // One "查找下一个" in the editor; shows "查找结束!" when nothing more is found.
  bool findNext(const QString& text);
  // The find dialog once opened (null before).
  FindDialog* findWindow() const;

  // The editor's context menu; other features add their items by rule.
  EditorMenu& editorMenu() { return *menu_; }
  // Shows and hides the menu's items for the current state.
  void updateEditorMenu();
  // Context-menu commands on the editor.
  void cut();
  void copy();
  void paste();
  void undo();
  // "恢复(&R)" and Ctrl+Y: what undo took back, while the editor is writable.
  void redo();
  void selectAll();
  // "插入表格...": asks for rows and columns and inserts the table at the caret.
  void insertTable();

  // Copy protection applies: the editor is read-only and the book or the entry forbids copying.
  bool copyProtected() const;
  // The editor is writable in a book not locked against editing.
  bool editing() const;

  // Disarms the link hover and, when restoreCursor, gives the editor its default cursor back.
  void disarmLinkHover(bool restoreCursor = true);

  // The small edit box outside the content area that takes the focus away from the editor.
  void setFocusSink(QWidget* sink) { sink_ = sink; }
  void moveFocusToSink();

  // Replaces the font and colour dialogs (tests answer in the user's place); not owned.
  void setChooser(FormatChooser* chooser) { chooser_ = chooser; }

 signals:
  // The link hover is armed (true) or disarmed (false), for the hyperlinks.
  void linkHoverChanged(bool armed);
  // The editor became writable or read-only (the formatting tool bar follows it).
  void editingChanged(bool writable);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  platform::RichTextEdit& editor() const;
  bool textShowing() const;
  void savePage(int position);
  void saveText(int position);
  void buildMenu();
  void onKeyDown(int& key, Qt::KeyboardModifiers modifiers);
  void onMouseDown(Qt::MouseButton button, QPoint position);
  void onMouseMove(Qt::MouseButtons buttons);
  void onMouseUp(Qt::MouseButton button, QPoint position);
  void applyParagraph(const ParagraphValues& values);
  void storeDefaults(const ParagraphValues& values);
  FormatChooser& chooser();

  session::Session& session_;
  ContentArea& area_;
  ContentEngine& engine_;
  std::unique_ptr<FormatChooser> dialogs_;
  FormatChooser* chooser_ = nullptr;
  std::unique_ptr<TextFinder> finder_;
  std::unique_ptr<EditorMenu> menu_;
  QPointer<ParagraphDialog> paragraph_;
  QPointer<FindDialog> find_;
  QPointer<QWidget> sink_;
  int rightPressStart_ = -1, rightPressLength_ = 0;
  bool findInWeb_ = false;
};

}  // namespace mzws::content
