#include <gtest/gtest.h>

#include <QFile>
#include <filesystem>

#include "catalog_editor_fixture.h"
#include "store/book_reader.h"
#include "store/constants.h"
#include "store/error.h"

namespace mzws::test {
namespace {

// 0 甲 (1 甲一); 2 乙; 3 丙; 4 丁 (5 丁一 (6 丁一a (7 细目1, 8 细目2)))
struct BranchTest : CatalogEditorTest {
  void SetUp() override {
    const int a = add("甲");
    add("甲一", a);
    add("乙");
    add("丙");
    const int d = add("丁");
    const int d1 = add("丁一", d);
    const int d1a = add("丁一a", d1);
    add("细目1", d1a);
    add("细目2", d1a);
  }
  const std::string sample = "甲/0 甲一/1 乙/0 丙/0 丁/0 丁一/1 丁一a/2 细目1/3 细目2/3";
};

TEST_F(BranchTest, APastedBranchArrivesBeforeTheCurrentEntryWithItsLevelsAndContents) {
  opened(6);
  editor.copyBranch();
  ASSERT_TRUE(QFile::exists(editor.copyBufferPath()));
  EXPECT_EQ(shape(), sample) << "copying changes nothing";
  EXPECT_EQ(book().state, 1);

  clickEntry(3);
  ASSERT_EQ(current(), 3);
  editor.pasteBranch();
  EXPECT_EQ(shape(),
            "甲/0 甲一/1 乙/0 丁一a/0 细目1/1 细目2/1 丙/0 丁/0 丁一/1 丁一a/2 细目1/3 细目2/3");
  EXPECT_EQ(current(), 3);
  EXPECT_EQ(pane.selectedPosition(), 3);
  EXPECT_EQ(text().toPlainText(), QStringLiteral("text of 丁一a"));
  EXPECT_EQ(book().state, 2);
  expectRowsFollowEntries();
  for (int p : {0, 7, 8, 9})
    EXPECT_TRUE(tree().isExpanded(pane.model().indexOf(p))) << "expanded entries stay";
  EXPECT_FALSE(QFile::exists(editor.copyBufferPath())) << "a copy is pasted once";

  editor.pasteBranch();
  EXPECT_EQ(catalog().size(), 12);
  EXPECT_TRUE(prompter.asked().isEmpty());
}

TEST_F(BranchTest, ARefusedPasteLeavesTheCatalogAndKeepsTheCopy) {
  opened(7);
  editor.copyBranch();
  while (catalog().size() < store::kMaxEntries - 1)
    catalog().append("x", store::CatalogEntry::fresh());
  emit session.catalogChanged();
  editor.pasteBranch();
  EXPECT_EQ(prompter.messages(),
            QStringList{QStringLiteral("目录数相加超过最大目录数5000,添加失败！")});
  EXPECT_EQ(catalog().size(), store::kMaxEntries - 1);
  EXPECT_EQ(current(), 7);
  EXPECT_TRUE(QFile::exists(editor.copyBufferPath()));
}

TEST_F(BranchTest, ABranchSavedAsABookStartsAtTheTopLevelAndKeepsItsPasswords) {
  book().openPassword = "pw1";
  opened(5);  // 丁一: level 1, with a child and grandchildren
  const std::filesystem::path target = dir / "branch";
  prompter.answerFile(QString::fromStdString(target.string()));
  editor.saveBranchAsBook();
  ASSERT_EQ(prompter.asked().size(), 1);
  EXPECT_EQ(prompter.asked()[0].caption, QStringLiteral("文件另存为"));
  EXPECT_EQ(prompter.asked()[0].text, QStringLiteral("墨舟格式文件(*.mws)|*.MWS"));
  EXPECT_EQ(book().state, 1) << "the open book is not changed";

  const std::filesystem::path written = dir / "branch.mws";
  ASSERT_TRUE(std::filesystem::exists(written));
  store::WorkFolder otherWork(dir / "work2");
  store::Book saved(otherWork);
  EXPECT_THROW(store::BookReader::open(saved, store::locateBook(written), "wrong"), Error);
  store::BookReader::open(saved, store::locateBook(written), "pw1");
  ASSERT_EQ(saved.catalog.size(), 4);
  std::string savedShape;
  for (int p = 0; p < saved.catalog.size(); ++p) {
    const std::string t = text::cp936ToUtf8(saved.catalog.title(p));
    savedShape += t + "/" + std::to_string(saved.catalog.level(p)) + " ";
    EXPECT_EQ(text::cp936ToUtf8(store::EntryData(saved, p).document()), "text of " + t);
  }
  EXPECT_EQ(savedShape, "丁一/0 丁一a/1 细目1/2 细目2/2 ");
}

TEST_F(BranchTest, AFailedCopyIsReportedAndChangesNothing) {
  opened(2);
  std::filesystem::create_directories(editor.copyBufferPath().toStdString() + "/inside");
  editor.copyBranch();
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_TRUE(prompter.messages()[0].startsWith(QStringLiteral("异常")))
      << prompter.messages()[0].toStdString();
  EXPECT_EQ(shape(), sample);
  EXPECT_EQ(book().state, 1);
}

}  // namespace
}  // namespace mzws::test
