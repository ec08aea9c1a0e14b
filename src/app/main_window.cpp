#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <memory>

#include "app/banner.h"
#include "app/book_look.h"
#include "app/book_opener.h"
#include "app/book_saver.h"
#include "app/floating_window.h"
#include "app/help_launcher.h"
#include "app/modify_unlock.h"
#include "app/password_changer.h"
#include "app/password_panel.h"
#include "app/program_icon.h"
#include "app/side_tabs.h"
#include "app/skin_frame.h"
#include "app/start_up.h"
#include "app/window_colours.h"
#include "content/content_area.h"
#include "content/content_engine.h"
#include "content/editor_menu.h"
#include "content/rich_text_content.h"
#include "content/text_tools.h"
#include "content/web_page_content.h"
#include "content/web_pane_menu.h"
#include "navigate/annotations.h"
#include "navigate/bookmark_tab.h"
#include "navigate/bookmarks.h"
#include "navigate/catalog_edit_menu.h"
#include "navigate/catalog_editor.h"
#include "navigate/catalog_navigator.h"
#include "navigate/catalog_pane.h"
#include "navigate/entry_properties.h"
#include "navigate/expanded_branches.h"
#include "navigate/hyperlinks.h"
#include "navigate/index_tab.h"
#include "navigate/reading_notes.h"
#include "navigate/search_tab.h"
#include "navigate/title_index.h"
#include "navigate/title_search.h"
#include "platform/rich_text_edit.h"
#include "publish/book_settings_dialog.h"
#include "publish/cover_screen.h"
#include "publish/executable_command.h"
#include "publish/icon_dialog.h"
#include "publish/settings_button_menu.h"
#include "session/deferred_notice.h"
#include "session/session.h"

namespace mzws::app {
namespace {

// How long a passing message stays in the status bar.
constexpr int kStatusMessageMs = 20000;

}  // namespace

MainWindow::MainWindow(session::Session& session, FloatingWindow& floating, QWidget* parent)
    : QMainWindow(parent), session_(session), floating_(floating) {
  setObjectName(QStringLiteral("mainWindow"));
  setWindowTitle(BookLook::productTitle() + QStringLiteral("-无标题"));
  resize(1000, 700);
  buildCentre();
  buildMenus();
  buildToolBar();
  connectControllers();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildCentre() {
  content_ = new content::ContentArea(this);
  engine_ = new content::ContentEngine(session_, *content_, this);
  richText_ = new content::RichTextContent(session_, *content_, *engine_, this);
  catalog_ = new navigate::CatalogPane(session_, this);
  navigator_ = new navigate::CatalogNavigator(session_, *catalog_, this);
  new navigate::ExpandedBranches(session_, *catalog_,
                                 session::Session::programFolder() / "expanded.lst", this);
  opener_ = new BookOpener(session_, this);
  startUp_ = new StartUp(session_, *opener_, session_.programPath(), this);
  startUp_->setCleanUp([this] { engine_->deleteallfile(); });

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("catalogTabs"));
  tabs_->addTab(catalog_, QStringLiteral("目录"));
  connect(tabs_, &QTabWidget::currentChanged, this,
          [this](int index) { engine_->setCatalogTabActive(index == 0); });

  panel_ = new PasswordPanel(this);
  panel_->setObjectName(QStringLiteral("passwordPanel"));
  panel_->hide();
  opener_->setPanel(panel_);

  pathLine_ = new QLabel(navigator_->pathLine(), this);
  pathLine_->setObjectName(QStringLiteral("pathLine"));
  pathLine_->setAccessibleName(QStringLiteral("当前目录"));

  auto* right = new QWidget(this);
  auto* column = new QVBoxLayout(right);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  column->addWidget(panel_);
  column->addWidget(pathLine_);
  column->addWidget(content_, 1);

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->addWidget(tabs_);
  splitter->addWidget(right);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({240, 760});
  banner_ = new Banner(this);
  auto* centre = new QWidget(this);
  auto* rows = new QVBoxLayout(centre);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  rows->addWidget(banner_);
  rows->addWidget(splitter, 1);
  setCentralWidget(centre);

  noticeLine_ = new QLabel(this);
  noticeLine_->setObjectName(QStringLiteral("noticeLine"));
  statusBar()->addWidget(noticeLine_, 1);
}

void MainWindow::buildMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
  QAction* open = file->addAction(QStringLiteral("打开(&O)"));
  open->setShortcut(QKeySequence::Open);
  connect(open, &QAction::triggered, opener_, &BookOpener::openCommand);
  file->addSeparator();
  QAction* quit = file->addAction(QStringLiteral("退出(&Q)"));
  connect(quit, &QAction::triggered, this, &QWidget::close);
}

void MainWindow::buildToolBar() {
  toolBar_ = addToolBar(QStringLiteral("工具栏"));
  toolBar_->setObjectName(QStringLiteral("toolBar"));
  toolBar_->setMovable(false);
  toolBar_->addWidget(&content_->viewToggle());
  toolBar_->addSeparator();
  previous_ = toolBar_->addAction(QStringLiteral("上一页"), navigator_,
                                  &navigate::CatalogNavigator::previousPage);
  next_ = toolBar_->addAction(QStringLiteral("下一页"), navigator_,
                              &navigate::CatalogNavigator::nextPage);
  back_ =
      toolBar_->addAction(QStringLiteral("后退"), navigator_, &navigate::CatalogNavigator::back);
  forward_ =
      toolBar_->addAction(QStringLiteral("前进"), navigator_, &navigate::CatalogNavigator::forward);
  for (int i = 0; i < 3; ++i) toolBar_->addWidget(&content_->zoomButton(i));
}

