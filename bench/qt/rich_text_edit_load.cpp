// Loading a 1 MB RTF into RichTextEdit and saving it back, next to the plain-text path with
// the same text in code page 936.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/rich_text_edit.h"
#include "platform/rtf_writer.h"

namespace {

using mzws::platform::RichTextEdit;

// About 1 MB of RTF as the control writes it: Chinese paragraphs with some bold, coloured
// (link colour) and Latin runs.
const std::string& sampleRtf() {
  static const std::string rtf = [] {
    const QString chinese = QString::fromUtf8(
        "墨舟文书是一个制作和阅读电子书的工具，目录中的每一项都有自己的文档。作者建立目录，"
        "写入或导入文档，选择密码和打开方式，然后保存为文书文件。");
    QTextDocument document;
    QTextCursor c(&document);
    QTextCharFormat body;
    body.setFontFamilies({QString::fromUtf8("宋体")});
    body.setFontPointSize(10.5);
    QTextCharFormat bold = body;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat link = body;
    link.setForeground(QColor(3, 3, 253));
    link.setFontUnderline(true);
    QTextCharFormat latin;
    latin.setFontFamilies({"Arial"});
    latin.setFontPointSize(10.5);
    std::string out;
    for (int i = 0;; ++i) {
      if (i > 0) c.insertBlock();
      c.insertText(chinese, body);
      c.insertText(QString::fromUtf8("粗体字"), bold);
      c.insertText(" version 5.2.7 ", latin);
      c.insertText(QString::fromUtf8("超链接"), link);
      c.insertText(chinese.left(30), body);
      if (i % 200 == 199) {
        out = mzws::platform::RtfWriter::write(document);
        if (out.size() >= 1'000'000) break;
      }
    }
    return out;
  }();
  return rtf;
}

const std::string& samplePlainText() {
  static const std::string text = [] {
    RichTextEdit edit;
    edit.loadFromMemory(sampleRtf());
    return edit.textCp936();
  }();
  return text;
}

void BM_LoadRtf(benchmark::State& state) {
  RichTextEdit edit;
  for (auto _ : state) edit.loadFromMemory(sampleRtf());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(sampleRtf().size()));
}
BENCHMARK(BM_LoadRtf)->Unit(benchmark::kMillisecond);

void BM_SaveRtf(benchmark::State& state) {
  RichTextEdit edit;
  edit.loadFromMemory(sampleRtf());
  std::size_t size = 0;
  for (auto _ : state) size = edit.rtf().size();
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}
BENCHMARK(BM_SaveRtf)->Unit(benchmark::kMillisecond);

// The control's round trip through files: load the ".rtf", save it back.
void BM_LoadAndSaveRtfFile(benchmark::State& state) {
  QTemporaryDir dir;
  QString in = dir.filePath("in.rtf"), out = dir.filePath("out.rtf");
  QFile file(in);
  file.open(QIODevice::WriteOnly);
  file.write(sampleRtf().data(), static_cast<qint64>(sampleRtf().size()));
  file.close();
  RichTextEdit edit;
  for (auto _ : state) {
    edit.loadFromFile(in);
    edit.saveToFile(out);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(sampleRtf().size()));
}
BENCHMARK(BM_LoadAndSaveRtfFile)->Unit(benchmark::kMillisecond);

// The plain-text path: the same text set and taken back as code page 936.
void BM_SetAndGetPlainText(benchmark::State& state) {
  RichTextEdit edit;
  for (auto _ : state) {
    edit.setTextCp936(samplePlainText());
    benchmark::DoNotOptimize(edit.textCp936());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(samplePlainText().size()));
  state.counters["text_bytes"] = static_cast<double>(samplePlainText().size());
}
BENCHMARK(BM_SetAndGetPlainText)->Unit(benchmark::kMillisecond);

// The same text through the ".txt" files.
void BM_LoadAndSavePlainTextFile(benchmark::State& state) {
  QTemporaryDir dir;
  QString in = dir.filePath("in.txt"), out = dir.filePath("out.txt");
  QFile file(in);
  file.open(QIODevice::WriteOnly);
  file.write(samplePlainText().data(), static_cast<qint64>(samplePlainText().size()));
  file.close();
  RichTextEdit edit;
  for (auto _ : state) {
    edit.loadFromFile(in);
    edit.saveToFile(out);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(samplePlainText().size()));
}
BENCHMARK(BM_LoadAndSavePlainTextFile)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::printf("sample: %zu bytes of RTF, %zu bytes of plain text\n", sampleRtf().size(),
              samplePlainText().size());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
