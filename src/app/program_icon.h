#pragma once

#include <QIcon>
#include <string_view>

namespace mzws::app {

// The program's own 32 x 32 16-colour icon (resources/mzws.ico). Its 766 bytes lie in the
// section ".mzws_icon", linked right after the program's first section so that icon
// replacement finds them among the first bytes of the executable.
class ProgramIcon {
 public:
  // The icon file as the executable carries it now (a copy given another icon carries that).
  static std::string_view bytes();
  // The icon for the windows.
  static QIcon icon();
};

}  // namespace mzws::app
