#include "content/web_page_content.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>
#include <map>

#include "content/content_area.h"
#include "content/content_engine.h"
#include "content/navigation_cycle.h"
#include "content/page_button_bar.h"
#include "content/page_source_editor.h"
#include "content/rich_text_content.h"
#include "content/temp_names.h"
#include "platform/web_view.h"
#include "session/deferred_notice.h"
#include "session/session.h"
#include "store/entry_store.h"
#include "store/file_set.h"
#include "store/page_files.h"
#include "text/html_text.h"

namespace mzws::content {
namespace {

namespace fs = std::filesystem;
using store::ContentKind;
using Collection = platform::WebView::Collection;

constexpr int kStoreFailed = 25;  // "保存数据出错，可能是数据文件被删除！"
constexpr int kSaveFailed = 28;   // "保存数据出错！"
constexpr int kListedFiles = 10;  // files named in a message, the rest counted

const QString kBlank = QStringLiteral("about:blank");

fs::path pathOf(const QString& file) { return fs::path(file.toStdString()); }
QString textOf(const fs::path& path) { return QString::fromStdString(path.string()); }

bool samePath(const QString& a, const QString& b) {
  return !a.isEmpty() && QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

QString lowerExtension(const QString& file) {
  return QLatin1Char('.') + QFileInfo(file).suffix().toLower();
}

bool sameBytes(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (fs::file_size(a, ec) != fs::file_size(b, ec) || ec) return false;
  QFile fa(textOf(a)), fb(textOf(b));
  return fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly) &&
         fa.readAll() == fb.readAll();
}

// "x.jpg" -> "x_2.jpg", for a second file of the same name.
std::string numberedName(const std::string& name, int n) {
  const fs::path p(name);
  return p.stem().string() + "_" + std::to_string(n) + p.extension().string();
}

QString listed(const QStringList& files) {
  QStringList shown = files.mid(0, kListedFiles);
  if (files.size() > kListedFiles) shown << QStringLiteral("……（共%1个文件）").arg(files.size());
  return shown.join(QLatin1Char('\n'));
}

}  // namespace

// An element of the shown page that may name a local file.
struct WebPageContent::Element {
  Collection collection;
  int index;
  QString attribute;
  store::ReferenceForm form;
  QString value;
};

WebPageContent::WebPageContent(session::Session& session, ContentArea& area, ContentEngine& engine,
                               RichTextContent& richText, QObject* parent)
    : QObject(parent), session_(session), area_(area), engine_(engine), rich_(richText) {
  QWidget& pane = area_.webPane();
  bar_ = new PageButtonBar(&pane);
  if (auto* column = qobject_cast<QVBoxLayout*>(pane.layout())) column->insertWidget(0, bar_);
  bar_->setVisible(rich_.editing());
  bar_->button(PageButtonBar::Confirm).setEnabled(false);
  connect(&rich_, &RichTextContent::editingChanged, bar_, &QWidget::setVisible);

  // The source editor lies over the web view when it is in front.
  source_ = new PageSourceEditor(&pane);
  source_->hide();
  area_.webView().installEventFilter(this);

  using B = PageButtonBar;
  auto onClick = [this](B::Button b, void (WebPageContent::*command)()) {
    connect(&bar_->button(b), &QToolButton::clicked, this, command);
  };
  onClick(B::Help, &WebPageContent::help);
  onClick(B::New, &WebPageContent::newDocument);
  onClick(B::SaveAs, &WebPageContent::saveCopy);
  onClick(B::Convert, &WebPageContent::convert);
  onClick(B::Source, &WebPageContent::pageSource);
  onClick(B::Edit, &WebPageContent::editPage);
  onClick(B::Confirm, &WebPageContent::confirmChanges);
  QMenu& made = bar_->newMenu();
  made.addAction(QStringLiteral("Word 文档(&W)"), this, &WebPageContent::newWordDocument);
  made.addAction(QStringLiteral("Excel 文档(&E)"), this, &WebPageContent::newExcelWorkbook);
  QMenu& conversions = bar_->convertMenu();
  conversions.addAction(QStringLiteral("当前word->文本格式"), this, &WebPageContent::wordToText);
  conversions.addAction(QStringLiteral("当前word->网页格式"), this, &WebPageContent::wordToPage);
  conversions.addAction(QStringLiteral("所有word格式->网页格式"), this,
                        &WebPageContent::allWordToPages);
  conversions.addAction(QStringLiteral("当前网页->文本格式"), this, &WebPageContent::pageToText);
  conversions.addAction(QStringLiteral("全部网页->文本格式"), this,
                        &WebPageContent::allPagesToText);

  platform::WebView& view = area_.webView();
  connect(&view, &platform::WebView::beforeNavigate, this, &WebPageContent::beforeNavigate);
  connect(&view, &platform::WebView::documentComplete, this, &WebPageContent::documentComplete);
  NavigationCycle& cycle = engine_.cycle();
  connect(&cycle, &NavigationCycle::pageOpening, this, &WebPageContent::pageOpening);
  connect(&cycle, &NavigationCycle::pageLoaded, this, &WebPageContent::pageLoaded);
  connect(&cycle, &NavigationCycle::afterLoadAction, this, [this](int action) {
    // The shown office document was written back on the way out: store it.
    if (action == 16) savehtmdata(session_.book().currentEntry, session_.display().currentPageFile);
  });
  connect(&session_, &session::Session::bookAboutToBeReplaced, this, [this] {
    ++bookGeneration_;
    finishPending(false);
  });
  // Showing an entry puts the source editor away with its mark.
  connect(&session_, &session::Session::currentEntryChanged, this, [this] { hideSource(); });
}

WebPageContent::~WebPageContent() = default;

bool WebPageContent::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &area_.webView() && source_->isVisible() &&
      (event->type() == QEvent::Resize || event->type() == QEvent::Move))
    source_->setGeometry(area_.webView().geometry());
  return QObject::eventFilter(watched, event);
}