void MainWindow::connectControllers() {
  connect(opener_, &BookOpener::lookChanged, this, &MainWindow::applyLook);
  connect(opener_, &BookOpener::passwordPanelShown, this, &MainWindow::enableForPanel);
  connect(opener_, &BookOpener::startUpBookOpened, this, &MainWindow::showAfterStartUp);
  connect(opener_, &BookOpener::endRequested, this, &QWidget::close);
  connect(navigator_, &navigate::CatalogNavigator::pathLineChanged, pathLine_, &QLabel::setText);
  // A notice raised while the catalog cannot be seen has nothing left to go back to; another
  // side tab in front only covers it.
  connect(&session_.notices(), &session::DeferredNotice::shown, this, [this] {
    if (!catalog_->isVisible() && tabs_->currentWidget() == catalog_ && !paneHidden_) close();
  });
  wireSaving();
  wireRichText();
  wireWebPages();
  wireProtection();
  wireBookmarks();
  wireCatalogEditing();
  wireSearch();
  wireCatalogTabs();
  wireBanner();
  wireColours();
  wireCovers();
  wireIcon();
  wirePublishing();
  wireSkins();
  wireTextTools();
  wireAnnotations();
  wireHelp();
  wireHyperlinks();
}

bool MainWindow::startUp(const QStringList& arguments) {
  const StartUp::Outcome outcome = startUp_->run(arguments);
  if (outcome.closeform) return false;
  if (outcome.showMainWindow && showCover_ && showCover_()) return true;
  if (opener_->entryHeld()) opener_->showCurrentEntry();
  if (outcome.showMainWindow) show();
  if (outcome.showFloatingWindow) floating_.show();
  return true;
}

void MainWindow::showAfterStartUp() {
  if (showCover_ && showCover_()) return;
  if (opener_->entryHeld()) opener_->showCurrentEntry();
  show();
  if (session_.book().openMode == store::OpenMode::Normal && opener_->look().floatingWindowShown)
    floating_.show();
}

void MainWindow::endOfRun() { startUp_->endOfRun(); }

void MainWindow::endWithoutAsking() {
  saver_->settleWithoutAsking();
  hide();
  floating_.close();
}

bool MainWindow::settleForLogoff() { return !closeCheck_ || closeCheck_(); }

void MainWindow::applyLook(const BookLook& look) {
  setWindowTitle(look.caption);
  noticeLine_->setText(look.noticeLine);
  platform::RichTextEdit& editor = content_->textPane();
  QPalette palette = editor.palette();
  palette.setColor(QPalette::Base, look.editorBackground.isValid()
                                       ? look.editorBackground
                                       : QPalette().color(QPalette::Base));
  editor.setPalette(palette);
  editor.setReadOnly(look.editorReadOnly);
  catalog_->setBackground(look.catalogBackground);
  if (look.geometry) {
    if (isMaximized()) showNormal();
    setGeometry(*look.geometry);
  }
  previous_->setVisible(!look.previousHidden && !look.navigationHidden);
  next_->setVisible(!look.nextHidden && !look.navigationHidden);
  back_->setVisible(!look.navigationHidden);
  forward_->setVisible(!look.navigationHidden);
  pathLine_->setVisible(!look.navigationHidden);
  if (!session_.display().startingUp) floating_.setVisible(look.floatingWindowShown);
}

void MainWindow::enableForPanel(bool panelShown) {
  menuBar()->setEnabled(!panelShown);
  toolBar_->setEnabled(!panelShown);
  tabs_->setEnabled(!panelShown);
}

void MainWindow::wireSaving() {
  saver_ = new BookSaver(session_, *richText_, *content_, *engine_, *opener_, this);
  QMenu* file = nullptr;
  for (QAction* a : menuBar()->actions())
    if (a->menu() && a->text() == QStringLiteral("文件(&F)")) file = a->menu();
  QAction* open = nullptr;
  for (QAction* a : file->actions())
    if (a->text() == QStringLiteral("打开(&O)")) open = a;
  // Ctrl+N belongs to "添加新目录(&N)".
  auto* newBook = new QAction(QStringLiteral("新建(&N)"), this);
  auto* save = new QAction(QStringLiteral("保存(&S)"), this);
  save->setShortcut(QKeySequence::Save);
  auto* saveAs = new QAction(QStringLiteral("另存为(&A)"), this);
  const QList<QAction*> actions = file->actions();
  const int at = static_cast<int>(actions.indexOf(open));
  QAction* afterOpen = at >= 0 && at + 1 < actions.size() ? actions[at + 1] : nullptr;
  file->insertAction(open, newBook);
  file->insertActions(afterOpen, {save, saveAs});
  connect(newBook, &QAction::triggered, saver_, &BookSaver::newCommand);
  connect(save, &QAction::triggered, saver_, &BookSaver::saveCommand);
  connect(saveAs, &QAction::triggered, saver_, &BookSaver::saveAsCommand);

  toolBar_->addSeparator();
  toolBar_->addAction(QStringLiteral("新建"), saver_, &BookSaver::newCommand);
  toolBar_->addAction(QStringLiteral("打开"), opener_, &BookOpener::openCommand);
  toolBar_->addAction(QStringLiteral("保存"), saver_, &BookSaver::saveCommand);
  toolBar_->addAction(QStringLiteral("另存为"), saver_, &BookSaver::saveAsCommand);

  connect(saver_, &BookSaver::captionChanged, this, &QWidget::setWindowTitle);
  connect(saver_, &BookSaver::bookSaved, this, [this](const QString& path) {
    floating_.setToolTip(path);
    opener_->setFolder(QFileInfo(path).absolutePath());
  });
  saver_->setWindowSource([this] { return shownWindow(); });
  setCloseCheck([this] { return saver_->settleBeforeClosing(); });
  opener_->setBeforeOpening([this] { return saver_->settleBeforeOpening(); });
}

