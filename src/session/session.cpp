#include "session/session.h"

#include <QCoreApplication>

#include "session/deferred_notice.h"
#include "store/user_folders.h"
#include "text/cp936.h"

namespace mzws::session {

Session::Session(std::filesystem::path workRoot, platform::Prompter& prompter,
                 platform::Desktop& desktop, QObject* parent)
    : QObject(parent),
      work_(std::make_unique<store::WorkFolder>(workRoot)),
      book_(std::make_unique<store::Book>(*work_)),
      prompter_(prompter),
      desktop_(desktop),
      notices_(std::make_unique<DeferredNotice>(prompter)) {}

Session::~Session() = default;

std::filesystem::path Session::programPath() const {
  return QCoreApplication::applicationFilePath().toStdString();
}

std::filesystem::path Session::programFolder() {
  const std::filesystem::path home = store::UserFolders::programHome();
  if (!home.empty()) return home;
  return store::UserFolders::xdg("XDG_DATA_HOME", ".local/share") / "mzws";
}

std::filesystem::path Session::notesFolder() {
  const std::filesystem::path home = store::UserFolders::programHome();
  return (home.empty() ? store::UserFolders::home() : home) / "读书笔记";
}

QString Session::fromBook(const std::string& cp936) {
  return QString::fromStdString(text::cp936ToUtf8(cp936));
}

std::string Session::toBook(const QString& text) {
  return text::utf8ToCp936(text.toStdString()).bytes;
}

}  // namespace mzws::session
