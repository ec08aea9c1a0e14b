#pragma once

#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <memory>

#include "store/window_state.h"

class QAction;
class QLabel;
class QTabWidget;
class QToolBar;

namespace mzws::session {
class Session;
}
namespace mzws::content {
class ContentArea;
class ContentEngine;
class RichTextContent;
class WebPageContent;
}  // namespace mzws::content
namespace mzws::navigate {
class CatalogEditor;
class CatalogNavigator;
class CatalogPane;
class Bookmarks;
class EntryProperties;
class Annotations;
class ReadingNotes;
}  // namespace mzws::navigate
namespace mzws::publish {
class BookSettingsDialog;
class ExecutableCommand;
class SettingsButtonMenu;
}  // namespace mzws::publish

namespace mzws::app {

class Banner;
class BookOpener;
class BookSaver;
class ModifyUnlock;
class PasswordChanger;
class FloatingWindow;
class PasswordPanel;
class StartUp;
class WindowColours;
struct BookLook;

// The main window: builds the menus, the tool bar, the catalog pane, the content area and the
// notice line, and connects them to the controllers. The decisions are the controllers'.
class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  MainWindow(session::Session& session, FloatingWindow& floating, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Runs the start-up sequence and shows the windows it asks for; false when the program must
  // end at once ("closeform").
  bool startUp(const QStringList& arguments);
  // Removes the run's files; called once when the floating window closes.
  void endOfRun();
  // The system ends the run (SIGTERM, SIGHUP): nothing is asked, the bookmarks of an otherwise
  // unchanged book are kept, and the floating window closes, which ends the run.
  void endWithoutAsking();
  // The desktop session is about to end: the questions of a close; false (Cancel) keeps the
  // session going.
  bool settleForLogoff();

  // Asked before the window closes; false keeps it open. Authoring installs the save questions.
  using CloseCheck = std::function<bool()>;
  void setCloseCheck(CloseCheck check) { closeCheck_ = std::move(check); }

  BookOpener& opener() const { return *opener_; }
  navigate::CatalogNavigator& navigator() const { return *navigator_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildMenus();
  void buildToolBar();
  void buildCentre();
  void connectControllers();
  void applyLook(const BookLook& look);
  // What the window shows now, for the book saved from it.
  store::WindowState shownWindow() const;
  void enableForPanel(bool panelShown);
  void showAfterStartUp();
  void wireSaving();
  void wireRichText();
  void wireWebPages();
  void wireProtection();
  void wireBookmarks();
  void wireCatalogEditing();
  void wireSearch();
  void wireCovers();
  void wireIcon();
  void wirePublishing();
  void wireHelp();
  void wireTextTools();
  void wireAnnotations();
  void addFileCommand(QAction* command);
  void wireCatalogTabs();
  void wireBanner();
  void wireSkins();
  void wireColours();
  void wireHyperlinks();

  session::Session& session_;
  FloatingWindow& floating_;
  content::ContentArea* content_ = nullptr;
  content::ContentEngine* engine_ = nullptr;
  content::RichTextContent* richText_ = nullptr;
  content::WebPageContent* webPages_ = nullptr;
  navigate::CatalogPane* catalog_ = nullptr;
  navigate::CatalogNavigator* navigator_ = nullptr;
  BookOpener* opener_ = nullptr;
  BookSaver* saver_ = nullptr;
  ModifyUnlock* modifyUnlock_ = nullptr;
  PasswordChanger* passwordChanger_ = nullptr;
  navigate::Bookmarks* bookmarks_ = nullptr;
  navigate::CatalogEditor* catalogEditor_ = nullptr;
  navigate::EntryProperties* entryProperties_ = nullptr;
  navigate::Annotations* annotations_ = nullptr;
  navigate::ReadingNotes* readingNotes_ = nullptr;
  StartUp* startUp_ = nullptr;
  PasswordPanel* panel_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  QLabel* pathLine_ = nullptr;
  QLabel* noticeLine_ = nullptr;
  Banner* banner_ = nullptr;
  QAction* previous_ = nullptr;
  QAction* next_ = nullptr;
  QAction* back_ = nullptr;
  QAction* forward_ = nullptr;
  publish::ExecutableCommand* exeCommand_ = nullptr;
  publish::BookSettingsDialog* settingsDialog_ = nullptr;
  publish::SettingsButtonMenu* settingsMenu_ = nullptr;
  std::unique_ptr<WindowColours> colours_;
  CloseCheck closeCheck_;
  bool paneHidden_ = false;  // every side tab is left out, so the pane is hidden
  // Shows the opened book's cover in place of the window; false when it has none.
  std::function<bool()> showCover_;
};

}  // namespace mzws::app
