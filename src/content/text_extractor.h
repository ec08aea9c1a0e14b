#pragma once

#include <QObject>
#include <QString>
#include <memory>

namespace mzws::platform {
class RichTextEdit;
class WebView;
}  // namespace mzws::platform

namespace mzws::session {
class Session;
}

namespace mzws::content {

class ContentArea;
class TempNames;

// The text side of the dispatcher (gettxtdata modes 1 and 5): hands an entry's text to the
// export buffer or the search buffer, hidden rich-text controls, without changing the panes.
// A web archive without text copy goes to the hidden search view instead.
class TextExtractor : public QObject {
  Q_OBJECT

 public:
  // Mode 1: a kind-0 entry's text into the export buffer.
  static constexpr int kExportMode = 1;
  // Mode 5: an entry's searchable text into the search buffer.
  static constexpr int kSearchMode = 5;

  TextExtractor(session::Session& session, ContentArea& area, TempNames& names,
                QObject* parent = nullptr);
  ~TextExtractor() override;

  // Extracts the text of the entry at position for mode 1 or 5. For an entry with a text copy
  // only the copy is read. False when its data file is missing (notice 22) or it failed (the
  // "异常" message); an empty entry leaves the buffer empty.
  bool extract(int position, int mode);

  platform::RichTextEdit& exportBuffer() { return *export_; }
  platform::RichTextEdit& searchBuffer() { return *search_; }
  // The hidden view that reads web archives without text copy; it is sent to "about:blank"
  // and the caller goes on from its completion with searchPage().
  platform::WebView& searchView() { return *searchView_; }
  // The web archive last unpacked for searching (R/findhtmtmpN.mht), empty when none.
  const QString& searchPage() const { return searchPage_; }

 private:
  bool run(int position, int mode, int& stage);

  session::Session& session_;
  ContentArea& area_;
  TempNames& names_;
  std::unique_ptr<platform::RichTextEdit> export_;
  std::unique_ptr<platform::RichTextEdit> search_;
  std::unique_ptr<platform::WebView> searchView_;
  QString searchPage_;
};

}  // namespace mzws::content
