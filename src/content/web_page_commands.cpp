// The web pane's buttons and their menus, and the web background picture command.
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTextCursor>
#include <QToolButton>
#include <filesystem>

#include "content/content_area.h"
#include "content/content_engine.h"
#include "content/navigation_cycle.h"
#include "content/page_button_bar.h"
#include "content/page_source_editor.h"
#include "content/rich_text_content.h"
#include "content/temp_names.h"
#include "content/unpack.h"
#include "content/web_background.h"
#include "content/web_page_content.h"
#include "platform/rich_text_edit.h"
#include "platform/web_view.h"
#include "session/session.h"
#include "store/file_set.h"
#include "store/page_files.h"

namespace mzws::content {
namespace {

namespace fs = std::filesystem;
using store::ContentKind;
using B = PageButtonBar;

const QString kBlank = QStringLiteral("about:blank");

bool isKind(std::uint8_t kind, ContentKind k) { return kind == static_cast<std::uint8_t>(k); }

QString lowerExtension(const QString& file) {
  return QLatin1Char('.') + QFileInfo(file).suffix().toLower();
}

}  // namespace

bool WebPageContent::sourceShowing() const { return source_->isVisible(); }

void WebPageContent::showSource() {
  source_->setGeometry(area_.webView().geometry());
  source_->show();
  source_->raise();
}

void WebPageContent::hideSource() {
  source_->hide();
  source_->setEdited(false);
}

void WebPageContent::startEditing() {
  bar_->setEditing(true);
  area_.webView().setDesignMode(true);
  bar_->button(B::Confirm).setEnabled(true);
}

void WebPageContent::stopEditing() {
  bar_->setEditing(false);
  bar_->button(B::Confirm).setEnabled(false);
}

bool WebPageContent::mayEditPage(const QString& refusal) {
  const store::Book& book = session_.book();
  const session::DisplayState& d = session_.display();
  const int current = book.currentEntry;
  bool page = area_.webView().location() != kBlank && !d.currentPageFile.isEmpty() &&
              QFile::exists(d.currentPageFile) && validPosition(current);
  if (page) {
    const store::CatalogEntry& e = book.catalog.entry(current);
    page = isKind(e.kind(), ContentKind::WebPage) || isKind(e.kind(), ContentKind::JpegPicture) ||
           isKind(e.kind(), ContentKind::GifPicture) || e.contentSize() == 0;
  }
  if (!page) {
    session_.prompter().message(refusal);
    return false;
  }
  if (session_.options().pagesNotEditable) {
    session_.prompter().message(QStringLiteral("软件设置网页不可编辑!"));
    return false;
  }
  return true;
}

void WebPageContent::help() {
  emit helpRequested();
  rich_.moveFocusToSink();
}

void WebPageContent::newDocument() {
  bar_->popUp(B::New, bar_->newMenu());
  rich_.moveFocusToSink();
}

void WebPageContent::convert() {
  bar_->popUp(B::Convert, bar_->convertMenu());
  rich_.moveFocusToSink();
}

void WebPageContent::newWordDocument() {
  session_.prompter().message(QStringLiteral("本机未安装Word软件,不能显示Word文档!"));
}

void WebPageContent::newExcelWorkbook() {
  session_.prompter().message(QStringLiteral("本机未安装Excel软件,不能显示Excel文档!"));
}

// Page source and editing in place ----------------------------------------------------------

void WebPageContent::pageSource() {
  if (!mayEditPage(QStringLiteral("打开的是网页文档才可编辑源码!")) || sourceShowing()) return;
  const QString page = session_.display().currentPageFile;
  QPointer<WebPageContent> self(this);
  auto open = [self, page] {
    if (!self || !self->source_->load(page)) return;
    self->showSource();
    self->source_->setEdited(false);
    self->area_.webView().setDesignMode(false);
    self->bar_->button(B::Confirm).setEnabled(true);
  };
  platform::WebView& view = area_.webView();
  // Edits made in place go into the file before it is read.
  if (page.contains(QLatin1String(".htm")) && view.designMode()) {
    view.save([open](bool) { open(); });
  } else {
    open();
  }
}

void WebPageContent::editPage() {
  if (!mayEditPage(QStringLiteral("打开的是网页文档才可编辑!"))) return;
  session::DisplayState& d = session_.display();
  if (sourceShowing()) {
    const bool edited = source_->edited();
    if (edited) {
      const QString reason = source_->saveTo(d.currentPageFile);
      if (!reason.isEmpty()) {
        session_.prompter().message(reason);
        return;
      }
    }
    hideSource();
    if (edited) {
      // The page shows again from its new source; editing it in place waits for that.
      if (!bar_->editing()) pending_ = Pending{Pending::Step::Edit, d.currentPageFile, -1, {}};
      engine_.cycle().naviblank(1);
      return;
    }
  }
  if (bar_->editing()) {
    platform::WebView& view = area_.webView();
    if (view.designMode()) saveimage(d.currentPageFile);
    view.setDesignMode(false);
    stopEditing();
    return;
  }
  startEditing();
  rich_.moveFocusToSink();
}

void WebPageContent::confirmChanges() {
  const store::Book& book = session_.book();
  session::DisplayState& d = session_.display();
  const int current = book.currentEntry;
  if (validPosition(current) &&
      !isKind(book.catalog.entry(current).kind(), ContentKind::RichText)) {
    const QString page = d.currentPageFile;
    const QString extension = lowerExtension(page);
    platform::WebView& view = area_.webView();
    if ((extension == u".doc" && QFile::exists(page)) || extension == u".xls") {
      // Stored once the view has left it and written it back (after-load action 16).
      view.save();
      d.afterLoad = 16;
      engine_.cycle().naviblank(1);
    } else if (sourceShowing()) {
      if (source_->edited()) {
        const QString reason = source_->saveTo(page);
        if (reason.isEmpty()) {
          // Stored from the page as it shows again, so that what the view writes back is the
          // new source.
          pending_ = Pending{Pending::Step::Store, page, current, {}};
          engine_.cycle().naviblank(1);
        } else {
          session_.prompter().message(reason);
        }
      }
      source_->setEdited(false);
    } else if (QFile::exists(page) && extension.contains(QLatin1String(".htm"))) {
      QPointer<WebPageContent> self(this);
      view.save([self, current, page](bool) {
        if (self) self->saveotherfile(current, page, true);
      });
    }
    hideSource();
  }
  rich_.moveFocusToSink();
}

// Copies ---------------------------------------------------------------------------------------

void WebPageContent::saveCopy() {
  const store::Book& book = session_.book();
  const session::DisplayState& d = session_.display();
  platform::Prompter& prompter = session_.prompter();
  const int current = book.currentEntry;
  const std::uint8_t kind = validPosition(current) ? book.catalog.entry(current).kind() : 0;
  const QString page = d.currentPageFile;
  const QString extension = lowerExtension(page);
  if (isKind(kind, ContentKind::JpegPicture) || isKind(kind, ContentKind::GifPicture)) {
    const bool gif = isKind(kind, ContentKind::GifPicture);
    const QString target = prompter.saveFile(
        QStringLiteral("文件另存为"),
        gif ? QStringLiteral("GIF 图(*.gif)|*.GIF") : QStringLiteral("JPG 图(*.jpg)|*.JPG"), {},
        {});
    if (!target.isEmpty()) {
      const QString reason = copyOver(engine_.names().picture(current, gif), target);
      if (!reason.isEmpty()) prompter.message(reason);
    }
  } else if (extension.contains(QLatin1String(".htm")) ||
             extension.contains(QLatin1String(".mht"))) {
    const QString target = prompter.saveFile(
        QStringLiteral("保存网页"),
        QStringLiteral("网页文件(*.htm;*.html)|*.htm;*.html|Web 档案，单个文件(*.mht)|*.mht"), {},
        QFileInfo(page).fileName());
    if (!target.isEmpty()) {
      const fs::path from = store::companionFolder(page.toStdString());
      const fs::path to = fs::path(target.toStdString()).parent_path() / from.filename();
      area_.webView().saveAs(target, [from, to, target](bool ok) {
        // The page's pictures go beside the copy, unless a folder of that name is there.
        std::error_code ec;
        if (ok && !lowerExtension(target).contains(QLatin1String(".mht")) &&
            fs::is_directory(from, ec) && !fs::exists(to, ec))
          store::copyFolder(from, to);
      });
    }
  } else if (extension.contains(QLatin1String(".doc")) ||
             extension.contains(QLatin1String(".xls"))) {
    const bool word = extension.contains(QLatin1String(".doc"));
    const QString target = prompter.saveFile(
        QStringLiteral("文件另存为"),
        word ? QStringLiteral("Word 文件(*.doc)|*.DOC") : QStringLiteral("Excel 文件(*.xls)|*.XLS"),
        {}, {});
    if (!target.isEmpty()) {
      area_.webView().save();
      const QString reason = copyOver(page, target);
      if (!reason.isEmpty()) prompter.message(reason);
    }
  }
  rich_.moveFocusToSink();
}

// Conversions ----------------------------------------------------------------------------------

void WebPageContent::wordToText() {
  // No office suite is driven yet, so a shown Word document cannot be converted.
  const bool word = area_.webView().location() != kBlank &&
                    session_.display().currentPageFile.contains(QLatin1String(".doc"));
  session_.prompter().message(word ? QStringLiteral("Word初始化失败!")
                                   : QStringLiteral("打开的是word文档才能进行该项转换!"));
}

void WebPageContent::wordToPage() { wordToText(); }

void WebPageContent::allWordToPages() {
  if (session_.book().catalog.empty() || area_.webView().location() == kBlank) return;
  session_.prompter().message(QStringLiteral("Word初始化失败，不能进行转换!"));
}

void WebPageContent::pageToText() {
  const QString page = session_.display().currentPageFile;
  platform::WebView& view = area_.webView();
  if (view.location() == kBlank ||
      (!page.contains(QLatin1String(".htm")) && !page.contains(QLatin1String(".mht")))) {
    session_.prompter().message(QStringLiteral("打开的是网页才能进行该项转换!"));
    return;
  }
  QPointer<WebPageContent> self(this);
  view.bodyText([self](const QString& body) {
    if (!self) return;
    platform::RichTextEdit& editor = self->area_.textPane();
    editor.setPlainText(body);
    editor.selectAll();
    self->rich_.rich1ini();
    editor.setSelection(0, 0);
    self->area_.bringTextForward();
    session::DisplayState& d = self->session_.display();
    d.view = session::View::Text;
    // Stored as rich text with the entry's next store.
    d.textChanged = true;
  });
}

void WebPageContent::allPagesToText() {
  store::Book& book = session_.book();
  if (book.catalog.empty()) return;
  bool changed = false;
  for (int p = 0; p < book.catalog.size(); ++p) {
    store::CatalogEntry& e = book.catalog.entry(p);
    if (!isKind(e.kind(), ContentKind::WebPage)) continue;
    // The entry keeps only its text copy, which lies at the end of its data.
    const std::int32_t copy = e.plainTextSize();
    e.setContentOffset(e.contentOffset() + e.contentSize() - copy);
    e.setContentSize(copy);
    e.setPlainTextSize(0);
    e.setLinkOffset(-1);
    e.setLinkSize(0);
    e.setKind(ContentKind::RichText);
    changed = true;
  }
  if (!changed) return;
  // Records changed: the book must be saved to keep them.
  book.markChanged();
  emit session_.bookStateChanged();
  engine_.getdata(book.currentEntry);
}

// The web background picture -------------------------------------------------------------------

void WebPageContent::chooseBackground() {
  store::Book& book = session_.book();
  if (book.locked()) return;
  const QString file = session_.prompter().openFile(
      QStringLiteral("导入网页背景图片图片"),
      QStringLiteral("JPEG图 (*.jpg)|*.jpg|BMP图 (*.bmp)|*.bmp|GIF图 (*.gif)|*.gif"), {});
  if (file.isEmpty()) return;
  const int type = WebBackground::typeOf(lowerExtension(file));
  QFile in(file);
  if (type == 0 || !in.open(QIODevice::ReadOnly)) return;
  const QByteArray bytes = in.readAll();
  if (in.error() != QFileDevice::NoError) return;
  const store::BookItem before = book.webBackground;
  const std::uint8_t typeBefore = book.settings.u8(store::SettingsBlock::kWebBackType);
  book.webBackground = {true, bytes.toStdString()};
  book.settings.setU8(store::SettingsBlock::kWebBackType, static_cast<std::uint8_t>(type));
  if (!WebBackground::unpack(book, engine_.names())) {
    book.webBackground = before;
    book.settings.setU8(store::SettingsBlock::kWebBackType, typeBefore);
    WebBackground::unpack(book, engine_.names());
    session_.prompter().message(QStringLiteral("不能写入文件：") +
                                engine_.names().webBackgroundFile(type));
    return;
  }
  book.markChanged();
  emit session_.bookStateChanged();
  const int current = book.currentEntry;
  if (validPosition(current) && isKind(book.catalog.entry(current).kind(), ContentKind::WebPage))
    engine_.getdata(current);
}

}  // namespace mzws::content