void MainWindow::wireProtection() {
  // The modify prompt is a second copy of the password form, in the same place.
  auto* modifyPanel = new PasswordPanel(this);
  modifyPanel->setObjectName(QStringLiteral("modifyPasswordPanel"));
  modifyPanel->hide();
  if (auto* column = qobject_cast<QVBoxLayout*>(panel_->parentWidget()->layout()))
    column->insertWidget(column->indexOf(panel_) + 1, modifyPanel);
  modifyUnlock_ = new ModifyUnlock(session_, *modifyPanel, this);
  modifyUnlock_->setTitleSource([this] { return opener_->title(); });
  passwordChanger_ = new PasswordChanger(session_, *modifyUnlock_, this, this);
  connect(modifyUnlock_, &ModifyUnlock::panelShown, this, &MainWindow::enableForPanel);
  connect(modifyUnlock_, &ModifyUnlock::unlocked, this, [this] {
    if (tabs_->currentWidget() == catalog_) content_->textPane().setReadOnly(false);
    floating_.show();
  });

  QMenu* settings = nullptr;
  for (QAction* a : menuBar()->actions())
    if (a->menu() && a->text() == QStringLiteral("设置(&S)")) settings = a->menu();
  if (!settings) settings = menuBar()->addMenu(QStringLiteral("设置(&S)"));
  // "密码修改(&M)" comes before "设置(&S)".
  auto* passwords = new QMenu(QStringLiteral("密码修改(&M)"), this);
  menuBar()->insertMenu(settings->menuAction(), passwords);
  passwords->addAction(QStringLiteral("打开文件密码(&O)"), passwordChanger_,
                       &PasswordChanger::changeOpenPassword);
  passwords->addAction(QStringLiteral("修改文档密码(&M)"), passwordChanger_,
                       &PasswordChanger::changeModifyPassword);
  // Both ask for the modify password of a locked book first; the dialogs come later.
  settings->addAction(QStringLiteral("文书设置(&L)"), modifyUnlock_, &ModifyUnlock::openSettings);
  settings->addAction(QStringLiteral("软件设置(&S)"), modifyUnlock_, &ModifyUnlock::openSettings);
}

void MainWindow::wireBookmarks() {
  // Marks an author or reader puts on entries: bookmarks and the entry properties.
  bookmarks_ = new navigate::Bookmarks(session_, this);
  auto* bookmarkTab = new navigate::BookmarkTab(*bookmarks_, tabs_);
  tabs_->addTab(bookmarkTab, QStringLiteral("书签"));
  connect(tabs_, &QTabWidget::currentChanged, this, [this, bookmarkTab](int index) {
    if (tabs_->widget(index) != bookmarkTab) return;
    bookmarks_->refresh();
    content_->textPane().setReadOnly(true);
  });
  // Readers bookmark too: a locked book has the catalog's reader menu, the editor's menu and
  // "SQ" (the editing catalog menu has its own item).
  QAction* fromCatalog = catalog_->readerMenu().addAction(
      QStringLiteral("添加到书签(&A)"), bookmarks_, &navigate::Bookmarks::addFromCatalog);
  fromCatalog->setObjectName(QStringLiteral("readerBookmark"));
  auto* fromEditor = new QAction(QStringLiteral("添加到书签(&A)"), this);
  fromEditor->setObjectName(QStringLiteral("editorBookmark"));
  connect(fromEditor, &QAction::triggered, bookmarks_, &navigate::Bookmarks::addFromEditor);
  richText_->editorMenu().addSeparator();
  richText_->editorMenu().addItem(fromEditor, content::MenuRule::Always);
  QAction* bookmark =
      toolBar_->addAction(QStringLiteral("SQ"), bookmarks_, &navigate::Bookmarks::addFromEditor);
  bookmark->setObjectName(QStringLiteral("bookmarkButton"));
  bookmark->setToolTip(QStringLiteral("添加到书签"));
  saver_->setBookmarkKeeper([this] { bookmarks_->keepSideFile(); });

  entryProperties_ = new navigate::EntryProperties(session_, this, this);
  connect(entryProperties_, &navigate::EntryProperties::panelShown, this,
          [this](bool shown) { centralWidget()->setEnabled(!shown); });
  connect(entryProperties_, &navigate::EntryProperties::iconChanged, this,
          [this] { catalog_->tree()->viewport()->update(); });
}

