#include <gtest/gtest.h>

#include <QTextCursor>
#include <QTextDocument>
#include <cstdio>

#include "document_runs.h"
#include "platform/rtf_document_builder.h"
#include "platform/rtf_writer.h"
using namespace mzws;
TEST(Scratch, Dump) {
  QTextDocument d;
  QTextCursor c(&d);
  QTextCharFormat f;
  f.setFontFamilies({QString::fromUtf8("宋体")});
  f.setFontPointSize(10.5);
  f.setForeground(QColor(3, 3, 253));
  c.insertText(QString::fromUtf8("中文 abc{}\\ 😀"), f);
  QTextCharFormat g;
  g.setFontWeight(QFont::Bold);
  g.setAnchor(true);
  g.setAnchorHref("http://x.y/");
  c.insertText("bold link", g);
  c.insertBlock();
  c.insertText("second");
  std::string rtf = platform::RtfWriter::write(d);
  printf("%s\n", rtf.c_str());
  QTextDocument b;
  platform::RtfDocumentBuilder::insert(QTextCursor(&b), rtf, true);
  for (auto& p : test::paragraphsOf(b)) {
    std::cout << ::testing::PrintToString(p) << "\n";
  }
}
