#include "navigate/reading_notes.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include "navigate/notes_panel.h"
#include "session/session.h"
#include "store/error.h"
#include "store/file_io.h"
#include "store/replacing_file.h"
#include "text/cp936.h"

namespace mzws::navigate {

namespace fs = std::filesystem;

ReadingNotes::ReadingNotes(session::Session& session, QWidget* host, QObject* parent)
    : QObject(parent), session_(session), host_(host), panel_(new NotesPanel(host)) {
  panel_->hide();
  connect(panel_->saveButton(), &QPushButton::clicked, this, &ReadingNotes::save);
  connect(panel_->closeButton(), &QPushButton::clicked, this, &ReadingNotes::close);
  // Another book's notes start empty; a panel left open would save them over the new book's.
  connect(&session_, &session::Session::bookAboutToBeReplaced, this, [this] {
    panel_->hide();
    panel_->textBox()->clear();
  });
}

ReadingNotes::~ReadingNotes() = default;

fs::path ReadingNotes::notesFile() const {
  return session::Session::notesFolder() /
         fs::path(text::cp936ToUtf8(session_.book().settings.notesName()));
}

void ReadingNotes::open() {
  const fs::path file = notesFile();
  std::error_code ec;
  if (fs::is_regular_file(file, ec)) {
    try {
      panel_->textBox()->setPlainText(session::Session::fromBook(store::readWholeFile(file))
                                          .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    } catch (const std::exception& e) {
      session_.prompter().message(QStringLiteral("读取读书笔记出错：") +
                                  QString::fromUtf8(e.what()));
    }
  }
  if (host_) {
    QRect frame = panel_->geometry();
    frame.moveCenter(host_->rect().center());
    panel_->move(frame.topLeft());
  }
  panel_->show();
  panel_->raise();
  panel_->textBox()->setFocus(Qt::OtherFocusReason);
}

void ReadingNotes::save() {
  const std::string bytes = session::Session::toBook(
      panel_->textBox()->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
  try {
    std::error_code ec;
    fs::create_directories(session::Session::notesFolder(), ec);
    store::writeFileAtomically(notesFile(), bytes);
  } catch (const std::exception& e) {
    session_.prompter().message(QStringLiteral("保存读书笔记出错：") + QString::fromUtf8(e.what()));
    return;
  }
  panel_->hide();
}

void ReadingNotes::close() { panel_->hide(); }

}  // namespace mzws::navigate