void MainWindow::wireRichText() {
  using Align = platform::ParagraphAttributes::Align;
  using Chars = platform::CharAttributes;
  // The focus sink: a tiny edit box outside the content area that takes the keyboard away
  // from the editor and the web view.
  auto* sink = new QLineEdit(this);
  sink->setObjectName(QStringLiteral("focusSink"));
  sink->setAccessibleName(QStringLiteral("焦点框"));
  sink->setFrame(false);
  sink->setFixedSize(1, 1);
  statusBar()->addPermanentWidget(sink);
  richText_->setFocusSink(sink);

  // The formatting tool bar shows with the writable editor.
  QToolBar* format = addToolBar(QStringLiteral("格式工具栏"));
  format->setObjectName(QStringLiteral("formatToolBar"));
  format->setMovable(false);
  format->addAction(QStringLiteral("粗体"), this, [this] { richText_->flipStyle(Chars::Bold); });
  format->addAction(QStringLiteral("斜体"), this, [this] { richText_->flipStyle(Chars::Italic); });
  format->addAction(QStringLiteral("下划线"), this,
                    [this] { richText_->flipStyle(Chars::Underline); });
  format->addSeparator();
  format->addAction(QStringLiteral("左对齐"), this, [this] { richText_->align(Align::Left); });
  format->addAction(QStringLiteral("居中"), this, [this] { richText_->align(Align::Center); });
  format->addAction(QStringLiteral("右对齐"), this, [this] { richText_->align(Align::Right); });
  format->addSeparator();
  format->addAction(QStringLiteral("字体"), richText_, &content::RichTextContent::fontButton);
  format->addAction(QStringLiteral("段落"), richText_, &content::RichTextContent::paragraphButton);
  format->setVisible(richText_->editing());
  connect(richText_, &content::RichTextContent::editingChanged, format, &QWidget::setVisible);
  // They act on the text pane only: a page, PDF or picture in front leaves them nothing.
  format->setEnabled(content_->textInFront());
  connect(content_, &content::ContentArea::viewChanged, format, &QWidget::setEnabled);

  // "查找" sits just before the view toggle.
  auto* find = new QAction(QStringLiteral("查找"), this);
  find->setObjectName(QStringLiteral("findButton"));
  for (QAction* a : toolBar_->actions()) {
    if (toolBar_->widgetForAction(a) == &content_->viewToggle()) {
      toolBar_->insertAction(a, find);
      break;
    }
  }
  connect(find, &QAction::triggered, richText_, &content::RichTextContent::find);

  // Commands that live on their shortcuts.
  auto* editorFind = new QAction(QStringLiteral("查找(&F)"), this);
  editorFind->setShortcut(QKeySequence::Find);
  connect(editorFind, &QAction::triggered, richText_, &content::RichTextContent::find);
  auto* confirm = new QAction(QStringLiteral("确认修改文档(&W)"), this);
  confirm->setObjectName(QStringLiteral("confirmEdits"));
  confirm->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
  connect(confirm, &QAction::triggered, richText_, &content::RichTextContent::confirmEdits);
  addActions({editorFind, confirm});

  QMenu* settings = nullptr;
  for (QAction* a : menuBar()->actions())
    if (a->menu() && a->text() == QStringLiteral("设置(&S)")) settings = a->menu();
  if (!settings) settings = menuBar()->addMenu(QStringLiteral("设置(&S)"));
  QAction* wrap = settings->addAction(QStringLiteral("自动换行"));
  wrap->setObjectName(QStringLiteral("wordWrap"));
  wrap->setCheckable(true);
  connect(settings, &QMenu::aboutToShow, this,
          [this, wrap] { wrap->setChecked(richText_->wordWrapTicked()); });
  connect(wrap, &QAction::triggered, this, [this, wrap] {
    richText_->toggleWordWrap();
    wrap->setChecked(richText_->wordWrapTicked());
  });
  // The editor's menu offers the modify prompt of a locked book (made by wireProtection).
  auto* modify = new QAction(QStringLiteral("输入修改密码(&I)"), this);
  connect(modify, &QAction::triggered, this, [this] {
    if (modifyUnlock_) modifyUnlock_->askToModify();
  });
  richText_->editorMenu().addSeparator();
  richText_->editorMenu().addItem(modify, content::MenuRule::ModifyPassword);

  // Opening these menus takes the link hover away (menus added later count too).
  connect(menuBar(), &QMenuBar::hovered, this, [this](QAction* menu) {
    const QString title = menu->text();
    if (title == QStringLiteral("文件(&F)") || title == QStringLiteral("密码修改(&M)"))
      richText_->disarmLinkHover(true);
    if (title == QStringLiteral("文书助手(&G) ")) richText_->disarmLinkHover(false);
  });
}

void MainWindow::wireWebPages() {
  // The web pane's button bar and page editing; the background picture of the book's pages.
  webPages_ = new content::WebPageContent(session_, *content_, *engine_, *richText_, this);
  QMenu* settings = nullptr;
  for (QAction* a : menuBar()->actions())
    if (a->menu() && a->text() == QStringLiteral("设置(&S)")) settings = a->menu();
  if (!settings) settings = menuBar()->addMenu(QStringLiteral("设置(&S)"));
  QAction* background = settings->addAction(QStringLiteral("网页背景图片(&T)"), webPages_,
                                            &content::WebPageContent::chooseBackground);
  background->setObjectName(QStringLiteral("webBackground"));
}

void MainWindow::wireCatalogEditing() {
  catalogEditor_ = new navigate::CatalogEditor(session_, *catalog_, *navigator_, *content_,
                                               *engine_, *richText_, this);
  // The hidden "目录" group carries the editing keys wherever the focus is. Ctrl+W is the
  // window's "确认修改文档(&W)" already.
  using navigate::CatalogEditor;
  QMenu* group = menuBar()->addMenu(QStringLiteral("目录"));
  group->setObjectName(QStringLiteral("catalogMenu"));
  group->menuAction()->setVisible(false);
  auto add = [this, group](const QString& caption, const QKeySequence& key, auto slot) {
    QAction* a = group->addAction(caption, this, slot);
    a->setShortcut(key);
    addAction(a);
    return a;
  };
  const QList<QAction*> keys = {
      add(QStringLiteral("修改目录"), QKeySequence(Qt::Key_F2),
          [this] { catalogEditor_->rename(); }),
      add(QStringLiteral("修改文档"), {}, [this] { richText_->confirmEdits(); }),
      add(QStringLiteral("新目录"), QKeySequence(Qt::CTRL | Qt::Key_N),
          [this] { catalogEditor_->myaddml(CatalogEditor::kAddSibling); }),
      add(QStringLiteral("子目录"), QKeySequence(Qt::CTRL | Qt::Key_L),
          [this] { catalogEditor_->myaddml(CatalogEditor::kAddChild); }),
      add(QStringLiteral("插入目录"), QKeySequence(Qt::CTRL | Qt::Key_I),
          [this] { catalogEditor_->myaddml(CatalogEditor::kInsertBefore); }),
  };
  auto enableKeys = [this, keys](bool panelShown) {
    const bool normal = session_.book().openMode == store::OpenMode::Normal;
    for (QAction* a : keys) a->setEnabled(normal && !panelShown);
  };
  connect(opener_, &BookOpener::lookChanged, this, [enableKeys] { enableKeys(false); });
  connect(opener_, &BookOpener::passwordPanelShown, this, enableKeys);
  connect(opener_, &BookOpener::lookChanged, catalogEditor_, &CatalogEditor::refreshEditability);
}

