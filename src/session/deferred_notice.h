#pragma once

#include <QObject>
#include <QString>

#include "platform/prompter.h"

namespace mzws::session {

// A message raised 600 ms later from a notice code, so that the running handler finishes
// first; caption "提示", OK only.
class DeferredNotice : public QObject {
  Q_OBJECT

 public:
  explicit DeferredNotice(platform::Prompter& prompter, QObject* parent = nullptr);

  // Shows the code's text after the delay.
  void raise(int code);
  // Shows a text of the system's own after the delay.
  void raiseText(const QString& text);
  // The text of a notice code; unknown codes give "密码错误".
  static QString text(int code);
  // Milliseconds before the message shows.
  static constexpr int kDelayMs = 600;

 signals:
  // After the box was closed (the caller may then end the program, for example).
  void shown(int code);

 private:
  platform::Prompter& prompter_;
};

}  // namespace mzws::session
