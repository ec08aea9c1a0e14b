#pragma once

#include <QCursor>

namespace mzws::platform {

// The pointing hand shown over a link of the text: a picture of the program's own, so that
// it looks the same on every desktop; its hot spot is the tip of the finger.
QCursor handCursor();

}  // namespace mzws::platform
