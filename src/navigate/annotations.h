#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <string>
#include <string_view>

class QPoint;
class QWidget;

namespace mzws::session {
class Session;
}
namespace mzws::content {
class ContentArea;
class ContentEngine;
class RichTextContent;
}  // namespace mzws::content

namespace mzws::navigate {

class AnnotationPanel;
class AnnotationPopup;

// Annotations: the annotation panel that adds them to the book's annotation text (and paints
// the selected word as an annotation link), that text shown whole for direct editing, and the
// pop-up that shows an annotation when its link is clicked.
class Annotations : public QObject {
  Q_OBJECT

 public:
  // Names taken from the editor's selection are at most this many bytes.
  static constexpr std::size_t kMaxSelectedName = 50;

  // The panel and the pop-up are laid over host, the main window.
  Annotations(session::Session& session, content::ContentArea& area,
              content::RichTextContent& richText, content::ContentEngine& engine, QWidget* host,
              QObject* parent = nullptr);
  ~Annotations() override;

  // "添加注释(&T)": the panel with the name box focused; the editor's selection is cleared.
  void openFromMenu();
  // "添加 注释": the panel with the editor's selection, trimmed, as the name (none when it is
  // longer than 50 bytes) and an empty text box.
  void openFromEditor();
  // "新增": empties the name and text boxes.
  void clearBoxes();
  // "确定": adds the annotation, replacing one of the same name while the editor is writable.
  void accept();
  // "关闭": hides the panel.
  void close();

  // Shows the text of the annotation the name finds near the pointer at globalPos; false when
  // no annotation of that name has text.
  bool popUp(const QString& name, const QPoint& globalPos);

  // The name the editor's selection gives (code page 936): trimmed, empty past 50 bytes.
  static std::string nameFromSelection(std::string_view selected);

  AnnotationPanel& panel() const { return *panel_; }
  AnnotationPopup& popup() const { return *popup_; }

 signals:
  // "帮助": the help book at its entry about annotations.
  void helpRequested();

 private:
  void showPanel();
  void showList();
  void listEdited();
  void followEditor();

  session::Session& session_;
  content::ContentArea& area_;
  content::RichTextContent& richText_;
  content::ContentEngine& engine_;
  QPointer<QWidget> host_;
  AnnotationPanel* panel_;  // owned by the host
  AnnotationPopup* popup_;  // owned by the host
  bool showingList_ = false;
};

}  // namespace mzws::navigate
