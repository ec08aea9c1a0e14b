// Following an in-book link to a rich-text entry of 1 MB against selecting the same entry in
// the catalog, and pointer moves over the editor with the link hover on against links off.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <filesystem>
#include <memory>
#include <string>

#include "../ratio_reporter.h"
#include "content/content_area.h"
#include "content/content_engine.h"
#include "content/rich_text_content.h"
#include "navigate/catalog_navigator.h"
#include "navigate/catalog_pane.h"
#include "navigate/hyperlinks.h"
#include "navigate/link_hover.h"
#include "platform/desktop.h"
#include "platform/rich_text_edit.h"
#include "platform/scripted_prompter.h"
#include "platform/web_start.h"
#include "session/session.h"
#include "store/entry_store.h"
#include "text/cp936.h"
#include "text/link_table.h"

namespace {

using namespace mzws;

const char kColours[] =
    "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset134 SimSun;}}"
    "{\\colortbl ;\\red3\\green3\\blue253;}\\f0\\fs21 ";

std::string escaped(const std::string& utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char c : text::cp936(utf8)) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
      continue;
    }
    out += "\\'";
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
  }
  return out;
}

// About 1 MB of RTF: paragraphs of Chinese text, each with a link.
std::string bigRtf() {
  const std::string line = escaped(
      "墨舟文书是一个制作和阅读电子书的工具，目录中的每一项都有自己的文档。作者建立目录，"
      "写入或导入文档，选择密码和打开方式，然后保存为文书文件。");
  std::string rtf = kColours;
  while (rtf.size() < 1'000'000)
    rtf += line + " \\cf1\\ul " + escaped("超链接") + "\\cf0\\ulnone " + line + "\\par ";
  return rtf + "}";
}

class NoDesktop : public platform::Desktop {
 public:
  bool open(const QString&) override { return true; }
  bool launch(const QString&, const QString&) override { return true; }
};

// A session with the content area, the catalog, the navigator and the hyperlinks over a book
// of a short entry linking to a 1 MB one.
struct Reader {
  QTemporaryDir dir;
  platform::ScriptedPrompter prompter;
  NoDesktop desktop;
  session::Session session{dir.filePath("work").toStdString(), prompter, desktop};
  content::ContentArea area;
  content::ContentEngine engine{session, area};
  content::RichTextContent richText{session, area, engine};
  navigate::CatalogPane pane{session};
  navigate::CatalogNavigator navigator{session, pane};
  navigate::Hyperlinks links{session, area, engine, richText, pane, navigator};

  Reader() {
    store::Book& book = session.book();
    const int start = book.catalog.append(text::cp936("开始"), store::CatalogEntry::fresh());
    store::EntryStore::commit(
        book, start,
        store::EntryStore::prepareRichText(
            std::string(kColours) + "x \\cf1 " + escaped("去看") + "\\cf0  x\\par}",
            text::LinkTable::record(text::cp936("去看"), text::cp936("长文")), "x"));
    const int big = book.catalog.append(text::cp936("长文"), store::CatalogEntry::fresh());
    store::EntryStore::commit(book, big, store::EntryStore::prepareRichText(bigRtf(), {}, "x"));
    area.resize(800, 600);
    area.show();
    pane.show();
    emit session.bookAboutToBeReplaced();
    book.currentEntry = 0;
    emit session.bookReplaced();
    engine.getdata(0);
  }

  platform::RichTextEdit& editor() { return area.textPane(); }
  // The middle of the link's second character.
  QPoint onLink() {
    QTextCursor c = editor().document()->find(QStringLiteral("去看"));
    QTextCursor at(editor().document());
    at.setPosition(c.selectionStart() + 1);
    return editor().cursorRect(at).center() + QPoint(4, 0);
  }
  void back() {
    navigator.jump(0);
    QCoreApplication::processEvents();
  }
};

Reader& reader() {
  static Reader* r = new Reader;  // lives to the end, with the application
  return *r;
}

void BM_SelectInCatalog(benchmark::State& state) {
  Reader& r = reader();
  for (auto _ : state) {
    state.PauseTiming();
    r.back();
    state.ResumeTiming();
    r.pane.select(1);
    r.navigator.TreeChange();
    QCoreApplication::processEvents();
    if (r.session.book().currentEntry != 1) state.SkipWithError("not shown");
  }
}
BENCHMARK(BM_SelectInCatalog)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_FollowLink(benchmark::State& state) {
  Reader& r = reader();
  for (auto _ : state) {
    state.PauseTiming();
    r.back();
    r.links.hover().setArmed(true);
    r.links.hover().examine(r.onLink());
    state.ResumeTiming();
    r.links.follow();
    QCoreApplication::processEvents();
    if (r.session.book().currentEntry != 1) state.SkipWithError("not followed");
  }
}
BENCHMARK(BM_FollowLink)->Unit(benchmark::kMillisecond)->Iterations(20);

// 2000 moves of the pointer over the 1 MB text, with the hover armed or links off.
void pointerMoves(benchmark::State& state, bool linksOff) {
  Reader& r = reader();
  r.back();
  r.pane.select(1);
  r.navigator.TreeChange();
  r.links.setLinksOff(linksOff);
  r.links.hover().setArmed(!linksOff);
  QWidget* viewport = r.editor().viewport();
  for (auto _ : state) {
    for (int i = 0; i < 2000; ++i) {
      const QPoint p(20 + (i * 7) % 700, 20 + (i * 13) % 500);
      QMouseEvent move(QEvent::MouseMove, p, viewport->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                       {});
      QApplication::sendEvent(viewport, &move);
    }
  }
  r.links.setLinksOff(false);
}
void BM_MovesWithHover(benchmark::State& state) { pointerMoves(state, false); }
void BM_MovesWithLinksOff(benchmark::State& state) { pointerMoves(state, true); }
BENCHMARK(BM_MovesWithLinksOff)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_MovesWithHover)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  platform::prepareWebEngine();
  QApplication app(argc, argv);
  return bench::runWithRatios(
      argc, argv,
      {{"follow link / select in catalog", "BM_FollowLink", "BM_SelectInCatalog", 1.0, true, false},
       {"moves with hover / with links off", "BM_MovesWithHover", "BM_MovesWithLinksOff", 1.05,
        true, true}});
}
