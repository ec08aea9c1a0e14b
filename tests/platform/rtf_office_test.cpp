#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTextCursor>

#include "document_runs.h"
#include "platform/rich_text_edit.h"
#include "support/temp_dir.h"
#include "text/cp936.h"

namespace mzws::platform {
namespace {

// Converts file with the office suite into outdir; false (and a failure) when it makes nothing.
bool convert(const test::TempDir& dir, const std::filesystem::path& file, const QString& target,
             const std::filesystem::path& outdir) {
  QProcess office;
  office.start(
      QStandardPaths::findExecutable("soffice"),
      {"--headless",
       "-env:UserInstallation=file://" + QString::fromStdString((dir / "profile").string()),
       "--convert-to", target, "--outdir", QString::fromStdString(outdir.string()),
       QString::fromStdString(file.string())});
  const bool finished = office.waitForFinished(180000);
  std::filesystem::path made = outdir / file.filename();
  made.replace_extension(target.section(u':', 0, 0).toStdString());
  if (finished && std::filesystem::exists(made)) return true;
  ADD_FAILURE() << office.readAllStandardError().toStdString();
  return false;
}

QRgb backgroundOf(const QTextDocument& document, const QString& text) {
  for (const test::Paragraph& p : test::paragraphsOf(document))
    for (const test::Run& r : p.runs)
      if (r.text == text) return r.background;
  ADD_FAILURE() << "no run " << text.toStdString();
  return 0;
}

// What we write of a table and of highlighted text, the office suite reads as what it wrote:
// it gives the same text, and, saving it again, the same table and backgrounds.
TEST(RtfOffice, LibreOfficeReadsOurTablesAndHighlightsAsItsOwn) {
  if (QStandardPaths::findExecutable("soffice").isEmpty()) GTEST_SKIP() << "no soffice";
  const std::filesystem::path fixtures = std::filesystem::path(MZWS_TEST_DATA) / "rtf";
  test::TempDir dir;
  RichTextEdit edit;
  edit.loadFromMemory(test::readFile(fixtures / "lo_table_merged.rtf"));
  // A background outside the few colours a highlight may have.
  QTextCursor last(edit.document());
  last.movePosition(QTextCursor::End);
  last.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
  QTextCharFormat odd;
  odd.setBackground(QColor(255, 200, 100));
  last.mergeCharFormat(odd);
  ASSERT_TRUE(edit.saveToFile(QString::fromStdString((dir / "ours.rtf").string())));

  ASSERT_TRUE(convert(dir, dir / "ours.rtf", "txt:Text (encoded):UTF8", dir.path()));
  EXPECT_EQ(test::readFile(dir / "ours.txt"), test::readFile(fixtures / "lo_table_merged.lo.txt"));

  std::filesystem::create_directories(dir / "again");
  ASSERT_TRUE(convert(dir, dir / "ours.rtf", "rtf", dir / "again"));
  RichTextEdit again;
  again.loadFromMemory(test::readFile(dir / "again" / "ours.rtf"));
  test::expectSameTables(test::tablesOf(*again.document()), test::tablesOf(*edit.document()));
  for (const char* text : {"重点标记", "green mark", "黄色", "after"}) {
    const QString t = QString::fromUtf8(text);
    EXPECT_EQ(backgroundOf(*again.document(), t), backgroundOf(*edit.document(), t)) << text;
  }
}

// The office suite reads what the control writes to the same text. Runs where it is installed.
TEST(RtfOffice, LibreOfficeReadsOurRtfToTheSameText) {
  QString soffice = QStandardPaths::findExecutable("soffice");
  if (soffice.isEmpty()) GTEST_SKIP() << "soffice is not installed";
  test::TempDir dir;
  RichTextEdit edit;
  edit.setPlainText(
      QString::fromUtf8("墨舟文书 mixed 中文 and Latin\n"
                        "braces { } \\ and a\ttab\n"
                        "outside the code page: \u0E01 \U0001F600 한국어\n"
                        "\n"
                        "last paragraph 完"));
  edit.setSelection(0, 4);
  CharAttributes link;
  link.color = QColor(3, 3, 253);
  link.style = CharAttributes::Underline | CharAttributes::Bold;
  link.faceName = text::utf8ToCp936("黑体").bytes;
  link.sizePoints = 16;
  edit.setCharAttributes(link);
  ASSERT_TRUE(edit.saveToFile(QString::fromStdString((dir / "doc.rtf").string())));

  QProcess office;
  office.start(soffice, {"--headless",
                         "-env:UserInstallation=file://" +
                             QString::fromStdString((dir / "profile").string()),
                         "--convert-to", "txt:Text (encoded):UTF8", "--outdir",
                         QString::fromStdString(dir.path().string()),
                         QString::fromStdString((dir / "doc.rtf").string())});
  ASSERT_TRUE(office.waitForFinished(180000));
  std::string text = test::readFile(dir / "doc.txt");
  ASSERT_FALSE(text.empty()) << office.readAllStandardError().toStdString();
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  EXPECT_EQ(QString::fromStdString(text), edit.toPlainText() + "\n");
}

}  // namespace
}  // namespace mzws::platform
