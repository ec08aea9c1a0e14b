#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include "platform/rich_text_edit.h"
#include "support/temp_dir.h"
#include "text/cp936.h"

namespace mzws::platform {
namespace {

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