void MainWindow::wireTextTools() {
  // Tools over the text of entries: the editor's menu, the catalog menu, the main menus and "∑".
  auto* tools = new content::TextTools(session_, *content_, *engine_, *richText_, this);
  tools->setSelectionSource([this] { return catalog_->selectedPosition(); });
  connect(tools, &content::TextTools::catalogCollapseRequested, this, [this](int position) {
    catalog_->collapseAll();
    catalog_->select(position);
  });
  tools->addEditorMenuItems();
  // The web pane's own menu prints the page as "打印(&P)" does.
  auto* webMenu = new content::WebPaneMenu(session_, *content_, *richText_, this);
  auto* printPage = new QAction(QStringLiteral("打印(&P)"), this);
  connect(printPage, &QAction::triggered, tools, &content::TextTools::print);
  webMenu->menu().addItem(printPage, content::MenuRule::Always);

  using Slot = navigate::CatalogEditMenu::Slot;
  navigate::CatalogEditMenu& catalogMenu = catalogEditor_->menu();
  auto catalogItem = [this, tools, &catalogMenu](Slot slot, const QString& text,
                                                 void (content::TextTools::*command)()) {
    auto* a = new QAction(text, this);
    connect(a, &QAction::triggered, tools, command);
    catalogMenu.addToSlot(slot, a);
  };
  catalogItem(Slot::Export, QStringLiteral("导出目录(&L)"), &content::TextTools::exportCatalog);
  catalogItem(Slot::Tidy, QStringLiteral("整理全部文档(&Q)"), &content::TextTools::cleanAll);
  catalogItem(Slot::Tidy, QStringLiteral("整理当前目录下文档(&P)"),
              &content::TextTools::cleanBranch);
  catalogItem(Slot::Tidy, QStringLiteral("当前目录下文档->纯文本(&T)"),
              &content::TextTools::branchToPlainText);

  auto topMenu = [this](const QString& title) {
    for (QAction* a : menuBar()->actions())
      if (a->menu() && a->text() == title) return a->menu();
    return menuBar()->addMenu(title);
  };
  auto* exportAll = new QAction(QStringLiteral("导成文本文件(&D)"), this);
  exportAll->setObjectName(QStringLiteral("exportAllText"));
  connect(exportAll, &QAction::triggered, tools, &content::TextTools::exportAllText);
  addFileCommand(exportAll);

  QAction* statistics =
      topMenu(QStringLiteral("文书助手(&G) "))
          ->addAction(QStringLiteral("统计(&T)"), tools, &content::TextTools::statistics);
  statistics->setObjectName(QStringLiteral("statistics"));

  // The top-level "打印(&P)" comes before the help menu.
  auto* print = new QAction(QStringLiteral("打印(&P)"), this);
  print->setObjectName(QStringLiteral("printMenu"));
  connect(print, &QAction::triggered, tools, &content::TextTools::print);
  QAction* help = nullptr;
  for (QAction* a : menuBar()->actions())
    if (a->text() == QStringLiteral("使用帮助(&H)")) help = a;
  menuBar()->insertAction(help, print);

  // "∑" right of the view toggle.
  auto* sum = new QAction(QStringLiteral("∑"), this);
  sum->setObjectName(QStringLiteral("sumButton"));
  sum->setToolTip(
      QStringLiteral("对所选择的内容的数字求和\nWord或Excel文档先选中要计算的数据，\n"
                     "再按右键复制后，再求和"));
  connect(sum, &QAction::triggered, tools, &content::TextTools::numberSum);
  const QList<QAction*> buttons = toolBar_->actions();
  for (int i = 0; i < buttons.size(); ++i) {
    if (toolBar_->widgetForAction(buttons[i]) != &content_->viewToggle()) continue;
    toolBar_->insertAction(i + 1 < buttons.size() ? buttons[i + 1] : nullptr, sum);
    break;
  }
}

void MainWindow::addFileCommand(QAction* command) {
  // File commands go before the separator above "退出(&Q)".
  QMenu* file = nullptr;
  for (QAction* a : menuBar()->actions())
    if (a->menu() && a->text() == QStringLiteral("文件(&F)")) file = a->menu();
  const QList<QAction*> items = file->actions();
  QAction* before = nullptr;
  for (int i = 0; i < items.size(); ++i)
    if (items[i]->text() == QStringLiteral("退出(&Q)"))
      before = i > 0 && items[i - 1]->isSeparator() ? items[i - 1] : items[i];
  file->insertAction(before, command);
}

