#include "navigate/link_hover.h"

#include <cstdlib>

#include "navigate/editor_links.h"
#include "platform/hand_cursor.h"
#include "platform/rich_text_edit.h"

namespace mzws::navigate {
namespace {

// The margins inside the editor where nothing is looked at: left, right (the scroll bar),
// top and bottom.
constexpr int kLeftMargin = 1, kRightMargin = 17, kTopMargin = 2, kBottomMargin = 2;

}  // namespace

LinkHover::LinkHover(platform::RichTextEdit& editor, std::function<bool()> active, QObject* parent)
    : QObject(parent), editor_(editor), active_(std::move(active)) {
  rest_.setSingleShot(true);
  rest_.setInterval(kRestMs);
  connect(&rest_, &QTimer::timeout, this, &LinkHover::rested);
  connect(&editor_, &platform::RichTextEdit::mouseMove, this,
          [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers, QPoint point) {
            moved(buttons, point);
          });
  connect(&editor_, &platform::RichTextEdit::focusLeft, this, &LinkHover::clear);
}

void LinkHover::setArmed(bool armed) {
  armed_ = armed;
  if (!armed) {
    rest_.stop();
    hand_ = false;
    kind_ = text::LinkKind::None;
    position_ = -1;
  }
}

void LinkHover::moved(Qt::MouseButtons buttons, const QPoint& point) {
  // Only integer sums here: the work waits for the pointer to rest.
  last_ = point;
  if (!armed_ || buttons != Qt::NoButton) return;
  const int dx = std::abs(point.x() - remembered_.x()), dy = std::abs(point.y() - remembered_.y());
  if (dx <= kRenewMove && dy <= kRenewMove) return;
  remembered_ = point;
  if (dy > kLeaveMove && hand_) showHand(false);
  rest_.start();
}

void LinkHover::rested() {
  if (!armed_ || !editor_.hasFocus() || !active_()) return;
  examine(last_);
}

void LinkHover::examine(const QPoint& viewportPoint) {
  kind_ = text::LinkKind::None;
  position_ = -1;
  const QPoint p = editor_.viewport()->mapTo(&editor_, viewportPoint);
  const bool inside = p.x() > kLeftMargin && p.x() < editor_.width() - kRightMargin &&
                      p.y() > kTopMargin && p.y() < editor_.height() - kBottomMargin;
  const int at = inside ? editor_.positionAt(viewportPoint) : -1;
  const QTextDocument& document = *editor_.document();
  // A point left of a line hits its first character, so that character never counts.
  if (at > 0 && !startsLine(document, at)) {
    kind_ = linkKindAt(document, at);
    if (kind_ != text::LinkKind::None) position_ = at;
  }
  showHand(kind_ != text::LinkKind::None);
}

void LinkHover::showHand(bool shown) {
  if (shown == hand_) return;
  hand_ = shown;
  editor_.setMouseCursor(shown ? platform::handCursor() : QCursor(Qt::IBeamCursor));
  emit handChanged(shown);
}

void LinkHover::clear() {
  rest_.stop();
  kind_ = text::LinkKind::None;
  position_ = -1;
  showHand(false);
}

}  // namespace mzws::navigate