bool WebPageContent::validPosition(int position) const {
  const store::Book& book = session_.book();
  return !book.catalog.empty() && position >= 0 && position < book.catalog.size();
}

QString WebPageContent::shownPage() const {
  const QString location = area_.webView().location();
  return location.startsWith(QLatin1String("file://")) ? location.mid(7) : QString();
}

void WebPageContent::finishPending(bool stored) {
  if (!pending_) return;
  const Stored done = std::move(pending_->done);
  pending_.reset();
  if (done) done(stored);
}

// Storing -------------------------------------------------------------------------------------

void WebPageContent::savehtmdata(int position, const QString& file, Stored done) {
  const QString extension = lowerExtension(file);
  if (!extension.contains(QLatin1String(".doc")) && !extension.contains(QLatin1String(".xls")))
    return storeFile(position, file, done);
  // An office document shown in the view is written back to its file first.
  QPointer<WebPageContent> self(this);
  const int generation = bookGeneration_;
  area_.webView().save([self, generation, position, file, done](bool) {
    if (self && self->bookGeneration_ == generation) self->storeFile(position, file, done);
  });
}

void WebPageContent::storeFile(int position, const QString& file, const Stored& done) {
  auto finish = [&done](bool stored) {
    if (done) done(stored);
  };
  if (!validPosition(position)) return finish(false);
  const store::CatalogEntry& entry = session_.book().catalog.entry(position);
  const auto kind = store::kindForExtension(lowerExtension(file).toStdString());
  store::PreparedContent content;
  try {
    content = store::EntryStore::prepareFile(pathOf(file),
                                             kind.value_or(static_cast<ContentKind>(entry.kind())));
  } catch (const std::exception&) {
    session_.notices().raise(kSaveFailed);
    return finish(false);
  }
  commit(position, content, done);
}

void WebPageContent::commit(int position, const store::PreparedContent& content,
                            const Stored& done) {
  bool stored = true;
  try {
    store::EntryStore::commit(session_.book(), position, content);
  } catch (const std::exception&) {
    session_.notices().raise(kStoreFailed);
    stored = false;
  }
  if (stored) emit session_.bookStateChanged();
  if (done) done(stored);
}

