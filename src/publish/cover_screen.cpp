#include "publish/cover_screen.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <utility>

#include "platform/desktop.h"
#include "platform/rich_text_edit.h"
#include "platform/web_address.h"
#include "store/book.h"
#include "store/settings_block.h"
#include "text/version.h"

namespace mzws::publish {
namespace {

QPointer<CoverScreen>& shown() {
  static QPointer<CoverScreen> screen;
  return screen;
}

QImage pictureOf(const std::string& bytes) {
  return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()),
                          static_cast<int>(std::min<std::size_t>(bytes.size(), INT32_MAX)), "BMP");
}

}  // namespace

std::optional<CoverContent> CoverScreen::of(const store::Book& book) {
  if (!book.cover.present || book.cover.bytes.empty()) return std::nullopt;
  const std::uint8_t kind = book.settings.u8(store::SettingsBlock::kCoverKind);
  CoverContent content;
  content.picture = kind == 1 || text::versionOlder(book.header.version(), "5.2.0");
  content.bytes = book.cover.bytes;
  if (content.picture && pictureOf(content.bytes).isNull()) return std::nullopt;
  return content;
}

int CoverScreen::delayMs(int seconds) {
  return (seconds <= 0 ? 1 : std::min(seconds, 3600)) * 1000;
}

CoverScreen::CoverScreen(CoverContent content, int clickDelay, int closeDelay, bool preview,
                         platform::Desktop* desktop)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      content_(std::move(content)),
      preview_(preview),
      desktop_(desktop) {
  setObjectName(QStringLiteral("coverScreen"));
  setAccessibleName(QStringLiteral("封面"));
  setAttribute(Qt::WA_DeleteOnClose);
  if (CoverScreen* old = shown(); old && old != this) old->close();
  shown() = this;

  if (content_.picture) {
    const QImage image = pictureOf(content_.bytes);
    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("coverPicture"));
    picture_->setPixmap(QPixmap::fromImage(image));
    picture_->move(0, 0);
    picture_->resize(image.size());
    setFixedSize(image.size().isEmpty() ? QSize(kTextWidth, kTextHeight) : image.size());
  } else {
    text_ = new platform::RichTextEdit(this);
    text_->setObjectName(QStringLiteral("coverText"));
    text_->setAccessibleName(QStringLiteral("封面文字"));
    text_->setFrameShape(QFrame::NoFrame);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(15);
    text_->setFont(font);
    text_->document()->setDefaultFont(font);
    QPalette palette = text_->palette();
    palette.setColor(QPalette::Base, QColor(255, 200, 255));
    text_->setPalette(palette);
    text_->loadFromMemory(content_.bytes);
    text_->setReadOnly(true);
    text_->setGeometry(0, 0, kTextWidth, kTextHeight);
    setFixedSize(kTextWidth, kTextHeight);
    connect(text_, &platform::RichTextEdit::linkClicked, this, &CoverScreen::openLink);
    connect(text_, &platform::RichTextEdit::mouseUp, this, [this](Qt::MouseButton button) {
      if (button != Qt::LeftButton) return;
      // A link click opens its address and leaves the cover up.
      if (std::exchange(linkClicked_, false)) return;
      click();
    });
  }

  clickTimer_ = new QTimer(this);
  clickTimer_->setSingleShot(true);
  clickTimer_->setInterval(delayMs(clickDelay));
  connect(clickTimer_, &QTimer::timeout, this, &CoverScreen::firstTimer);
  closeTimer_ = new QTimer(this);
  closeTimer_->setSingleShot(true);
  closeTimer_->setInterval(delayMs(closeDelay));
  connect(closeTimer_, &QTimer::timeout, this, &CoverScreen::secondTimer);
  clickTimer_->start();
  closeTimer_->start();
}

CoverScreen::~CoverScreen() = default;

CoverScreen* CoverScreen::current() { return shown(); }

CoverScreen* CoverScreen::atStartUp(const store::Book& book, platform::Desktop* desktop) {
  std::optional<CoverContent> content = of(book);
  if (!content) return nullptr;
  auto* screen = new CoverScreen(
      std::move(*content), book.settings.i32(store::SettingsBlock::kCoverClickDelay),
      book.settings.i32(store::SettingsBlock::kCoverCloseDelay), false, desktop);
  screen->showCentred();
  return screen;
}

CoverScreen* CoverScreen::preview(const store::Book& book, QWidget* back,
                                  platform::Desktop* desktop) {
  std::optional<CoverContent> content = of(book);
  if (!content) return nullptr;
  return preview(content->bytes, content->picture,
                 book.settings.i32(store::SettingsBlock::kCoverClickDelay),
                 book.settings.i32(store::SettingsBlock::kCoverCloseDelay), back, desktop);
}

CoverScreen* CoverScreen::preview(const std::string& bytes, bool picture, int clickDelay,
                                  int closeDelay, QWidget* back, platform::Desktop* desktop) {
  if (bytes.empty() || (picture && pictureOf(bytes).isNull())) return nullptr;
  auto* screen = new CoverScreen({picture, bytes}, clickDelay, closeDelay, true, desktop);
  screen->back_ = back;
  screen->showCentred();
  return screen;
}

void CoverScreen::showCentred() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
  const int x = area.x() + qRound((area.width() - width()) / 2.0);
  const int y = area.y() + (area.height() - height()) / 2 - 10;
  move(x, y);
  show();
  raise();
}

void CoverScreen::firstTimer() {
  clickTimer_->stop();
  clickable_ = true;
  if (picture_) picture_->setCursor(Qt::PointingHandCursor);
  if (text_) text_->setMouseCursor(Qt::PointingHandCursor);
  setCursor(Qt::PointingHandCursor);
  // A pointer resting on the cover shows the hand at once.
  if (geometry().contains(QCursor::pos())) QCursor::setPos(QCursor::pos() + QPoint(1, 0));
  emit becameClickable();
}

void CoverScreen::secondTimer() {
  closeTimer_->stop();
  clickable_ = true;
  click();
}

void CoverScreen::click() {
  if (!clickable_ || closing_) return;
  closing_ = true;
  clickTimer_->stop();
  closeTimer_->stop();
  if (preview_) {
    if (back_) {
      back_->show();
      back_->raise();
      back_->activateWindow();
    }
  } else {
    emit handedOver();
  }
  close();
}

void CoverScreen::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) click();
  QWidget::mouseReleaseEvent(event);
}

void CoverScreen::closeEvent(QCloseEvent* event) {
  // Closed some other way, the main window must still come.
  if (!std::exchange(closing_, true) && !preview_) emit handedOver();
  QWidget::closeEvent(event);
}

void CoverScreen::openLink(const QString& address) {
  linkClicked_ = true;
  const QString url = platform::outsideAddress(address);
  if (url.isEmpty()) return;
  if (desktop_) {
    desktop_->open(url);
  } else {
    platform::QtDesktop desktop;
    desktop.open(url);
  }
}

}  // namespace mzws::publish
