#include "app/program_icon.h"

#include <QPixmap>
#include <string>

#include "publish/icon_picture.h"

namespace mzws::app {
namespace {

// Generated from resources/mzws.ico at configure time.
__attribute__((section(".mzws_icon"), used, aligned(4))) const unsigned char kIcon[] = {
#include "program_icon_bytes.inc"
};
static_assert(sizeof(kIcon) == 766, "the program's icon is one 32 x 32 16-colour image");

}  // namespace

std::string_view ProgramIcon::bytes() {
  const unsigned char* p = kIcon;
  // The bytes may be replaced in the file: read them at run time, never fold them.
  __asm__ __volatile__("" : "+r"(p));
  return {reinterpret_cast<const char*>(p), sizeof(kIcon)};
}

QIcon ProgramIcon::icon() {
  const QImage picture = publish::IconPicture::fromStream(std::string(bytes()));
  return picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture));
}

}  // namespace mzws::app