void WebPageContent::saveotherfile(int position, const QString& page, bool textCopy,
                                   const QString& textFile, Stored done) {
  QPointer<WebPageContent> self(this);
  const int generation = bookGeneration_;
  auto store = [self, generation, position, page, done](const std::string& copy) {
    if (!self) return;
    if (self->bookGeneration_ != generation) {
      if (done) done(false);
      return;
    }
    self->storePage(position, page, copy, done);
  };
  auto withCopy = [self, page, textCopy, textFile, store] {
    if (!self) return;
    if (!textCopy || self->session_.options().pagesWithoutTextCopy) return store({});
    if (!textFile.isEmpty() && QFile::exists(textFile)) {
      QFile f(textFile);
      std::string copy;
      if (f.open(QIODevice::ReadOnly)) copy = f.readAll().toStdString();
      f.close();
      removeFile(textFile);
      return store(copy);
    }
    platform::WebView& view = self->area_.webView();
    if (view.location() == kBlank) return store({});
    if (page.toLower().contains(QLatin1String(".htm"))) {
      // The page's text as the view shows it, read from the file the view has just written.
      QFile f(page);
      if (!f.open(QIODevice::ReadOnly)) return store({});
      const QByteArray bytes = f.readAll();
      return store(text::htmlTextCopy(
          std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
    }
    view.bodyText([store](const QString& body) { store(session::Session::toBook(body)); });
  };
  if (page.toLower().contains(QLatin1String(".htm"))) {
    saveimage(page, withCopy);
  } else {
    withCopy();
  }
}

void WebPageContent::storePage(int position, const QString& page, const std::string& textCopy,
                               const Stored& done) {
  auto finish = [&done](bool stored) {
    if (done) done(stored);
  };
  if (!validPosition(position)) return finish(false);
  store::PreparedContent content;
  try {
    try {
      content = store::EntryStore::prepareWebPage(pathOf(page), textCopy);
    } catch (const std::exception&) {
      // A text copy too big to keep is left out, as any failure of that step is.
      content = store::EntryStore::prepareWebPage(pathOf(page));
    }
  } catch (const std::exception&) {
    session_.notices().raise(kStoreFailed);
    return finish(false);
  }
  commit(position, content, done);
}

// Collecting a page's files --------------------------------------------------------------------

namespace {

// Where a page names files: the collection, the tag that counts and the attribute.
struct Source {
  Collection collection;
  const char* tag;
  const char* attribute;
  store::ReferenceForm form;
};
constexpr Source kSources[] = {
    {Collection::Images, "IMG", "src", store::ReferenceForm::Picture},
    {Collection::Objects, "OBJECT", "movie", store::ReferenceForm::Film},
    {Collection::Links, "A", "href", store::ReferenceForm::Link},
};

}  // namespace

void WebPageContent::saveimage(const QString& page, std::function<void()> done) {
  if (session_.options().pagesNotEditable || !samePath(shownPage(), page)) {
    if (done) done();
    return;
  }
  readElements(0, page, {}, std::move(done));
}

void WebPageContent::readElements(std::size_t source, const QString& page, QList<Element> found,
                                  std::function<void()> done) {
  if (source == std::size(kSources)) return collect(page, found, done);
  const Source& s = kSources[source];
  QPointer<WebPageContent> self(this);
  area_.webView().readCollection(
      s.collection, {QLatin1String(s.attribute)},
      [self, source, page, found = std::move(found),
       done = std::move(done)](const QList<platform::WebElement>& elements) mutable {
        if (!self) return;
        const Source& s = kSources[source];
        const QString attribute = QLatin1String(s.attribute);
        for (int i = 0; i < elements.size(); ++i) {
          const platform::WebElement& e = elements[i];
          if (e.tagName.compare(QLatin1String(s.tag), Qt::CaseInsensitive) != 0 ||
              !e.hasAttribute(attribute))
            continue;
          found.append({s.collection, i, attribute, s.form, e.attribute(attribute)});
        }
        self->readElements(source + 1, page, std::move(found), std::move(done));
      });
}

void WebPageContent::collect(const QString& page, const QList<Element>& elements,
                             const std::function<void()>& done) {
  platform::WebView& view = area_.webView();
  const fs::path pagePath = pathOf(QFileInfo(page).absoluteFilePath());
  const fs::path folder = store::companionFolder(pagePath);
  const QString origin = origins_.value(page);
  const QString run = engine_.names().runFolder();
  const QString work = engine_.names().workFolder();
  struct Plan {
    Element element;
    store::PageReference reference;
  };
  std::vector<Plan> plans;
  QStringList outside;
  for (const Element& e : elements) {
    const std::string value = e.value.toStdString();
    auto ref = store::localReference(value, e.form, pagePath.parent_path());
    if (!ref || store::insideFolder(*ref, folder)) continue;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(ref->file, ec)) && !origin.isEmpty()) {
      // A page opened from disk names its files from the folder it came from.
      auto there = store::localReference(value, e.form, pathOf(origin));
      if (there && fs::exists(fs::symlink_status(there->file, ec))) ref = there;
    }
    if (!fs::exists(fs::symlink_status(ref->file, ec))) continue;
    const QString file = textOf(ref->file);
    if (!liesIn(file, run) && !liesIn(file, work) && !outside.contains(file)) outside << file;
    plans.push_back({e, std::move(*ref)});
  }
  if (!outside.isEmpty() && !mayCopyFrom(page, outside)) {
    std::erase_if(plans,
                  [this](const Plan& p) { return !answers_.value(textOf(p.reference.file)); });
  }
  // Files of one name from different places get names of their own, and a file of the folder
  // that holds other bytes is not overwritten.
  std::map<std::string, fs::path> taken;
  QStringList leftOut;
  for (Plan& p : plans) {
    std::string name = p.reference.name;
    for (int n = 2;; ++n) {
      const auto it = taken.find(name);
      std::error_code ec;
      const bool free = it != taken.end() ? it->second == p.reference.file
                                          : !fs::exists(folder / name, ec) ||
                                                sameBytes(folder / name, p.reference.file);
      if (free) break;
      name = numberedName(p.reference.name, n);
    }
    taken[name] = p.reference.file;
    const store::CollectResult result = store::collectFile(p.reference.file, folder, name);
    if (result == store::CollectResult::Copied) {
      view.setAttribute(p.element.collection, p.element.index, p.element.attribute,
                        QString::fromStdString(store::companionReference(pagePath, name)));
    } else if (result == store::CollectResult::LeadsOut) {
      leftOut << textOf(p.reference.file);
    }
  }
  tellLeftOut(leftOut);
  // The attributes are set before the view takes the page to write it.
  view.save([done](bool) {
    if (done) done();
  });
}