void MainWindow::wireAnnotations() {
  // Annotations: "添加注释(&T)" with the file commands, "添加 注释" in the editor's menu; the
  // pop-up answers annotation links.
  annotations_ = new navigate::Annotations(session_, *content_, *richText_, *engine_, this, this);
  auto* fromMenu = new QAction(QStringLiteral("添加注释(&T)"), this);
  fromMenu->setObjectName(QStringLiteral("addAnnotation"));
  connect(fromMenu, &QAction::triggered, annotations_, &navigate::Annotations::openFromMenu);
  addFileCommand(fromMenu);

  auto* fromEditor = new QAction(QStringLiteral("添加 注释"), this);
  connect(fromEditor, &QAction::triggered, annotations_, &navigate::Annotations::openFromEditor);
  richText_->editorMenu().addSeparator();
  richText_->editorMenu().addItem(fromEditor, content::MenuRule::Unlocked);
  connect(opener_, &BookOpener::lookChanged, this, [this, fromEditor](const BookLook& look) {
    richText_->editorMenu().setHiddenByBook(fromEditor,
                                            look.hiding.hidesMenuItem(QStringLiteral("添加 注释")));
  });
  connect(annotations_, &navigate::Annotations::helpRequested, this, [this] {
    if (auto* help = findChild<HelpLauncher*>(QStringLiteral("helpLauncher")))
      help->showHelp(HelpTopic::Annotation);
  });

  // Reading notes: "BJ" after "SQ".
  readingNotes_ = new navigate::ReadingNotes(session_, this, this);
  auto* notes = new QAction(QStringLiteral("BJ"), this);
  notes->setObjectName(QStringLiteral("notesButton"));
  notes->setToolTip(QStringLiteral("读书笔记"));
  connect(notes, &QAction::triggered, readingNotes_, &navigate::ReadingNotes::open);
  const QList<QAction*> buttons = toolBar_->actions();
  const int sq =
      static_cast<int>(buttons.indexOf(findChild<QAction*>(QStringLiteral("bookmarkButton"))));
  toolBar_->insertAction(sq >= 0 && sq + 1 < buttons.size() ? buttons[sq + 1] : nullptr, notes);
}

void MainWindow::wireHelp() {
  // Help opens the book the program carries, in a copy of its own, at the command's topic.
  auto* help = new HelpLauncher(session_, session_.programPath(), this);
  help->setObjectName(QStringLiteral("helpLauncher"));
  QAction* menu = menuBar()->addAction(QStringLiteral("使用帮助(&H)"));
  menu->setObjectName(QStringLiteral("helpMenu"));
  connect(menu, &QAction::triggered, help, [help] { help->showHelp(HelpTopic::Feedback); });
  QAction* button = toolBar_->addAction(QStringLiteral("帮助"));
  button->setObjectName(QStringLiteral("helpButton"));
  connect(button, &QAction::triggered, help, [help] { help->showHelp(HelpTopic::BatchImport); });
  connect(webPages_, &content::WebPageContent::helpRequested, help,
          [help] { help->showHelp(HelpTopic::BatchImport); });
}

void MainWindow::wirePublishing() {
  // "生成可执行文件(&M)" after "另存为(&A)", and "Exe" after the tool bar's "另存为".
  exeCommand_ = new publish::ExecutableCommand(session_, *richText_, this);
  exeCommand_->setTitleSource([this] { return opener_->title(); });
  exeCommand_->setWindowSource([this] { return shownWindow(); });
  auto* make = new QAction(QStringLiteral("生成可执行文件(&M)"), this);
  make->setObjectName(QStringLiteral("makeExecutable"));
  connect(make, &QAction::triggered, exeCommand_, &publish::ExecutableCommand::makeExecutable);
  for (QAction* m : menuBar()->actions()) {
    if (!m->menu() || m->text() != QStringLiteral("文件(&F)")) continue;
    const QList<QAction*> items = m->menu()->actions();
    for (int i = 0; i < items.size(); ++i)
      if (items[i]->text() == QStringLiteral("另存为(&A)"))
        m->menu()->insertAction(i + 1 < items.size() ? items[i + 1] : nullptr, make);
  }
  auto* exe = new QAction(QStringLiteral("Exe"), this);
  exe->setObjectName(QStringLiteral("exeButton"));
  exe->setToolTip(QStringLiteral("生成可执行文件"));
  connect(exe, &QAction::triggered, exeCommand_, &publish::ExecutableCommand::makeExecutable);
  const QList<QAction*> tools = toolBar_->actions();
  for (int i = 0; i < tools.size(); ++i)
    if (tools[i]->text() == QStringLiteral("另存为"))
      toolBar_->insertAction(i + 1 < tools.size() ? tools[i + 1] : nullptr, exe);
  if (!exe->associatedObjects().contains(toolBar_)) toolBar_->addAction(exe);
  connect(exeCommand_, &publish::ExecutableCommand::captionChanged, this, &QWidget::setWindowTitle);
  connect(exeCommand_, &publish::ExecutableCommand::bookSaved, this, [this](const QString& path) {
    floating_.setToolTip(path);
    opener_->setFolder(QFileInfo(path).absolutePath());
  });
  // Which program the book went into: a plain build's or the distributed one.
  connect(exeCommand_, &publish::ExecutableCommand::built, this,
          [this](const QString& destination, const QString& program) {
            statusBar()->showMessage(QStringLiteral("已生成可执行文件") + destination +
                                         QStringLiteral("，所用程序：") + program,
                                     kStatusMessageMs);
          });

  // "设置": one dialog, loaded with the open book each time it opens.
  auto openSettings = [this](int tab) {
    if (!settingsDialog_) {
      settingsDialog_ = new publish::BookSettingsDialog(session_, this);
      settingsDialog_->setWindowFlag(Qt::Window);
      connect(settingsDialog_, &publish::BookSettingsDialog::captionApplied, this,
              &QWidget::setWindowTitle);
      connect(settingsDialog_, &publish::BookSettingsDialog::noticeApplied, noticeLine_,
              &QLabel::setText);
      connect(settingsDialog_, &publish::BookSettingsDialog::bannerApplied, banner_,
              &Banner::showPicture);
      connect(settingsDialog_, &publish::BookSettingsDialog::helpRequested, this,
              [this](const QString& topic) {
                if (auto* help = findChild<HelpLauncher*>(QStringLiteral("helpLauncher")))
                  help->showHelp(topic == QStringLiteral(" 文书升级") ? HelpTopic::Upgrade
                                                                      : HelpTopic::BookSettings);
              });
    }
    settingsDialog_->load();
    if (tab >= 0) settingsDialog_->tabs().setCurrentIndex(tab);
    settingsDialog_->show();
    settingsDialog_->raise();
    settingsDialog_->activateWindow();
  };
  // "文书设置(&L)" and "软件设置(&S)" share the modify prompt; only the first opens this dialog.
  auto bookSettingsAsked = std::make_shared<bool>(false);
  modifyUnlock_->setSettingsOpener([openSettings, bookSettingsAsked] {
    if (*bookSettingsAsked) openSettings(-1);
  });
  for (QAction* m : menuBar()->actions()) {
    if (!m->menu() || m->text() != QStringLiteral("设置(&S)")) continue;
    for (QAction* a : m->menu()->actions()) {
      const bool book = a->text() == QStringLiteral("文书设置(&L)");
      if (!book && a->text() != QStringLiteral("软件设置(&S)")) continue;
      disconnect(a, &QAction::triggered, modifyUnlock_, &ModifyUnlock::openSettings);
      connect(a, &QAction::triggered, this, [this, book, bookSettingsAsked] {
        *bookSettingsAsked = book;
        modifyUnlock_->openSettings();
      });
    }
  }

  // The settings button, last on the tool bar.
  settingsMenu_ = new publish::SettingsButtonMenu(session_, *content_, this);
  auto* settingsButton = new QToolButton(this);
  settingsButton->setObjectName(QStringLiteral("settingsButton"));
  settingsButton->setText(QStringLiteral("设置"));
  settingsButton->setToolTip(QStringLiteral("设置字体、背景色等"));
  settingsButton->setPopupMode(QToolButton::InstantPopup);
  settingsButton->setMenu(&settingsMenu_->menu());
  QAction* settingsAction = toolBar_->addWidget(settingsButton);
  connect(settingsMenu_, &publish::SettingsButtonMenu::fontRequested, richText_,
          &content::RichTextContent::textFontCommand);

  // What an opened book hides; what the last book hid comes back first.
  auto hiddenByBook = std::make_shared<QList<QPointer<QAction>>>();
  connect(opener_, &BookOpener::lookChanged, this,
          [this, hiddenByBook, settingsAction](const BookLook& look) {
            for (const QPointer<QAction>& a : *hiddenByBook) {
              if (!a) continue;
              a->setVisible(true);
              a->setEnabled(true);
            }
            hiddenByBook->clear();
            const publish::CommandHiding& hiding = look.hiding;
            auto hide = [&](QAction* a) {
              if (!a->isVisible()) return;
              a->setVisible(false);
              if (a->text() == QStringLiteral("文书助手(&G) ") && hiding.assistantDisabled)
                a->setEnabled(false);
              hiddenByBook->append(a);
            };
            std::function<void(QMenu*)> walk = [&](QMenu* menu) {
              for (QAction* a : menu->actions()) {
                if (hiding.hidesMenuItem(a->text())) hide(a);
                if (a->menu()) walk(a->menu());
              }
            };
            for (QAction* m : menuBar()->actions()) {
              if (hiding.hidesMenuItem(m->text())) hide(m);
              if (m->menu()) walk(m->menu());
            }
            for (QAction* a : toolBar_->actions()) {
              const bool toggle = toolBar_->widgetForAction(a) == &content_->viewToggle();
              if (hiding.hidesToolButton(toggle ? QStringLiteral("TXT") : a->text())) hide(a);
            }
            if (hiding.settingsButtonHidden) hide(settingsAction);
            toolBar_->setVisible(!hiding.toolBarHidden);
          });
}

