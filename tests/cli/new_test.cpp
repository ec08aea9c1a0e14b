#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <random>
#include <thread>

#include "cli_fixture.h"
#include "store/book.h"
#include "store/book_reader.h"
#include "store/entry_data.h"
#include "store/exe_slots.h"
#include "store/work_folder.h"
#include "text/cp936.h"
#include "text/rtf_plain_text.h"
#include "text/rtf_reader.h"

namespace mzws::test {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

class NewTest : public CliTest {};

TEST_F(NewTest, FolderTreeBecomesCatalogInNameOrderWithKindsAndTitles) {
  SampleTree::make(path("src"));
  writeFile(path("src/notes.xyz"), "skipped");
  const RunResult r = mws({"new", path("book.mws"), path("src")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("notes.xyz"));

  const RunResult list = mws({"list", path("book.mws")});
  ASSERT_EQ(list.code, 0) << list.err;
  const std::vector<std::string> lines = {
      "0 RichText 0 src",   "1   RichText",      "2   RichText",     "3   WebPage",
      "4   RichText 0 sub", "5     PdfDocument", "6     JpegPicture"};
  std::istringstream in(list.out);
  std::string line;
  for (const std::string& expected : lines) {
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line.rfind(expected, 0), 0u) << line;
  }
  EXPECT_FALSE(std::getline(in, line)) << "no entry for the companion folder or skipped file";

  OpenedBook b(path("book.mws"), path("check"));
  const store::Catalog& c = b.book.catalog;
  const std::vector<std::string> titles = {"src", "第一章 开始", "你好 world", "page",
                                           "sub", "doc",         "pic"};
  ASSERT_EQ(c.size(), 7);
  for (int p = 0; p < 7; ++p)
    EXPECT_EQ(text::cp936ToUtf8(c.title(p)), titles[static_cast<std::size_t>(p)]);
  EXPECT_TRUE(c.entry(1).plainTextMarker());
  EXPECT_EQ(text::cp936ToUtf8(store::EntryData(b.book, 1).document()), SampleTree::kText);
  EXPECT_FALSE(c.entry(2).plainTextMarker());
  EXPECT_EQ(store::EntryData(b.book, 2).document(), SampleTree::kRtf);
  EXPECT_EQ(text::cp936ToUtf8(store::EntryData(b.book, 2).textCopy()), "你好 world\r\nsecond");
  EXPECT_EQ(store::EntryData(b.book, 5).kindData().size(), 30u)
      << "PDF entries carry the name field";
  EXPECT_EQ(store::EntryData(b.book, 5).document(), SampleTree::kPdf);
  EXPECT_EQ(c.level(5), 2);
  EXPECT_EQ(c.parentOf(5), 4);
  EXPECT_TRUE(workFolderLeftovers().empty()) << "each run removes its work files";
}

TEST_F(NewTest, TextFilesAreTakenAsUtf8OrCodePage936) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string expectedUtf8;
  };
  const std::vector<Case> cases = {
      {"utf8.txt", "标题\n正文", "标题\n正文"},
      {"bom.txt", "\xEF\xBB\xBF标题", "标题"},
      {"gbk.txt", text::cp936("国标标题\n内容"), "国标标题\n内容"},
      {"ascii.txt", "plain title\nbody", "plain title\nbody"},
  };
  std::vector<std::string> args = {"new", path("t.mws")};
  for (const Case& c : cases) args.push_back(file(c.name, c.bytes));
  ASSERT_EQ(mws(args).code, 0);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const RunResult r = mws({"cat", path("t.mws"), std::to_string(i)});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, cases[i].expectedUtf8) << cases[i].name;
  }
  OpenedBook b(path("t.mws"), path("check"));
  EXPECT_EQ(text::cp936ToUtf8(b.book.catalog.title(2)), "国标标题");
  EXPECT_EQ(b.book.catalog.title(3), "plain title");
}

