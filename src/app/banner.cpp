#include "app/banner.h"

#include <QImage>
#include <QMouseEvent>
#include <QPixmap>

namespace mzws::app {

Banner::Banner(QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("banner"));
  setAccessibleName(QStringLiteral("标头图片"));
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  hide();
}

void Banner::showPicture(const QByteArray& bmp) {
  const QImage image = bmp.isEmpty() ? QImage() : QImage::fromData(bmp, "BMP");
  if (image.isNull()) {
    clear();
    hide();
    return;
  }
  setPixmap(QPixmap::fromImage(image));
  setFixedHeight(image.height());
  show();
}

void Banner::setLinks(const QStringList& links) {
  links_ = links;
  setCursor(links_.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void Banner::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && !links_.isEmpty()) emit linksRequested(links_);
}

}  // namespace mzws::app
