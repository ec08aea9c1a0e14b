#pragma once

#include <QObject>

namespace mzws::session {
class Session;
}

namespace mzws::content {

class ContentArea;
class ContentEngine;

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
};

}  // namespace mzws::content
