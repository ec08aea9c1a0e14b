#pragma once

#include <QLabel>
#include <QStringList>

namespace mzws::app {

// The banner picture a read-only or browse-mode book shows at the top of the main window; a
// click on it opens the book's start-up links.
class Banner : public QLabel {
  Q_OBJECT

 public:
  explicit Banner(QWidget* parent = nullptr);

  // Shows the bitmap file's picture; hides the banner when there is none or it cannot be read.
  void showPicture(const QByteArray& bmp);
  // The addresses a click opens (with the hand cursor while there are any).
  void setLinks(const QStringList& links);
  const QStringList& links() const { return links_; }

 signals:
  // A left click on a banner with links.
  void linksRequested(const QStringList& links);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QStringList links_;
};

}  // namespace mzws::app