void MainWindow::wireCovers() {
  // A book opened at start-up with a cover shows it first; the window follows its close.
  showCover_ = [this] {
    publish::CoverScreen* cover =
        publish::CoverScreen::atStartUp(session_.book(), &session_.desktop());
    if (!cover) return false;
    floating_.hide();
    connect(cover, &publish::CoverScreen::handedOver, this, [this] {
      show();
      raise();
      activateWindow();
      if (opener_->look().floatingWindowShown) floating_.show();
      opener_->showCurrentEntry();
    });
    return true;
  };
}

void MainWindow::wireIcon() {
  QApplication::setWindowIcon(ProgramIcon::icon());
  QMenu* assistant = nullptr;
  for (QAction* a : menuBar()->actions())
    if (a->menu() && a->text() == QStringLiteral("文书助手(&G) ")) assistant = a->menu();
  if (!assistant) assistant = menuBar()->addMenu(QStringLiteral("文书助手(&G) "));
  QAction* change = assistant->addAction(QStringLiteral("更换文书图标(&G)"));
  change->setObjectName(QStringLiteral("changeIcon"));
  connect(change, &QAction::triggered, this, [this] {
    auto* dialog = new publish::IconDialog(session_, this);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
  });
}

void MainWindow::wireSearch() {
  // Finding entries: the search tab and the index tab, after the catalog.
  auto* search = new navigate::TitleSearch(session_, *content_, *engine_, this);
  auto* searchTab = new navigate::SearchTab(
      *search,
      [this] {
        const int p = catalog_->selectedPosition();
        return p >= 0 ? p : session_.book().currentEntry;
      },
      tabs_);
  tabs_->insertTab(1, searchTab, QStringLiteral("搜索"));
  auto* index = new navigate::TitleIndex(session_, this);
  auto* indexTab = new navigate::IndexTab(session_, *index, tabs_);
  tabs_->insertTab(3, indexTab, QStringLiteral("索引"));
  // The tab changes every side tab shares.
  auto previous = std::make_shared<QWidget*>(tabs_->currentWidget());
  connect(tabs_, &QTabWidget::currentChanged, this,
          [this, search, searchTab, indexTab, previous](int at) {
            QWidget* shown = tabs_->widget(at);
            QWidget* left = *previous;
            *previous = shown;
            if (left == shown) return;
            if (left == catalog_) richText_->storePendingEdits();
            if (left == searchTab) search->setTabActive(false);
            platform::RichTextEdit& editor = content_->textPane();
            if (shown == catalog_) {
              if (!session_.book().locked()) editor.setReadOnly(false);
              catalog_->select(session_.book().currentEntry);
            } else if (shown == searchTab) {
              editor.setReadOnly(true);
              search->setTabActive(true);
              searchTab->shown();
            } else if (shown == indexTab) {
              editor.setReadOnly(true);
              indexTab->shown();
            }
          });
}

