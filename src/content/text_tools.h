#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <functional>
#include <string_view>

class QPrinter;

namespace mzws::session {
class Session;
}

namespace mzws::content {

class ContentArea;
class ContentEngine;
class RichTextContent;

// The tools that work on the text of entries as a whole: clean-up (of the shown entry, of
// every entry, of a branch), a branch to plain-text storage, statistics, the number sum,
// the exports of the shown text, of all text entries and of the catalog, and printing.
class TextTools : public QObject {
  Q_OBJECT

 public:
  // The product name every print job carries.
  static constexpr const char* kJobTitle = "墨舟文书";

  TextTools(session::Session& session, ContentArea& area, ContentEngine& engine,
            RichTextContent& richText, QObject* parent = nullptr);
  ~TextTools() override;

  // The selected catalog position for the branch commands; without a source, the current
  // entry.
  void setSelectionSource(std::function<int()> source) { selection_ = std::move(source); }
  // Sets up the printer for a job; false when the user cancelled. Without one, the print
  // dialog asks.
  using PrinterSetup = std::function<bool(QPrinter&)>;
  void setPrinterSetup(PrinterSetup setup) { printerSetup_ = std::move(setup); }

  // Adds "导出文档(&O)", "打印(&P)" and "文档整理(&Z)" to the editor's menu, each by its rule.
  void addEditorMenuItems();

  // The clean-up (datazl): rewrites the editor's whole text and applies the software default
  // text format.
  void datazl();
  // "文档整理(&Z)": asks, then cleans up the shown text (stored as any other edit).
  void cleanShown();
  // "整理全部文档(&Q)": asks, then cleans up and stores every text entry; shows position 0.
  void cleanAll();
  // "整理当前目录下文档(&P)": the same for the selected entry's descendants.
  void cleanBranch();
  // "当前目录下文档->纯文本(&T)": stores the selected entry's rich-text descendants as plain
  // text.
  void branchToPlainText();

  // "统计(&T)": the four lines of the statistics box.
  void statistics();
  QString statisticsText();
  // Characters of code page 936 text as the editor counts them, walking it: a lead byte of
  // 0x80 or above with its trail byte, a CR LF pair and any other byte count one each.
  static std::size_t characterCount(std::string_view text);

  // "∑": sums the numbers in the selection (the editor's, the web view's, or the clipboard's
  // for a Word or Excel document) and shows the sum. The web view answers later.
  void numberSum();
  // The message of the number sum over text (code page 936).
  static QString numberSumText(std::string_view text, bool office);

  // "导出文档(&O)": the editor's text to a ".txt" (plain) or ".rtf" file.
  void exportShown();
  // "导成文本文件(&D)": every text entry into one text file.
  void exportAllText();
  // "导出目录(&L)": the catalog text to a file.
  void exportCatalog();

  // The main menu's "打印(&P)": the editor's text when it is visible, else the web view's
  // document.
  void print();
  // The editor menu's "打印(&P)".
  void printEditor();

 signals:
  // A bulk command ended: the catalog collapses and selects position, which is then shown.
  void catalogCollapseRequested(int position);

 private:
  enum class Bulk { Clean, PlainText };
  int selected() const;
  bool isRichText(int position) const;
  void runBulk(int first, int last, Bulk what);
  void finishBulk(int position);
  void armLinkHover();
  bool setUpPrinter(QPrinter& printer);
  bool printEditorText();
  void showSum(const std::string& text, bool office);
  void writeFailed(const QString& reason);

  session::Session& session_;
  ContentArea& area_;
  ContentEngine& engine_;
  RichTextContent& richText_;
  std::function<int()> selection_;
  PrinterSetup printerSetup_;
};

}  // namespace mzws::content
