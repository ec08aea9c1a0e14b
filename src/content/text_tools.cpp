#include "content/text_tools.h"

#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <memory>
#include <vector>

#include "content/book_format.h"
#include "content/content_area.h"
#include "content/content_engine.h"
#include "content/editor_menu.h"
#include "content/rich_text_content.h"
#include "content/text_extractor.h"
#include "content/unpack.h"
#include "platform/rich_text_edit.h"
#include "platform/web_view.h"
#include "session/session.h"
#include "store/entry_data.h"
#include "store/text_export.h"
#include "text/number_sum.h"
#include "text/text_cleanup.h"

namespace mzws::content {
namespace {

using platform::Prompter;
using store::ContentKind;

// The hourglass while a tool works.
struct BusyCursor {
  BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

const QString kTextFilter = QStringLiteral("文本文件(*.txt)|*.TXT");

// Whether the entry's stored document can be read, so that a failed load never stores the
// previous entry's text in its place.
bool readable(const store::Book& book, int position) {
  try {
    store::EntryData(book, position).document([](std::string_view) {});
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Writes bytes to path through a temporary that replaces it only when complete; the system's
// reason when it failed, else empty.
void writeBytes(QSaveFile& file, std::string_view bytes) {
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// The entries an export could not read, named once: their titles, one a line.
QString unreadableNotice(const store::Catalog& catalog, const std::vector<int>& positions) {
  // A long list is cut, so that the box still fits on the screen.
  constexpr std::size_t kListed = 20;
  QString text = QStringLiteral("以下目录的文档已损坏，无法读取，只导出了标题：");
  for (std::size_t i = 0; i < positions.size() && i < kListed; ++i)
    text += QLatin1Char('\n') + session::Session::fromBook(catalog.title(positions[i]));
  if (positions.size() > kListed) text += QStringLiteral("\n……共%1个目录").arg(positions.size());
  return text;
}

}  // namespace

TextTools::TextTools(session::Session& session, ContentArea& area, ContentEngine& engine,
                     RichTextContent& richText, QObject* parent)
    : QObject(parent), session_(session), area_(area), engine_(engine), richText_(richText) {}

TextTools::~TextTools() = default;

int TextTools::selected() const {
  const store::Book& book = session_.book();
  const int p = selection_ ? selection_() : -1;
  if (p >= 0 && p < book.catalog.size()) return p;
  const int current = book.currentEntry;
  return current >= 0 && current < book.catalog.size() ? current : -1;
}

bool TextTools::isRichText(int position) const {
  return session_.book().catalog.entry(position).kind() ==
         static_cast<std::uint8_t>(ContentKind::RichText);
}

void TextTools::armLinkHover() {
  if (area_.textPane().isVisible()) emit richText_.linkHoverChanged(true);
}

void TextTools::addEditorMenuItems() {
  EditorMenu& menu = richText_.editorMenu();
  auto item = [&](const QString& text, MenuRule rule, void (TextTools::*slot)()) {
    auto* action = new QAction(text, this);
    connect(action, &QAction::triggered, this, slot);
    menu.addItem(action, rule);
  };
  menu.addSeparator();
  item(QStringLiteral("导出文档(&O)"), MenuRule::Copying, &TextTools::exportShown);
  item(QStringLiteral("打印(&P)"), MenuRule::Always, &TextTools::printEditor);
  item(QStringLiteral("文档整理(&Z)"), MenuRule::Editing, &TextTools::cleanShown);
}

// Clean-up ------------------------------------------------------------------------------------

void TextTools::datazl() {
  BusyCursor busy;
  platform::RichTextEdit& ed = area_.textPane();
  const std::string cleaned = text::datazl(ed.textCp936());
  ed.clear();
  ed.setTextCp936(cleaned);
  BookFormat::rich1ini1(ed, session_.options().textFormat);
}

void TextTools::cleanShown() {
  if (session_.prompter().question(QStringLiteral("是否删除文档硬回车和空格？"),
                                   Prompter::Buttons::YesNo) != Prompter::Answer::Yes)
    return;
  datazl();
}

void TextTools::cleanAll() {
  const store::Book& book = session_.book();
  if (book.catalog.empty() || book.locked()) return;
  if (session_.prompter().question(QStringLiteral("是否删除全部目录的文档硬回车和空格?"),
                                   Prompter::Buttons::YesNo) == Prompter::Answer::Yes) {
    richText_.storePendingEdits();
    runBulk(0, book.catalog.size() - 1, Bulk::Clean);
  }
  finishBulk(0);
}

void TextTools::cleanBranch() {
  const store::Book& book = session_.book();
  if (book.catalog.empty() || book.locked()) return;
  if (session_.prompter().question(QStringLiteral("是否删除当前目录下的文档硬回车和空格?"),
                                   Prompter::Buttons::YesNo) != Prompter::Answer::Yes)
    return;
  const int s = selected();
  if (s < 0) return;
  richText_.storePendingEdits();
  runBulk(s + 1, book.catalog.branchEnd(s), Bulk::Clean);
  finishBulk(s);
}

void TextTools::branchToPlainText() {
  const store::Book& book = session_.book();
  if (book.catalog.empty() || book.locked()) return;
  if (session_.prompter().question(
          QStringLiteral("是否将当前目录下的文本格式文档转换成纯文本格式?"),
          Prompter::Buttons::YesNo) != Prompter::Answer::Yes)
    return;
  const int s = selected();
  if (s < 0) return;
  // Loading the branch replaces the editor, so edits of the current entry are kept first.
  richText_.storePendingEdits();
  bool& plain = session_.options().plainTextStorage;
  const bool remembered = plain;
  plain = true;
  runBulk(s + 1, book.catalog.branchEnd(s), Bulk::PlainText);
  plain = remembered;
  finishBulk(s);
}

void TextTools::runBulk(int first, int last, Bulk what) {
  BusyCursor busy;
  store::Book& book = session_.book();
  session::DisplayState& d = session_.display();
  for (int p = first; p <= last && p < book.catalog.size(); ++p) {
    if (!isRichText(p)) continue;
    const store::CatalogEntry& entry = book.catalog.entry(p);
    // An entry with nothing stored has nothing to clean or convert.
    if (entry.contentSize() <= 0) continue;
    if (what == Bulk::PlainText && entry.plainTextMarker()) continue;
    const bool ok = readable(book, p);
    area_.bringTextForward();
    d.view = session::View::Text;
    engine_.getdata(p);
    // The load told the user why it failed; the entry keeps what it holds.
    if (!ok || !area_.textInFront() || book.currentEntry != p) continue;
    if (what == Bulk::Clean) datazl();
    d.textChanged = true;
    richText_.savedata(p);
  }
}

void TextTools::finishBulk(int position) {
  emit catalogCollapseRequested(position);
  engine_.getdata(position);
}

// Statistics and the number sum ---------------------------------------------------------------

std::size_t TextTools::characterCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool pair = i + 1 < text.size() && (c >= 0x80 || (c == '\r' && text[i + 1] == '\n'));
    i += pair ? 2 : 1;
  }
  return count;
}

QString TextTools::statisticsText() {
  const store::Book& book = session_.book();
  std::size_t total = 0;
  TextExtractor& extractor = engine_.extractor();
  for (int p = 0; p < book.catalog.size(); ++p) {
    if (!isRichText(p)) continue;
    extractor.searchBuffer().clear();
    if (engine_.gettxtdata(p, ContentEngine::kSearchMode))
      total += characterCount(extractor.searchBuffer().textCp936());
  }
  extractor.searchBuffer().clear();
  const platform::RichTextEdit& ed = area_.textPane();
  return QStringLiteral("当前文档字数大约：%1\n当前文档行数：%2\n文书总目录数：%3\n文书总字数：%4")
      .arg(characterCount(ed.textCp936()))
      .arg(ed.lineCount())
      .arg(book.catalog.size())
      .arg(total);
}

void TextTools::statistics() {
  richText_.disarmLinkHover(false);
  QString text;
  {
    BusyCursor busy;
    text = statisticsText();
  }
  session_.prompter().message(text);
  emit richText_.linkHoverChanged(true);
}

QString TextTools::numberSumText(std::string_view text, bool office) {
  QString out;
  if (office) out = QStringLiteral("Word或Excel文档求和先选中要计算的数据,再按右键复制，再求和!\n");
  out += QStringLiteral("所选的数字总和为: ") +
         QString::fromStdString(text::formatNumberSum(text::numberSum(text)));
  return out;
}

void TextTools::showSum(const std::string& text, bool office) {
  session_.prompter().message(numberSumText(text, office));
}

void TextTools::numberSum() {
  platform::RichTextEdit& ed = area_.textPane();
  // The selection is read directly, so the clipboard keeps everything it holds.
  if (area_.textInFront() && ed.isVisible()) return showSum(ed.selectedTextCp936(), false);
  const QString page = session_.display().currentPageFile;
  if (page.contains(QLatin1String(".doc")) || page.contains(QLatin1String(".xls"))) {
    // The document's own menu copied the numbers to the clipboard.
    const QString copied = QGuiApplication::clipboard()->text();
    if (copied.isEmpty()) {
      session_.prompter().message(
          QStringLiteral("Word或Excel文件求和先选中要计算的数据,再按右键复制!"));
      return;
    }
    return showSum(session::Session::toBook(copied), true);
  }
  QPointer<TextTools> self(this);
  area_.webView().runScript(
      QStringLiteral("String(window.getSelection())"), [self](const QVariant& selection) {
        // A failing script sums nothing, 0.
        if (self) self->showSum(session::Session::toBook(selection.toString()), false);
      });
}

// Exports ---------------------------------------------------------------------------------

void TextTools::writeFailed(const QString& reason) { session_.prompter().message(reason); }

void TextTools::exportShown() {
  const QString path = session_.prompter().saveFile(
      QStringLiteral("导出文档"), QStringLiteral("文本文件(*.txt)|*.TXT|RTF文件(*.rtf)|*.RTF"),
      QString(), QString(), true);
  if (!path.isEmpty()) {
    const platform::RichTextEdit& ed = area_.textPane();
    const bool plain =
        QFileInfo(path).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0;
    const std::string bytes = plain ? ed.textCp936() : ed.rtf();
    const QString reason = replaceFile(path, bytes);
    if (!reason.isEmpty()) writeFailed(reason);
  }
  armLinkHover();
}

void TextTools::exportAllText() {
  const store::TextExport exporter(session_.book());
  if (const std::string refusal = exporter.allTextRefusal(); !refusal.empty()) {
    session_.prompter().message(session::Session::fromBook(refusal));
  } else if (const QString path = session_.prompter().saveFile(
                 QStringLiteral("导出文件"), kTextFilter, QString(), QString(), true);
             !path.isEmpty()) {
    std::vector<int> unreadable;
    QString reason;
    {
      BusyCursor busy;
      richText_.storePendingEdits();
      reason = replaceFile(path, [&](QSaveFile& f) {
        unreadable = exporter.writeAllText([&](std::string_view piece) { writeBytes(f, piece); });
      });
    }
    if (!reason.isEmpty())
      writeFailed(reason);
    else if (!unreadable.empty())
      session_.prompter().message(unreadableNotice(session_.book().catalog, unreadable));
  }
  engine_.extractor().exportBuffer().clear();
  armLinkHover();
}

void TextTools::exportCatalog() {
  if (session_.book().locked()) return;
  const QString path = session_.prompter().saveFile(QStringLiteral("导出目录"), kTextFilter,
                                                    QString(), QString(), true);
  if (path.isEmpty()) return;
  const std::string bytes = store::TextExport(session_.book()).catalogText();
  const QString reason = replaceFile(path, bytes);
  if (!reason.isEmpty()) writeFailed(reason);
}

// Printing ----------------------------------------------------------------------------------

bool TextTools::setUpPrinter(QPrinter& printer) {
  if (printerSetup_) return printerSetup_(printer);
  QPrintDialog dialog(&printer, area_.window());
  return dialog.exec() == QDialog::Accepted;
}

bool TextTools::printEditorText() {
  QPrinter printer(QPrinter::HighResolution);
  if (!setUpPrinter(printer)) return false;
  area_.textPane().printDocument(printer, QString::fromUtf8(kJobTitle));
  return true;
}

void TextTools::print() {
  if (area_.textInFront() && area_.textPane().isVisible()) {
    richText_.disarmLinkHover(true);
    printEditorText();
    emit richText_.linkHoverChanged(true);
    return;
  }
  platform::WebView& view = area_.webView();
  view.activate();
  auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
  if (!setUpPrinter(*printer)) return;
  printer->setDocName(QString::fromUtf8(kJobTitle));
  // The printer lives until the page has printed; failures are ignored.
  view.print(printer.get(), [printer](bool) {});
}

void TextTools::printEditor() {
  richText_.disarmLinkHover(true);
  printEditorText();
  armLinkHover();
}

}  // namespace mzws::content
