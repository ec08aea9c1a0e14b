#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/book_look.h"
#include "store/book_reader.h"

namespace mzws::session {
class Session;
}

namespace mzws::app {

class PasswordPanel;
class PasswordPromptWindow;

// Opens books in the window: "打开(&O)" with its dialog, the two reading stages with their
// notices and messages, the open-password prompt (a window at start-up, the panel otherwise)
// and what an opened book asks of the window.
class BookOpener : public QObject {
  Q_OBJECT

 public:
  // How an opening ended for now.
  enum class Result { Opened, AwaitingPassword, Failed };

  explicit BookOpener(session::Session& session, QObject* parent = nullptr);
  ~BookOpener() override;

  // Asked before "打开(&O)" leaves the current book; false stops the command. Authoring
  // installs the questions about unsaved edits and a changed book here.
  using BeforeOpening = std::function<bool()>;
  void setBeforeOpening(BeforeOpening check) { beforeOpening_ = std::move(check); }

  // The main window's password panel (used when a book is opened after start-up).
  void setPanel(PasswordPanel* panel);
  // The title of the entry to select when the next book has opened (from the command line).
  void setEntryTitle(const QString& title) { entryTitle_ = title; }
  // The folder the open dialog starts in.
  void setFolder(const QString& folder) { folder_ = folder; }
  const QString& folder() const { return folder_; }

  // "打开(&O)": settles the current book, asks for a file and opens it.
  void openCommand();
  // Finds the book in a file (a book file or an executable carrying one) and opens it.
  Result openFile(const std::filesystem::path& path, bool atStartUp);
  // First stage: checks the file and asks for the open password when it has one; the second
  // stage follows at once without one. atStartUp picks the prompt window over the panel.
  Result openmwsfile(const store::BookSource& source, bool atStartUp,
                     const store::OpenOptions& options = {});
  // Second stage: reads the book and applies it to the window; false when reading failed.
  bool open1mwsfile(const store::CheckedBook& checked);
  // The window of an empty new book.
  void showNewBook();
  // Shows the open book's current entry (after a cover that held it back).
  void showCurrentEntry();
  // The book opened at start-up has a cover, so its current entry waits for it to close.
  bool entryHeld() const { return entryHeld_; }

  // The title used in captions and prompts.
  const QString& title() const { return title_; }
  // What the last opened book asked of the window.
  const BookLook& look() const { return look_; }
  // The start-up prompt window is waiting for a password.
  bool promptUp() const;
  PasswordPromptWindow* promptWindow() const { return window_.get(); }

 signals:
  // The window should take this look (caption, colours, geometry, locks).
  void lookChanged(const mzws::app::BookLook& look);
  // The password panel was shown or hidden: the tool bar, catalog and menus follow.
  void passwordPanelShown(bool shown);
  // The right password was given at start-up and the book is read: the window may show.
  void startUpBookOpened();
  // The program should end (wrong password or "取消" at start-up).
  void endRequested();

 private:
  void reportFirstStage(const std::exception& error);
  void askInWindow(const store::CheckedBook& checked);
  void askInPanel(const store::CheckedBook& checked);
  void windowAnswered(const QString& password);
  void panelAnswered(const QString& password);
  void closePanel();
  bool passwordMatches(const QString& typed) const;
  void selectNamedEntry();
  void openNoticeLink(const QString& address);

  session::Session& session_;
  BeforeOpening beforeOpening_;
  QPointer<PasswordPanel> panel_;
  std::unique_ptr<PasswordPromptWindow> window_;
  std::optional<store::CheckedBook> pending_;
  QString softwareTitle_;
  QString title_;
  QString entryTitle_;
  QString folder_;
  BookLook look_;
  bool endAfterNotice_ = false;
  bool atStartUp_ = false;
  bool entryHeld_ = false;
};

}  // namespace mzws::app