bool WebPageContent::mayCopyFrom(const QString& page, const QStringList& outside) {
  // Pages the author opened from disk name the author's own files.
  if (openedFromDisk_.contains(page)) {
    for (const QString& f : outside) answers_.insert(f, true);
    return true;
  }
  QStringList unasked;
  for (const QString& f : outside)
    if (!answers_.contains(f)) unasked << f;
  if (!unasked.isEmpty()) {
    // A page that came with a book could name any file of this computer.
    const bool yes =
        session_.prompter().question(
            QStringLiteral("网页引用了文书以外的本机文件：\n%1\n\n"
                           "复制后它们会随文书保存。只有这些是你要放进网页的文件时才选“是”。"
                           "是否把它们复制到网页的文件夹？")
                .arg(listed(unasked)),
            platform::Prompter::Buttons::YesNoDefaultNo) == platform::Prompter::Answer::Yes;
    for (const QString& f : unasked) answers_.insert(f, yes);
  }
  for (const QString& f : outside)
    if (!answers_.value(f)) return false;
  return true;
}

void WebPageContent::tellLeftOut(const QStringList& files) {
  if (files.isEmpty()) return;
  session_.prompter().message(
      QStringLiteral("以下文件是指向其文件夹以外的链接，没有复制到网页的文件夹：\n%1")
          .arg(listed(files)));
}

void WebPageContent::getimagenum(std::function<void(int)> done) const {
  if (!done) return;
  if (!session_.display().currentPageFile.contains(QLatin1String(".htm"))) return done(0);
  area_.webView().collectionCount(Collection::Images, std::move(done));
}

// Opening a page from disk ---------------------------------------------------------------------

