#include "app/skin_frame.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QToolButton>
#include <QWindow>

namespace mzws::app {
namespace {

using publish::SkinPictures;

const std::array<const char*, SkinPictures::kPieces> kNames = {
    "skinTopLeft",   "skinTopBar",       "skinLeftBorder", "skinRightBorder",
    "skinBottomBar", "skinCaptionStrip", "skinMinimise",   "skinMaximise",
    "skinClose",     "skinBottomLeft",   "skinBottomRight"};

bool isButton(int piece) { return piece >= SkinPictures::Minimise && piece <= SkinPictures::Close; }

// The picture a little lighter, for a caption button under the pointer.
QPixmap lit(const QPixmap& picture) {
  QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter p(&image);
  p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
  p.fillRect(image.rect(), QColor(255, 255, 255, 60));
  p.end();
  return QPixmap::fromImage(image);
}

// The window's outline with the skin's rounded top corners.
QRegion roundedShape(const QSize& size, int radius) {
  QPainterPath path;
  path.addRoundedRect(QRectF(0, 0, size.width(), size.height() + 2 * radius), radius, radius);
  return QRegion(path.toFillPolygon().toPolygon()).intersected(QRect(QPoint(0, 0), size));
}

}  // namespace

SkinFrame::SkinFrame(QMainWindow& window) : QObject(&window), window_(window) {
  setObjectName(QStringLiteral("skinFrame"));
  window_.installEventFilter(this);
}

SkinFrame::~SkinFrame() = default;

void SkinFrame::build() {
  if (pieces_[0]) return;
  for (int i = 0; i < SkinPictures::kPieces; ++i) {
    QWidget* piece = nullptr;
    if (isButton(i)) {
      auto* button = new QToolButton(pieces_[SkinPictures::CaptionStrip]);
      button->setAutoRaise(true);
      button->setFocusPolicy(Qt::NoFocus);
      button->setStyleSheet(QStringLiteral(
          "QToolButton { border: none; padding: 0; margin: 0; background: transparent; }"));
      piece = button;
    } else {
      auto* label = new QLabel(&window_);
      label->setScaledContents(true);
      piece = label;
    }
    piece->setObjectName(QString::fromLatin1(kNames[static_cast<std::size_t>(i)]));
    piece->hide();
    pieces_[static_cast<std::size_t>(i)] = piece;
  }
  auto* minimise = static_cast<QToolButton*>(pieces_[SkinPictures::Minimise]);
  auto* maximise = static_cast<QToolButton*>(pieces_[SkinPictures::Maximise]);
  auto* close = static_cast<QToolButton*>(pieces_[SkinPictures::Close]);
  minimise->setAccessibleName(QStringLiteral("最小化"));
  minimise->setToolTip(QStringLiteral("最小化"));
  maximise->setAccessibleName(QStringLiteral("最大化"));
  close->setAccessibleName(QStringLiteral("关闭"));
  close->setToolTip(QStringLiteral("关闭"));
  connect(minimise, &QToolButton::clicked, &window_, &QWidget::showMinimized);
  connect(maximise, &QToolButton::clicked, this, &SkinFrame::toggleMaximised);
  connect(close, &QToolButton::clicked, &window_, &QWidget::close);

  title_ = new QLabel(pieces_[SkinPictures::TopBar]);
  title_->setObjectName(QStringLiteral("skinTitle"));
  title_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QFont font = title_->font();
  font.setPixelSize(12);
  font.setBold(true);
  title_->setFont(font);
  for (int piece : {SkinPictures::TopLeft, SkinPictures::TopBar, SkinPictures::CaptionStrip})
    pieces_[static_cast<std::size_t>(piece)]->installEventFilter(this);
  // The borders and bottom corners resize the window, as a desktop frame's would.
  const std::pair<int, Qt::CursorShape> edges[] = {
      {SkinPictures::LeftBorder, Qt::SizeHorCursor},
      {SkinPictures::RightBorder, Qt::SizeHorCursor},
      {SkinPictures::BottomBar, Qt::SizeVerCursor},
      {SkinPictures::BottomLeft, Qt::SizeBDiagCursor},
      {SkinPictures::BottomRight, Qt::SizeFDiagCursor}};
  for (const auto& [piece, cursor] : edges) {
    pieces_[static_cast<std::size_t>(piece)]->setCursor(cursor);
    pieces_[static_cast<std::size_t>(piece)]->installEventFilter(this);
  }
  title_->installEventFilter(this);
}

void SkinFrame::getimage(int skin, const QString& title) {
  if (!SkinPictures::exists(skin)) {
    remove();
    return;
  }
  build();
  constexpr Qt::WindowStates kLarge = Qt::WindowMaximized | Qt::WindowFullScreen;
  if (window_.windowState() & kLarge) {
    if (window_.isVisible())
      window_.showNormal();
    else
      window_.setWindowState(window_.windowState() & ~kLarge);
  }
  if (skin_ == 0) normalMargins_ = window_.contentsMargins();
  skin_ = skin;
  fixedTitle_ = title;

  for (int i = 0; i < SkinPictures::kPieces; ++i) {
    const QPixmap picture = SkinPictures::picture(skin, static_cast<Piece>(i));
    QWidget* piece = pieces_[static_cast<std::size_t>(i)];
    if (isButton(i)) {
      auto* button = static_cast<QToolButton*>(piece);
      QIcon icon(picture);
      icon.addPixmap(lit(picture), QIcon::Active);
      button->setIcon(icon);
      button->setIconSize(picture.size());
      button->setFixedSize(picture.size());
    } else {
      static_cast<QLabel*>(piece)->setPixmap(picture);
    }
    piece->show();
  }
  QPalette palette = title_->palette();
  palette.setColor(QPalette::WindowText, SkinPictures::skin(skin).titleColour);
  title_->setPalette(palette);
  title_->show();
  showTitle();
  setFrameless(true);
  layout();
}

void SkinFrame::remove() {
  if (skin_ == 0) return;
  skin_ = 0;
  pressed_ = dragging_ = false;
  resizing_ = {};
  for (QWidget* piece : pieces_) piece->hide();
  window_.setContentsMargins(normalMargins_);
  window_.clearMask();
  setFrameless(false);
}

QString SkinFrame::title() const { return title_ && skin_ ? title_->text() : QString(); }

void SkinFrame::setFrameless(bool frameless) {
  if (window_.windowFlags().testFlag(Qt::FramelessWindowHint) == frameless) return;
  // Changing the flags hides a shown window.
  const bool shown = window_.isVisible();
  window_.setWindowFlag(Qt::FramelessWindowHint, frameless);
  if (shown) window_.show();
}

void SkinFrame::showTitle() {
  if (title_) title_->setText(fixedTitle_.isEmpty() ? window_.windowTitle() : fixedTitle_);
}

void SkinFrame::layout() {
  if (skin_ == 0) return;
  const QSize size = window_.size();
  const SkinPictures::Layout frame = SkinPictures::layout(skin_, size);
  const QPoint strip = frame.pieces[SkinPictures::CaptionStrip].topLeft();
  for (int i = 0; i < SkinPictures::kPieces; ++i) {
    const QRect& r = frame.pieces[static_cast<std::size_t>(i)];
    QWidget* piece = pieces_[static_cast<std::size_t>(i)];
    piece->setGeometry(isButton(i) ? r.translated(-strip) : r);
    if (!isButton(i)) piece->raise();
  }
  title_->setGeometry(frame.title.translated(-frame.pieces[SkinPictures::TopBar].topLeft()));
  const QRect& c = frame.content;
  window_.setContentsMargins(c.left(), c.top(), size.width() - c.right() - 1,
                             size.height() - c.bottom() - 1);
  const bool large = window_.isMaximized() || window_.isFullScreen();
  const int radius = SkinPictures::skin(skin_).roundness;
  if (radius > 0 && !large)
    window_.setMask(roundedShape(size, radius));
  else
    window_.clearMask();
  pieces_[SkinPictures::Maximise]->setToolTip(large ? QStringLiteral("还原")
                                                    : QStringLiteral("最大化"));
}

void SkinFrame::toggleMaximised() {
  if (window_.isMaximized())
    window_.showNormal();
  else
    window_.showMaximized();
}

void SkinFrame::dragTo(const QPoint& global) {
  if (!dragging_) {
    if ((global - pressedAt_).manhattanLength() < QApplication::startDragDistance()) return;
    pressed_ = false;
    if (window_.isMaximized() || window_.isFullScreen()) return;
    // The desktop moves the window where it can; elsewhere it follows the pointer by hand.
    if (QWindow* handle = window_.windowHandle(); handle && handle->startSystemMove()) return;
    pressed_ = dragging_ = true;
  }
  window_.move(global - dragOffset_);
}

Qt::Edges SkinFrame::edgesOf(const QObject* piece) const {
  auto is = [&](int p) { return piece == pieces_[static_cast<std::size_t>(p)]; };
  if (is(SkinPictures::LeftBorder)) return Qt::LeftEdge;
  if (is(SkinPictures::RightBorder)) return Qt::RightEdge;
  if (is(SkinPictures::BottomBar)) return Qt::BottomEdge;
  if (is(SkinPictures::BottomLeft)) return Qt::BottomEdge | Qt::LeftEdge;
  if (is(SkinPictures::BottomRight)) return Qt::BottomEdge | Qt::RightEdge;
  return {};
}

void SkinFrame::resizeTo(const QPoint& global) {
  // Never smaller than the frame's own pieces and what the window's contents need.
  const QSize least = window_.minimumSizeHint().expandedTo(QSize(200, 120));
  const QPoint moved = global - pressedAt_;
  QRect r = resizedFrom_;
  if (resizing_ & Qt::LeftEdge)
    r.setLeft(std::min(r.left() + moved.x(), r.right() + 1 - least.width()));
  if (resizing_ & Qt::RightEdge) r.setWidth(std::max(r.width() + moved.x(), least.width()));
  if (resizing_ & Qt::BottomEdge) r.setHeight(std::max(r.height() + moved.y(), least.height()));
  window_.setGeometry(r);
}

bool SkinFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &window_) {
    switch (event->type()) {
      case QEvent::Resize:
      case QEvent::WindowStateChange:
        layout();
        break;
      case QEvent::WindowTitleChange:
        if (skin_) showTitle();
        break;
      default:
        break;
    }
    return false;
  }
  if (skin_ == 0) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) return false;
      if (const Qt::Edges edges = edgesOf(watched)) {
        if (window_.isMaximized() || window_.isFullScreen()) return true;
        if (QWindow* handle = window_.windowHandle(); handle && handle->startSystemResize(edges))
          return true;
        resizing_ = edges;
        pressedAt_ = mouse->globalPosition().toPoint();
        resizedFrom_ = window_.geometry();
        return true;
      }
      pressed_ = true;
      dragging_ = false;
      pressedAt_ = mouse->globalPosition().toPoint();
      dragOffset_ = pressedAt_ - window_.pos();
      return true;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (resizing_ && (mouse->buttons() & Qt::LeftButton)) {
        resizeTo(mouse->globalPosition().toPoint());
        return true;
      }
      if (!pressed_ || !(mouse->buttons() & Qt::LeftButton)) return false;
      dragTo(mouse->globalPosition().toPoint());
      return true;
    }
    case QEvent::MouseButtonRelease:
      pressed_ = dragging_ = false;
      resizing_ = {};
      return false;
    case QEvent::MouseButtonDblClick: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      const bool bar = watched == pieces_[SkinPictures::TopBar] || watched == title_;
      if (mouse->button() != Qt::LeftButton || !bar) return false;
      pressed_ = dragging_ = false;
      toggleMaximised();
      return true;
    }
    default:
      return false;
  }
}

}  // namespace mzws::app
