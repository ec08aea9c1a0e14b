#include "session/picked_files.h"

#include "session/session.h"
#include "store/line_file.h"

namespace mzws::session {

QString PickedFiles::line(int number) const {
  return Session::fromBook(store::LineFile(file_).line(number));
}

void PickedFiles::setLine(int number, const QString& text) const {
  store::LineFile(file_).setLine(number, Session::toBook(text));
}

}  // namespace mzws::session
