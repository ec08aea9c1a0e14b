#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <filesystem>
#include <memory>
#include <string>

#include "text/link_colours.h"
#include "text/link_table.h"

class QAction;

namespace mzws::content {
class ContentArea;
class ContentEngine;
class RichTextContent;
}  // namespace mzws::content

namespace mzws::session {
class Session;
}

namespace mzws::navigate {

class CatalogNavigator;
class CatalogPane;
class LinkDialog;
class LinkHover;

// Hyperlinks of rich text: making, changing and removing them in the link dialog, the
// previous/next/home links, the hand over a link and following it, links of web pages, and
// opening addresses and files through the desktop. The current entry's link table lives in
// the content engine's link buffer.
class Hyperlinks : public QObject {
  Q_OBJECT

 public:
  enum class PageLink { Previous, Next, Home };

  Hyperlinks(session::Session& session, content::ContentArea& area, content::ContentEngine& engine,
             content::RichTextContent& richText, CatalogPane& pane, CatalogNavigator& navigator,
             QObject* parent = nullptr);
  ~Hyperlinks() override;

  // Adds "插入超链接(&I)" and "超链接(&K)" at the top of the editor's menu, and the two link
  // options at its end.
  void addEditorMenuItems();

  // "超链接(&K)": the link dialog for the editor's selection ("先选择要超链接的文字!" without one).
  void linkshow();
  // The tool bar's "超链接设置": the dialog, while the text editor shows and is writable.
  void linkButton();
  // Closes the dialog, gives the window back and the editor the focus.
  void linkhide();
  // "确定": applies the dialog to the selection it was opened for and closes it; false when
  // the target is refused and the dialog stays.
  bool applyDialog();
  // "前一页超链接(&F)", "后一页超链接(&B)", "首页超链接(&A)": a ready-made link at the caret.
  void insertPageLink(PageLink which);

  // A click on the hand: follows the link the last rest found.
  void follow();
  // An in-book or annotation link with its target and text (code page 936): the annotation
  // pops up, or the catalog moves to the entry it leads to.
  void gosuplink(const std::string& target, const std::string& linkText, text::LinkKind kind,
                 bool fromPage);
  // A shown page's "http:ml-" + title or "http:zs-" + name, raw as the page wrote it.
  void followPageLink(const QString& raw);
  // Opens the pending target, or else the editor's selection; the home page when empty (F8).
  void link1Click();
  // Starts the desktop's browser with an address, or a keyword looked up at the keyword
  // service; without a browser the desktop opens it.
  void ielinknewwindows(const QString& address);
  // The browser's program; empty when the desktop has none.
  QString getieexename() const;
  // An external file link: its target, else the same inside the program's folder.
  void openFileLink(const std::string& target);

  // "关闭超链接(&Q)" and "在新窗口中打开网页(&N)", kept while the program runs.
  bool linksOff() const { return linksOff_; }
  void setLinksOff(bool off);
  bool newWindow() const { return newWindow_; }
  void setNewWindow(bool on);

  // The shown entry has links: a link table, or any rich text of a book older than 3.3.
  bool hasLinks() const;
  // The folder beside which relative file targets are found (the program's own by default).
  void setProgramFolder(const std::filesystem::path& folder) { programFolder_ = folder; }

  LinkHover& hover() const { return *hover_; }
  // The dialog once opened (null before).
  LinkDialog* dialog() const;

 signals:
  // The dialog showed or went: the window around it is disabled meanwhile.
  void dialogShown(bool shown);

 private:
  text::LinkTable table() const;
  void setTable(const text::LinkTable& table);
  void makeDialog();
  void openAddress(const QString& address);
  bool openFile(const std::filesystem::path& file);
  void onLeftUp();
  QAction* option(const QString& text, bool checked, void (Hyperlinks::*set)(bool));
  static void tick(QAction* option, bool on);

  session::Session& session_;
  content::ContentArea& area_;
  content::ContentEngine& engine_;
  content::RichTextContent& richText_;
  CatalogPane& pane_;
  CatalogNavigator& navigator_;
  std::unique_ptr<LinkHover> hover_;
  QPointer<LinkDialog> dialog_;
  std::filesystem::path programFolder_;
  QString pending_;                         // the target a click leaves for link1Click
  int dialogStart_ = 0, dialogLength_ = 0;  // the selection the dialog was opened for
  bool addressClicked_ = false;             // the editor opened an address on this click
  bool linksOff_ = false;
  bool newWindow_ = true;
  QPointer<QAction> linksOffItem_, newWindowItem_;  // the menu's ticks of the two options
};

}  // namespace mzws::navigate