void WebPageContent::importPage(int position, const QString& file, Stored done) {
  const QFileInfo info(file);
  if (!validPosition(position) || !info.isFile()) {
    if (done) done(false);
    return;
  }
  finishPending(false);
  // A folder of its own in the run folder, as the view shows nothing outside it; the copy's
  // name keeps the page's stored name and its companion folder.
  const fs::path source = pathOf(info.absoluteFilePath());
  const fs::path folder = pathOf(engine_.names().nextImportFolder());
  const std::string name = source.stem().string() + "_mtmpf.htm";
  QStringList leftOut;
  if (store::collectFile(source, folder, name) != store::CollectResult::Copied) {
    if (done) done(false);
    return;
  }
  const fs::path companion = store::companionFolder(source);
  std::error_code ec;
  if (fs::exists(fs::symlink_status(companion, ec)))
    for (const fs::path& f : store::copyFolder(companion, folder / companion.filename()))
      leftOut << textOf(f);
  tellLeftOut(leftOut);
  const QString copy = textOf(folder / name);
  openedFromDisk_.insert(copy);
  origins_.insert(copy, info.absolutePath());
  pending_ = Pending{Pending::Step::Import, copy, position, std::move(done)};
  session::DisplayState& d = session_.display();
  d.currentPageFile = copy;
  d.view = session::View::Web;
  area_.bringWebForward();
  engine_.cycle().naviblank(1);
}

// The view's events ----------------------------------------------------------------------------

void WebPageContent::beforeNavigate(const QString& address, bool& cancel) {
  session::DisplayState& d = session_.display();
  platform::WebView& view = area_.webView();
  if (address.toLower().contains(QLatin1String(".htm")) && !d.firstLoad) {
    // Another page comes: its editing starts afresh.
    stopEditing();
    if (view.designMode()) view.setDesignMode(false);
  }
  const QString local = address.startsWith(QLatin1String("file://")) ? address.mid(7) : QString();
  if (!local.isEmpty() && liesIn(local, engine_.names().workFolder()) && !QFile::exists(local)) {
    cancel = true;
    if (pending_ && samePath(local, pending_->page)) finishPending(false);
    return;
  }
  const QString link = address.trimmed();
  const QString form = link.left(8).toLower();
  const bool entryLink = form == u"http:ml-";
  if (!entryLink && form != u"http:zs-") return;
  // The target: the title after "http:ml-", or the name part of the address.
  const QString target = entryLink ? link.mid(8) : link.mid(link.lastIndexOf(QLatin1Char(':')) + 1);
  if (target.contains(QLatin1String(".htm"))) return;
  cancel = true;
  emit session_.pageLinkClicked(link);
}

void WebPageContent::documentComplete(const QString& address, bool ok) {
  if (address == kBlank) {
    stopEditing();
    return;
  }
  if (!pending_) return;
  const QString file = address.startsWith(QLatin1String("file://")) ? address.mid(7) : QString();
  // Another document came instead, or the page could not be loaded: the entry stays.
  if (!ok || !samePath(file, pending_->page)) finishPending(false);
}

void WebPageContent::pageOpening(const QString& page) {
  using B = PageButtonBar;
  // The author answers for the files of the page as shown this time.
  answers_.clear();
  const bool office = page.contains(QLatin1String(".doc")) || page.contains(QLatin1String(".xls"));
  const bool htm = page.contains(QLatin1String(".htm"));
  bar_->setButtonShown(B::Confirm, office || htm);
  if (office) bar_->button(B::Confirm).setEnabled(true);
  bar_->setButtonShown(B::SaveAs, office || htm || page.contains(QLatin1String(".mht")));
  bar_->layOut();
}

void WebPageContent::pageLoaded() {
  if (!pending_ || !samePath(shownPage(), pending_->page)) return;
  Pending p = std::move(*pending_);
  pending_.reset();
  switch (p.step) {
    case Pending::Step::Edit:
      startEditing();
      break;
    case Pending::Step::Import:
      if (!session_.options().pagesNotEditable && rich_.editing()) startEditing();
      [[fallthrough]];
    case Pending::Step::Store:
      saveotherfile(p.position, p.page, true, {}, std::move(p.done));
      break;
  }
}

}  // namespace mzws::content
