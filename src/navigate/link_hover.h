#pragma once

#include <QObject>
#include <QPoint>
#include <QTimer>
#include <functional>

#include "text/link_colours.h"

namespace mzws::platform {
class RichTextEdit;
}

namespace mzws::navigate {

// Hover detection over the editor's links: moves only remember the pointer; once it has
// rested, the character under it is looked at and the hand cursor shows over a link.
class LinkHover : public QObject {
  Q_OBJECT

 public:
  // How long the pointer rests before the character under it is looked at.
  static constexpr int kRestMs = 200;
  // Moves of more than this renew the resting point; vertical moves of more than kLeaveMove
  // take the hand away at once.
  static constexpr int kRenewMove = 10;
  static constexpr int kLeaveMove = 15;

  // active tells whether hover detection runs now (links on and the shown entry has links).
  LinkHover(platform::RichTextEdit& editor, std::function<bool()> active,
            QObject* parent = nullptr);

  // Armed while the text pane shows with the editor's focus; disarming forgets the state.
  void setArmed(bool armed);
  bool armed() const { return armed_; }

  // The hand shows: the last rest found a link, of kind(), at character position().
  bool handShown() const { return hand_; }
  text::LinkKind kind() const { return kind_; }
  int position() const { return position_; }

  // Forgets what the last rest found and gives the editor its normal cursor.
  void clear();
  // Looks at the character under a point of the editor's viewport, as a rest there does.
  void examine(const QPoint& viewportPoint);

 signals:
  // The hand cursor came or went.
  void handChanged(bool shown);

 private:
  void moved(Qt::MouseButtons buttons, const QPoint& point);
  void rested();
  void showHand(bool shown);

  platform::RichTextEdit& editor_;
  std::function<bool()> active_;
  QTimer rest_;
  QPoint remembered_;  // the point moves are measured from
  QPoint last_;        // where the pointer is
  bool armed_ = false;
  bool hand_ = false;
  text::LinkKind kind_ = text::LinkKind::None;
  int position_ = -1;
};

}  // namespace mzws::navigate