TEST_F(NewTest, TextOutsideTheCodePageIsKeptAsRichTextAndTitlesShowABox) {
  // Korean, an emoji (a surrogate pair in RTF) and a CJK Extension B character.
  const std::string outside = "한국어 제목? 이하\n😀 and 𠀀 字\n";
  const std::vector<std::string> inputs = {
      file("korean.txt", outside), file("😀.pdf", "pdf"), file("plain.txt", "中文"),
      file("rich.rtf", "{\\rtf1 \\u54620?\\u44397? title\\par}")};
  std::vector<std::string> args = {"new", path("t.mws")};
  args.insert(args.end(), inputs.begin(), inputs.end());
  const RunResult r = mws(args);
  ASSERT_EQ(r.code, 0) << r.err;

  OpenedBook b(path("t.mws"), path("check"));
  const store::Catalog& c = b.book.catalog;
  const std::vector<std::string> titles = {"□□□ □□", "□", "中文", "□□ title"};
  for (int p = 0; p < 4; ++p)
    EXPECT_EQ(text::cp936ToUtf8(c.title(p)), titles[static_cast<std::size_t>(p)]);
  // Told once, in one line naming the titles that changed.
  std::istringstream err(r.err);
  std::vector<std::string> told;
  for (std::string line; std::getline(err, line);)
    if (line.find("□") != std::string::npos) told.push_back(line);
  ASSERT_EQ(told.size(), 1u) << r.err;
  for (int p : {0, 1, 3}) EXPECT_THAT(told[0], HasSubstr(titles[static_cast<std::size_t>(p)]));
  EXPECT_THAT(told[0], Not(HasSubstr("中文")));

  // The text is rich text that gives every character back; its text copy keeps the rest.
  const store::EntryData korean(b.book, 0);
  EXPECT_FALSE(c.entry(0).plainTextMarker());
  text::rtf::PlainTextSink sink(true);
  text::rtf::read(korean.document(), sink);
  EXPECT_EQ(sink.utf8Text(), "한국어 제목? 이하\r\n😀 and 𠀀 字\r\n");
  EXPECT_EQ(korean.textCopy(), text::cp936("??? ??? ??\n? and ? 字\n"));
  EXPECT_TRUE(c.entry(2).plainTextMarker());
  // Found by the title it was given.
  EXPECT_EQ(mws({"cat", path("t.mws"), "한국어 제목"}).code, 0);
}

TEST_F(NewTest, TitlesFollowBatchImport) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* title;
  };
  const std::vector<Case> cases = {
      {"blank.txt", "\n \n\t\n第四行才有字。后面\n", "第四行才有字"},
      {"empty.txt", "", "未命名"},
      {"第三章.doc", "doc", "第三章"},
      {"report.v2.pdf", "pdf", "report"},
      {"slides.PPT", "ppt", "slides"},
      {"page one.html", "<html></html>", "page one"},
      {"plain.rtf", "{\\rtf1 \\par\\par Second line. More\\par}", "Second line"},
  };
  std::vector<std::string> args = {"new", path("t.mws")};
  for (const Case& c : cases) args.push_back(file(c.name, c.bytes));
  const RunResult r = mws(args);
  ASSERT_EQ(r.code, 0) << r.err;
  OpenedBook b(path("t.mws"), path("check"));
  ASSERT_EQ(b.book.catalog.size(), static_cast<int>(cases.size()));
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(text::cp936ToUtf8(b.book.catalog.title(static_cast<int>(i))), cases[i].title)
        << cases[i].name;
  EXPECT_EQ(b.book.catalog.entry(4).kind(),
            static_cast<std::uint8_t>(store::ContentKind::Slideshow));
}

TEST_F(NewTest, FolderEntriesAreTitledByTheFolderName) {
  writeFile(path("v1.2 文集/a.txt"), "a");
  for (const std::string& given :
       {path("v1.2 文集").string() + "/", path("v1.2 文集").string() + "/./"}) {
    ASSERT_EQ(mws({"new", path("f.mws"), given, "--force"}).code, 0) << given;
    OpenedBook b(path("f.mws"), path("check"));
    EXPECT_EQ(text::cp936ToUtf8(b.book.catalog.title(0)), "v1.2 文集") << given;
    EXPECT_EQ(b.book.catalog.entry(0).icon(), 1) << "the automatic folder icon";
  }
}

TEST_F(NewTest, InterruptedBuildLeavesNoCopyOfTheBookBehind) {
  std::mt19937 random(3);
  std::string bytes(200'000, '\0');
  for (int i = 0; i < 300; ++i) {
    for (char& c : bytes) c = static_cast<char>(random());
    writeFile(path("in/f" + std::to_string(1000 + i) + ".pdf"), bytes);
  }
  const int pid =
      startBinary({"new", path("int.mws").string(), path("in").string(), "--jobs", "1"});
  ASSERT_GT(pid, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ::kill(pid, SIGINT);
  const int code = waitBinary(pid);
  // Interrupted or finished first, the run's temporary files are gone either way.
  EXPECT_TRUE(code == 128 + SIGINT || code == 0) << code;
  EXPECT_TRUE(workFolderLeftovers().empty());
  EXPECT_FALSE(fs::exists(path(".int.mws.part")));
}

TEST_F(NewTest, MoreThan5000EntriesAreRefusedAndNothingIsWritten) {
  for (int i = 0; i < 4999; ++i)
    writeFile(path("many/f" + std::to_string(10000 + i) + ".txt"), "t");
  // The folder and its 4999 files make exactly the maximum.
  RunResult r = mws({"new", path("full.mws"), path("many")});
  ASSERT_EQ(r.code, 0) << r.err;
  OpenedBook b(path("full.mws"), path("check"));
  EXPECT_EQ(b.book.catalog.size(), 5000);

  writeFile(path("many/f20000.txt"), "t");
  r = mwsBinary({"new", path("over.mws").string(), path("many").string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_THAT(r.err, HasSubstr("已达到最大目录数，5000\n另新建一文件吧!"));
  EXPECT_FALSE(fs::exists(path("over.mws")));
}

}  // namespace
}  // namespace mzws::test