void MainWindow::wireCatalogTabs() {
  // The side tabs the software settings leave out; a browse-mode book brings its own choice,
  // which the run keeps.
  auto tabs = std::make_shared<SideTabs>(*tabs_);
  connect(opener_, &BookOpener::lookChanged, this, [this, tabs](const BookLook& look) {
    if (!look.hiddenTabs) return;
    session_.options().hiddenTabs = *look.hiddenTabs;
    paneHidden_ = tabs->apply(session_.options().hiddenTabs);
  });
  paneHidden_ = tabs->apply(session_.options().hiddenTabs);
}

void MainWindow::wireBanner() {
  // The opened book's banner; it and the book's own setting open the start-up links.
  auto openLinks = [this](const QStringList& links) {
    for (const QString& link : links) session_.desktop().open(link);
  };
  connect(opener_, &BookOpener::lookChanged, this, [this, openLinks](const BookLook& look) {
    banner_->showPicture(look.banner);
    banner_->setLinks(look.startupLinks);
    if (look.linksOnOpen) openLinks(look.startupLinks);
  });
  connect(banner_, &Banner::linksRequested, this, openLinks);
}

void MainWindow::wireColours() {
  colours_ = std::make_unique<WindowColours>(*this, *toolBar_, *catalog_->tree());
  connect(opener_, &BookOpener::lookChanged, this,
          [this](const BookLook& look) { colours_->apply(look); });
}

store::WindowState MainWindow::shownWindow() const {
  store::WindowState state;
  colours_->shown(state);
  state.editorColour =
      BookLook::toWindowsColour(content_->textPane().palette().color(QPalette::Base));
  const QRect place = isMaximized() || isFullScreen() ? normalGeometry() : geometry();
  state.window = {place.x(), place.y(), place.width(), place.height()};
  state.hiddenTabs = session_.options().hiddenTabs;
  return state;
}

void MainWindow::wireSkins() {
  // A browse-mode book wears its skin; its readers may change it for the run.
  auto* frame = new SkinFrame(*this);
  connect(opener_, &BookOpener::lookChanged, frame, [frame](const BookLook& look) {
    if (look.skin > 0)
      frame->getimage(look.skin, look.skinTitle);
    else
      frame->remove();
  });
  connect(settingsMenu_, &publish::SettingsButtonMenu::skinChosen, frame,
          [this, frame](int skin) { frame->getimage(skin, opener_->look().skinTitle); });
}

void MainWindow::wireHyperlinks() {
  auto* links = new navigate::Hyperlinks(session_, *content_, *engine_, *richText_, *catalog_,
                                         *navigator_, this);
  links->setObjectName(QStringLiteral("hyperlinks"));
  links->addEditorMenuItems();
  // "超链接设置" follows the alignments on the formatting bar.
  if (auto* format = findChild<QToolBar*>(QStringLiteral("formatToolBar"))) {
    QAction* before = nullptr;
    for (QAction* a : format->actions())
      if (a->text() == QStringLiteral("字体")) before = a;
    auto* button = new QAction(QStringLiteral("超链接设置"), format);
    button->setObjectName(QStringLiteral("linkButton"));
    connect(button, &QAction::triggered, links, &navigate::Hyperlinks::linkButton);
    format->insertAction(before, button);
  }
  // The hidden command "link" opens the selected text as an address.
  auto* open = new QAction(QStringLiteral("link"), this);
  open->setObjectName(QStringLiteral("openSelectedLink"));
  open->setShortcut(QKeySequence(Qt::Key_F8));
  connect(open, &QAction::triggered, links, &navigate::Hyperlinks::link1Click);
  addAction(open);

  // While the dialog shows, the window around it rests; what was disabled before stays so.
  auto resting = std::make_shared<QList<QPointer<QAction>>>();
  connect(links, &navigate::Hyperlinks::dialogShown, this, [this, resting](bool shown) {
    toolBar_->setEnabled(!shown);
    if (auto* format = findChild<QToolBar*>(QStringLiteral("formatToolBar")))
      format->setEnabled(!shown);
    centralWidget()->setEnabled(!shown);
    if (!shown) {
      for (const QPointer<QAction>& a : *resting)
        if (a) a->setEnabled(true);
      resting->clear();
      return;
    }
    static const QStringList menus = {
        QStringLiteral("文件(&F)"),     QStringLiteral("生成可执行文件(&M)"),
        QStringLiteral("密码修改(&M)"), QStringLiteral("设置(&S)"),
        QStringLiteral("使用帮助(&H)"), QStringLiteral("软件信息(&I)"),
        QStringLiteral("文书助手(&G) ")};
    auto rest = [resting](QAction* a) {
      if (!a->isEnabled()) return;
      a->setEnabled(false);
      resting->append(a);
    };
    for (QAction* m : menuBar()->actions())
      if (menus.contains(m->text())) rest(m);
    // The hidden group's keys act without their menu.
    if (auto* group = findChild<QMenu*>(QStringLiteral("catalogMenu"))) {
      rest(group->menuAction());
      for (QAction* a : group->actions()) rest(a);
    }
  });
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (closeCheck_ && !closeCheck_()) {
    event->ignore();
    return;
  }
  event->accept();
  floating_.close();
}

}  // namespace mzws::app
