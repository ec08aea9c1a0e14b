#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace mzws::session {
class Session;
}

namespace mzws::store {
struct PreparedContent;
}

namespace mzws::content {

class ContentArea;
class ContentEngine;
class PageButtonBar;
class PageSourceEditor;
class RichTextContent;

// Web-page content: files and pages stored into entries (savehtmdata, saveotherfile), a page's
// local files collected into its companion folder (saveimage), pages opened from anywhere on
// disk, and the web pane's button bar with the page source editor: editing a page in place or
// in its source, confirming the changes, saving a copy, help, new office documents and the
// conversions. Also the main web view's before-navigate rules and the book's web background
// picture. Storing failures raise the deferred notices "保存数据出错，可能是数据文件被删除！"
// and "保存数据出错！".
class WebPageContent : public QObject {
  Q_OBJECT

 public:
  // Told whether the file or page went into its entry.
  using Stored = std::function<void(bool stored)>;

  // The session, the area, the engine and the rich-text content must outlive it. The button
  // bar goes on top of the area's web pane and shows while the editor is writable.
  WebPageContent(session::Session& session, ContentArea& area, ContentEngine& engine,
                 RichTextContent& richText, QObject* parent = nullptr);
  ~WebPageContent() override;

  // Stores a file whole into the entry at position, its kind following its extension (".txt"
  // as plain text; an unknown one keeps the entry's kind). A shown office document is written
  // back first.
  void savehtmdata(int position, const QString& file, Stored done = {});
  // Stores a page with its companion folder into the entry as a web page, after collecting
  // its local files (for ".htm" pages). With textCopy, and unless the settings say otherwise,
  // it gets a text copy: the text file when it exists (it is deleted), else the shown page's
  // body text.
  void saveotherfile(int position, const QString& page, bool textCopy, const QString& textFile = {},
                     Stored done = {});
  // Copies the local pictures, films and linked files the shown page names into its companion
  // folder, points the page at the copies and has the view write it back; done runs when that
  // is over. Files from outside the book's folders are copied only for a page opened from disk,
  // or after the author's yes. Nothing is collected with the page-editing setting on.
  void saveimage(const QString& page, std::function<void()> done = {});
  // The number of pictures of the shown page (0 unless the current page file is a page).
  void getimagenum(std::function<void(int)> done) const;
  // Opens a page file from anywhere on disk: a copy of it and its companion folder in the run
  // folder is shown and, once it has loaded, switched to editing and stored into the entry at
  // position. A page that cannot be loaded leaves the entry as it was.
  void importPage(int position, const QString& file, Stored done = {});

  // The buttons: "使用帮助", "新建", "另存为", "转换", "网页源码", "编辑网页" (or "浏览网页"),
  // "确认修改".
  void help();
  void newDocument();
  void saveCopy();
  void convert();
  void pageSource();
  void editPage();
  void confirmChanges();
  // "新建": "Word 文档(&W)", "Excel 文档(&E)".
  void newWordDocument();
  void newExcelWorkbook();
  // "转换": "当前word->文本格式", "当前word->网页格式", "所有word格式->网页格式",
  // "当前网页->文本格式", "全部网页->文本格式".
  void wordToText();
  void wordToPage();
  void allWordToPages();
  void pageToText();
  void allPagesToText();
  // "网页背景图片(&T)": a picture for the backgrounds of the book's pages.
  void chooseBackground();

  PageButtonBar& bar() const { return *bar_; }
  PageSourceEditor& sourceEditor() const { return *source_; }
  // True while the source editor is in front of the web view.
  bool sourceShowing() const;

 signals:
  // "使用帮助": the help book at the topic of batch import.
  void helpRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // What waits for the current page file to have loaded.
  struct Pending {
    enum class Step { Edit, Store, Import } step;
    QString page;
    int position = -1;
    Stored done;
  };
  struct Element;

  void storeFile(int position, const QString& file, const Stored& done);
  void commit(int position, const store::PreparedContent& content, const Stored& done);
  void storePage(int position, const QString& page, const std::string& textCopy,
                 const Stored& done);
  void readElements(std::size_t source, const QString& page, QList<Element> found,
                    std::function<void()> done);
  void collect(const QString& page, const QList<Element>& elements,
               const std::function<void()>& done);
  bool mayCopyFrom(const QString& page, const QStringList& outside);
  bool validPosition(int position) const;
  bool mayEditPage(const QString& refusal);
  QString shownPage() const;
  void showSource();
  void hideSource();
  void startEditing();
  void stopEditing();
  void beforeNavigate(const QString& address, bool& cancel);
  void documentComplete(const QString& address, bool ok);
  void pageOpening(const QString& page);
  void pageLoaded();
  void finishPending(bool stored);
  void tellLeftOut(const QStringList& files);

  session::Session& session_;
  ContentArea& area_;
  ContentEngine& engine_;
  RichTextContent& rich_;
  PageButtonBar* bar_;
  PageSourceEditor* source_;
  std::optional<Pending> pending_;
  QSet<QString> openedFromDisk_;     // run copies of pages opened from disk
  QHash<QString, QString> origins_;  // such a copy -> the folder its page came from
  QHash<QString, bool> answers_;     // files from outside the book -> the author's answer, while
                                     // the page shows
  int bookGeneration_ = 0;           // grows when the book is replaced
};

}  // namespace mzws::content
