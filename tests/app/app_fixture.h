#pragma once

#include <QCoreApplication>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/scripted_prompter.h"
#include "session/session.h"
#include "store/book.h"
#include "store/work_folder.h"
#include "support/event_wait.h"
#include "support/temp_dir.h"

class QAction;
class QMainWindow;

namespace mzws::test {

// A desktop that records what it was asked to open.
class RecordingDesktop : public platform::Desktop {
 public:
  bool open(const QString& what) override {
    opened << what;
    return true;
  }
  bool launch(const QString& program, const QString&) override {
    opened << program;
    return true;
  }
  QStringList opened;
};

// Runs the event loop past the deferred notice's delay.
void waitPastNotices();

// A menu item or menu of the window by its caption, anywhere in the menu bar; null when none.
QAction* menuCommand(const QMainWindow& window, const QString& caption);

// What a test book holds besides its text entries.
struct BookSpec {
  std::vector<std::pair<std::string, std::string>> entries;  // title, text (UTF-8)
  std::vector<std::pair<std::string, std::string>> pages;    // title, HTML (UTF-8), after them
  bool copyDenied = false;
  std::string openPassword;  // UTF-8
  std::string noticeRtf;     // UTF-8 RTF of the prompt notice
  store::OpenMode mode = store::OpenMode::Normal;
  std::string browseTitle;  // S129, UTF-8
  std::string caption;      // S0, UTF-8
  std::int32_t editorColour = 0, catalogColour = 0;
  std::array<std::int32_t, 4> window{};   // left, top, width, height
  int skin = 0;                           // the window skin, 0 to 3
  bool fontCommand = false;               // the book shows "文本字体设置(&T)" (S354)
  std::string upgradePassword;            // UTF-8
  std::array<std::int32_t, 6> colours{};  // the six window colours, 0: none
  std::string catalogFont;                // UTF-8
  std::int32_t catalogFontSize = 0, catalogFontColour = 0;
};

// A fresh program folder ($MZWS_HOME), a scripted user and a session over it, and helpers that
// write small books with the real writer.
struct AppFixture {
  AppFixture();
  ~AppFixture();

  // Writes a book file at dir/name; returns its path.
  std::filesystem::path writeBook(const std::string& name, const BookSpec& spec);
  // A book of three entries "第一章", "第二章", "第三章".
  std::filesystem::path threeChapters(const std::string& name = "book.mws");
  // The mws program: a real executable with a free slot area.
  static std::filesystem::path mwsProgram();
  // mws with the book appended in the given slot; returns its path.
  std::filesystem::path executableBook(const std::string& name, const BookSpec& spec,
                                       std::int64_t slot);

  TempDir dir;
  std::string oldHome;
  bool hadHome = false;
  platform::ScriptedPrompter prompter;
  RecordingDesktop desktop;
  std::unique_ptr<session::Session> session;
  QList<int> shown;  // positions the content area was asked to show
};

}  // namespace mzws::test
