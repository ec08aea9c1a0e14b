#pragma once

#include <QByteArray>
#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "publish/command_hiding.h"

namespace mzws::store {
class Book;
}

namespace mzws::app {

// What an open book asks of the main window: caption, notice line, colours, geometry, locks
// and which navigation buttons show. Worked out from the book alone, so a test can read it.
struct BookLook {
  QString caption;
  QString noticeLine;             // the bottom line; empty when the book has none
  QColor editorBackground;        // invalid: the default
  QColor catalogBackground;       // invalid: the default
  std::optional<QRect> geometry;  // the stored window, fitted to the screen
  bool editorReadOnly = false;    // the book is locked
  bool floatingWindowShown = true;
  bool previousHidden = false;    // "上一页"
  bool nextHidden = false;        // "下一页"
  bool navigationHidden = false;  // back, forward, previous, next and the path line
  publish::CommandHiding hiding;
  // The window colours the book brings: main window, menu background, selected item background,
  // menu text, selected item text, buttons; invalid ones keep the default.
  std::array<QColor, 6> windowColours;
  QString catalogFontName;  // empty: the default catalog font
  int catalogFontSize = 0;  // 0: the default size
  QColor catalogFontColour;
  QString backgroundPicture;  // the main window's background picture file; empty: none
  QByteArray banner;          // the banner bitmap; empty: no banner
  QStringList startupLinks;   // the book's start-up links that may be opened (at most two)
  bool linksOnOpen = false;   // open them now, as the book opens
  int skin = 0;       // the window skin of a browse-mode book, 1 to 3; 0: the desktop's frame
  QString skinTitle;  // the title on the skin's top bar; empty: the window's caption
  // The side tabs a browse-mode book hides (its four display options), taken over by the run.
  std::optional<std::array<bool, 4>>
      hiddenTabs;  // commands the open mode and the hidden-command flags hide

  // The product name, the book title when neither settings nor book give one.
  static QString productTitle();
  // The title used in captions: the book's own (S129) in the browse mode, else softwareTitle.
  static QString titleFor(const store::Book& book, const QString& softwareTitle);

  // The look of an opened book; screen is the size of the screen the window is on.
  static BookLook forBook(const store::Book& book, const QString& title, const QSize& screen);
  // The look of an empty new book: title + "-无标题".
  static BookLook forNewBook(const QString& title);

  // A stored Windows colour (0x00BBGGRR); invalid for system colours and for 0, which a header
  // holds when no colour was ever stored.
  static QColor fromWindowsColour(std::int32_t value);
  // The Windows colour of a colour; 0 for an invalid one.
  static std::int32_t toWindowsColour(const QColor& colour);
  // The addresses of a start-up link text: the text up to ";;;" and the text after it, or the
  // whole text; those the desktop may not be handed are left out.
  static QStringList linksOf(const QString& text);
  // The stored window rectangle fitted to the screen, or nothing when it holds no window.
  static std::optional<QRect> fitWindow(int left, int top, int width, int height,
                                        const QSize& screen);
};

}  // namespace mzws::app
