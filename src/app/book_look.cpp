#include "app/book_look.h"

#include <QFileInfo>

#include "platform/web_address.h"
#include "session/session.h"
#include "store/background_picture.h"
#include "store/book.h"
#include "text/version.h"

namespace mzws::app {
namespace {

using store::HeaderRecord;
using store::OpenMode;
using store::SettingsBlock;

QString fromPath(const std::filesystem::path& path) {
  return QString::fromStdString(path.string());
}

// The read-only and browse caption: the file's name without its extension.
QString bareName(const store::Book& book) {
  if (book.fromExecutable || book.bookPath.empty()) {
    QString name = QFileInfo(fromPath(book.sourcePath())).fileName();
    if (name.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive)) name.chop(4);
    return name;
  }
  return QFileInfo(fromPath(book.bookPath)).completeBaseName();
}

// A caption text as the settings store it: the caption, then "!end!" and the notice line.
void takeCaptionText(BookLook& look, const std::string& cp936) {
  const QString text = session::Session::fromBook(cp936);
  const int end = text.indexOf(QStringLiteral("!end!"));
  look.caption = end < 0 ? text : text.left(end);
  if (end >= 0) look.noticeLine = text.mid(end + 5);
}

}  // namespace

QString BookLook::productTitle() { return QStringLiteral("墨舟文书"); }

QString BookLook::titleFor(const store::Book& book, const QString& softwareTitle) {
  if (book.openMode == OpenMode::Browse) return session::Session::fromBook(book.settings.title());
  return softwareTitle;
}

QColor BookLook::fromWindowsColour(std::int32_t value) {
  if (value <= 0 || (static_cast<std::uint32_t>(value) >> 24) != 0) return {};
  return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

std::int32_t BookLook::toWindowsColour(const QColor& colour) {
  if (!colour.isValid()) return 0;
  return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

std::optional<QRect> BookLook::fitWindow(int left, int top, int width, int height,
                                         const QSize& screen) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  width = std::min(width, screen.width() - left - 2);
  height = std::min(height, screen.height() - top - 25);
  // A block that never held a window (or one placed off the screen) leaves the window alone.
  if (width <= 0 || height <= 0) return std::nullopt;
  return QRect(left, top, width, height);
}

QStringList BookLook::linksOf(const QString& text) {
  const int split = text.indexOf(QStringLiteral(";;;"));
  const QStringList parts =
      split < 0 ? QStringList{text} : QStringList{text.left(split), text.mid(split + 3)};
  QStringList links;
  for (const QString& part : parts) {
    const QString url = platform::outsideAddress(part);
    if (!url.isEmpty()) links << url;
  }
  return links;
}

BookLook BookLook::forNewBook(const QString& title) {
  BookLook look;
  look.caption = title + QStringLiteral("-无标题");
  return look;
}

BookLook BookLook::forBook(const store::Book& book, const QString& title, const QSize& screen) {
  using text::versionNewer;
  const HeaderRecord& h = book.header;
  const SettingsBlock& s = book.settings;
  const std::string version = h.version();
  BookLook look;

  look.editorBackground = fromWindowsColour(h.i32(HeaderRecord::kEditorColour));
  look.catalogBackground = fromWindowsColour(h.i32(HeaderRecord::kTreeColour));

  const bool reading = book.openMode != OpenMode::Normal;
  look.editorReadOnly = book.locked();
  if (reading)
    look.floatingWindowShown =
        h.u8(HeaderRecord::kFloatingWindow) == 1 && versionNewer(version, "4.9.2");
  if (!book.modifyPassword.empty()) look.floatingWindowShown = false;
  look.previousHidden = s.u8(SettingsBlock::kHidePrev) == 1;
  look.nextHidden = s.u8(SettingsBlock::kHideNext) == 1;
  look.hiding = publish::CommandHiding::forBook(book);

  if (book.fromExecutable)
    look.caption = title + QStringLiteral("-无标题");
  else
    look.caption = title + QStringLiteral("-") + fromPath(book.bookPath);
  if (reading) look.caption = bareName(book);
  if (book.openMode == OpenMode::Browse && book.catalog.size() == 1) look.navigationHidden = true;
  if (versionNewer(version, "4.8.5")) {
    const std::size_t colours = versionNewer(version, "4.8.9") ? 6 : 5;
    for (std::size_t i = 0; i < colours; ++i)
      look.windowColours[i] = fromWindowsColour(s.i32(SettingsBlock::kColours + 4 * i));
  }
  if (versionNewer(version, "4.9.6")) {
    look.catalogFontName = session::Session::fromBook(s.str(SettingsBlock::kTreeFont, 22));
    const std::int32_t size = s.i32(SettingsBlock::kTreeFontSize);
    if (size >= 1 && size <= 99) look.catalogFontSize = size;
    look.catalogFontColour = fromWindowsColour(s.i32(SettingsBlock::kTreeFontColour));
  }
  if (book.banner.present)
    look.banner =
        QByteArray(book.banner.bytes.data(), static_cast<qsizetype>(book.banner.bytes.size()));
  look.startupLinks = linksOf(session::Session::fromBook(book.startupLinks));
  look.linksOnOpen = s.u8(SettingsBlock::kStartupLinksOn) == 1;
  if (book.openMode == OpenMode::Browse) {
    look.backgroundPicture = fromPath(store::backgroundPictureOf(book.backgroundLineFile));
    std::array<bool, 4> tabs{};
    for (std::size_t i = 0; i < tabs.size(); ++i)
      tabs[i] = s.u8(SettingsBlock::kDisplayOptions + static_cast<int>(i)) == 1;
    look.hiddenTabs = tabs;
    const int skin = h.skin();
    if (skin >= 1 && skin <= 3) look.skin = skin;
    // The book's title goes on the top bar, unless the book or an upgrade file gives the
    // window a caption of its own: then the bar shows that caption.
    if (versionNewer(version, "3.2") && h.u8(HeaderRecord::kCaptionSet) != 1 &&
        !book.upgradeCaption)
      look.skinTitle = title;
  }

  if (h.u8(HeaderRecord::kCaptionSet) == 1 && versionNewer(version, "3.2"))
    takeCaptionText(look, s.caption());
  // The last merged upgrade file that brings a caption has the last word; without a notice of
  // its own the book's notice stays.
  if (book.upgradeCaption) takeCaptionText(look, *book.upgradeCaption);

  if (versionNewer(version, "5.0.4"))
    look.geometry =
        fitWindow(s.i32(SettingsBlock::kWindow), s.i32(SettingsBlock::kWindow + 4),
                  s.i32(SettingsBlock::kWindow + 8), s.i32(SettingsBlock::kWindow + 12), screen);
  return look;
}

}  // namespace mzws::app
