#include "store/upgrade_files.h"

#include <gtest/gtest.h>

#include <memory>

#include "book_fixture.h"
#include "store/book_codes.h"
#include "store/book_reader.h"
#include "store/book_settings.h"
#include "store/book_writer.h"
#include "store/entry_data.h"
#include "store/entry_store.h"
#include "store/exe_slots.h"
#include "store/executable_builder.h"
#include "store/file_io.h"
#include "store/passwords.h"
#include "support/temp_dir.h"
#include "text/cp936.h"

namespace mzws::test {
namespace {

namespace fs = std::filesystem;
using store::Book;
using store::OpenMode;
using store::UpgradeFiles;
using store::UpgradeProblem;

// One author's book with its own work folder.
struct Author {
  explicit Author(const fs::path& root) : work(root), book(work) {}
  int add(const std::string& title, const std::string& body, int parent = -1) {
    const int p = book.catalog.insert(parent, -1, text::cp936(title), store::CatalogEntry::fresh());
    store::EntryStore::commit(book, p, store::EntryStore::preparePlainText(text::cp936(body)));
    return p;
  }
  store::WorkFolder work;
  Book book;
};

class UpgradeFilesTest : public ::testing::Test {
 protected:
  Author& author() {
    authors_.push_back(std::make_unique<Author>(dir_ / ("work" + std::to_string(authors_.size()))));
    return *authors_.back();
  }

  // Publishes a book of two entries as pub/book.exe in the mode, with the upgrade password.
  fs::path publish(OpenMode mode, const std::string& password, int extraEntries = 0) {
    Author& a = author();
    const int top = a.add("序", "主书正文");
    a.add("第一节", "第一节正文", top);
    for (int i = 0; i < extraEntries; ++i)
      a.book.catalog.append(text::cp936("空") + std::to_string(i), store::CatalogEntry::fresh());
    store::BookSettings settings(a.book);
    settings.setOpenMode(mode);
    settings.setUpgradePassword(text::cp936(password));
    writeFile(dir_ / "prog", fakeProgram());
    fs::create_directories(dir_ / "pub");
    store::ExecutableBuilder(a.book).saveexefile(dir_ / "prog", dir_ / "pub" / "book.exe");
    return dir_ / "pub" / "book.exe";
  }

  // Writes the next upgrade file for main as the author side does; returns its path.
  fs::path upgrade(const fs::path& main, const std::vector<std::string>& titles,
                   const std::string& password) {
    Author& a = author();
    for (const auto& t : titles) a.add(t, t + "的正文");
    const auto target = UpgradeFiles::chooseMainFile(main);
    EXPECT_TRUE(target);
    EXPECT_TRUE(UpgradeFiles::saveUpgradeFile(a.book, target, text::cp936(password)));
    return target ? target->upgradeFile : fs::path();
  }

  // Writes an upgrade file of number k with any password, past the author side's checks.
  fs::path upgradeAs(const fs::path& main, int k, const std::string& title,
                     const std::string& password) {
    Author& a = author();
    a.add(title, "正文");
    a.book.upgradePasswordText = text::cp936(password);
    const fs::path path = UpgradeFiles::fileName(main.parent_path(), base(main), k);
    EXPECT_TRUE(store::BookWriter(a.book).Savefile(path, store::SaveMode::Upgrade));
    return path;
  }

  std::string base(const fs::path& main) {
    Author& a = author();
    store::BookReader::open(a.book, store::locateBook(main));
    return UpgradeFiles::baseName(a.book.settings);
  }

  std::unique_ptr<Book> open(const fs::path& path, const store::OpenOptions& options = {}) {
    readers_.push_back(
        std::make_unique<store::WorkFolder>(dir_ / ("read" + std::to_string(readers_.size()))));
    auto b = std::make_unique<Book>(*readers_.back());
    store::BookReader::open(*b, store::locateBook(path), {}, options);
    return b;
  }

  static std::vector<std::string> titles(const Book& b) {
    std::vector<std::string> t;
    for (int p = 0; p < b.catalog.size(); ++p) t.push_back(text::cp936ToUtf8(b.catalog.title(p)));
    return t;
  }

  static std::string documentOf(const Book& b, int p) {
    return text::cp936ToUtf8(store::EntryData(b, p).document());
  }

  TempDir dir_;
  std::vector<std::unique_ptr<Author>> authors_;
  std::vector<std::unique_ptr<store::WorkFolder>> readers_;
};

TEST_F(UpgradeFilesTest, UpgradeEntriesFollowTheBooksOwnAndReadFromTheirFiles) {
  const fs::path main = publish(OpenMode::Browse, "升级");
  Author& first = author();
  const int top = first.add("增补一", "一的正文");
  first.add("增补一之一", "之一的正文", top);
  store::EntryStore::setMusic(first.book, top, "MThd-music", 1);
  store::EntryStore::setProperties(first.book, top, text::cp936("作者=某人"));
  const auto target = UpgradeFiles::chooseMainFile(main);
  ASSERT_TRUE(target);
  EXPECT_EQ(target->number, 1);
  ASSERT_TRUE(UpgradeFiles::saveUpgradeFile(first.book, target, text::cp936("升级")));
  const fs::path second = upgrade(main, {"增补二"}, "升级");
  EXPECT_EQ(second.filename().string().substr(8), "-2.wsj");

  auto b = open(main);
  EXPECT_EQ(titles(*b),
            (std::vector<std::string>{"序", "第一节", "增补一", "增补一之一", "增补二"}));
  EXPECT_EQ(b->catalog.level(3), 1);
  EXPECT_EQ(b->catalog.parentOf(3), 2);
  EXPECT_EQ(b->upgradeFilesMerged, 2);
  ASSERT_EQ(b->otherSources.size(), 2u);
  EXPECT_EQ(b->otherSources[0].path, target->upgradeFile);
  EXPECT_EQ(b->catalog.entry(2).contentStore(), 2);
  EXPECT_EQ(b->catalog.entry(4).contentStore(), 3);
  EXPECT_EQ(documentOf(*b, 0), "主书正文");
  EXPECT_EQ(documentOf(*b, 3), "之一的正文");
  EXPECT_EQ(documentOf(*b, 4), "增补二的正文");
  EXPECT_EQ(store::EntryData(*b, 2).music(), "MThd-music");
  EXPECT_EQ(text::cp936ToUtf8(store::EntryData(*b, 2).properties()), "作者=某人");

  // Written out, the merged book carries the upgrade entries' items with it.
  b->isLocked = false;
  ASSERT_TRUE(store::BookWriter(*b).Savefile(dir_ / "merged.mws", store::SaveMode::SaveAs));
  auto again = open(dir_ / "merged.mws");
  EXPECT_EQ(titles(*again), titles(*b));
  EXPECT_EQ(store::EntryData(*again, 2).music(), "MThd-music");
  EXPECT_EQ(text::cp936ToUtf8(store::EntryData(*again, 2).properties()), "作者=某人");
  EXPECT_EQ(documentOf(*again, 4), "增补二的正文");
}

TEST_F(UpgradeFilesTest, NumberingStopsAtAGapAndSkipsOtherPasswords) {
  const fs::path main = publish(OpenMode::ReadOnly, "pw");
  upgradeAs(main, 1, "一", "pw");
  upgradeAs(main, 2, "二", "other");
  upgradeAs(main, 3, "三", "pw");
  upgradeAs(main, 5, "五", "pw");
  // Another book's upgrade file in the same folder is never looked at.
  Author& stranger = author();
  stranger.add("外人", "正文");
  stranger.book.upgradePasswordText = "pw";
  ASSERT_TRUE(store::BookWriter(stranger.book)
                  .Savefile(dir_ / "pub" / "99999999-4.wsj", store::SaveMode::Upgrade));

  auto b = open(main);
  EXPECT_EQ(titles(*b), (std::vector<std::string>{"序", "第一节", "一", "三"}));
  EXPECT_EQ(b->catalog.entry(3).contentStore(), 4);
  EXPECT_EQ(documentOf(*b, 3), "正文");
  EXPECT_EQ(b->upgradeFilesMerged, 2);
}

TEST_F(UpgradeFilesTest, OnlyReadOnlyAndBrowseBooksWithAPasswordTakeUpgrades) {
  struct Case {
    OpenMode mode;
    const char* password;
    bool merge;
    std::size_t entries;
  };
  for (const Case& c :
       {Case{OpenMode::Normal, "pw", true, 2}, Case{OpenMode::Browse, "", true, 2},
        Case{OpenMode::Browse, "pw", false, 2}, Case{OpenMode::Browse, "pw", true, 3}}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) + c.password + (c.merge ? "+" : "-"));
    const fs::path main = publish(c.mode, c.password);
    upgradeAs(main, 1, "一", c.password);
    store::OpenOptions options;
    options.mergeUpgrades = c.merge;
    EXPECT_EQ(titles(*open(main, options)).size(), c.entries);
    fs::remove(UpgradeFiles::fileName(main.parent_path(), base(main), 1));
  }
}

TEST_F(UpgradeFilesTest, AFileThatWouldPassTheEntryLimitStopsTheMerge) {
  const fs::path main = publish(OpenMode::Browse, "pw", 4988);  // positions 0..4989
  upgradeAs(main, 1, "一", "pw");                               // last position 4990
  Author& big = author();
  for (int i = 0; i < 7; ++i) big.add("大" + std::to_string(i), "x");  // 4990 + 7 = 4997: fits
  big.book.upgradePasswordText = "pw";
  ASSERT_TRUE(store::BookWriter(big.book).Savefile(
      UpgradeFiles::fileName(main.parent_path(), base(main), 2), store::SaveMode::Upgrade));
  upgradeAs(main, 3, "三", "pw");  // 4997 + 1 > 4997: stops
  upgradeAs(main, 4, "四", "pw");

  auto b = open(main);
  EXPECT_EQ(b->catalog.size(), 4998);
  EXPECT_EQ(text::cp936ToUtf8(b->catalog.title(4997)), "大6");
  EXPECT_EQ(b->upgradeFilesMerged, 2);
}

TEST_F(UpgradeFilesTest, DamagedUpgradeFilesAreSkippedAndNeverFailTheBook) {
  const fs::path main = publish(OpenMode::Browse, "pw");
  const fs::path first = upgradeAs(main, 1, "一", "pw");
  upgradeAs(main, 2, "二", "pw");
  const std::string whole = readFile(first);
  for (std::size_t cut = 0; cut < whole.size(); cut += 37) {
    SCOPED_TRACE(cut);
    writeFile(first, whole.substr(0, cut));
    EXPECT_EQ(titles(*open(main)), (std::vector<std::string>{"序", "第一节", "二"}));
  }
  // One changed byte fails the checksum.
  std::string flipped = whole;
  flipped[whole.size() / 2] = static_cast<char>(flipped[whole.size() / 2] ^ 0x21);
  writeFile(first, flipped);
  EXPECT_EQ(titles(*open(main)).size(), 3u);
  writeFile(first, whole);
  EXPECT_EQ(titles(*open(main)).size(), 4u);
}

TEST_F(UpgradeFilesTest, TheLastUpgradeWithACaptionGivesTheCaption) {
  const fs::path main = publish(OpenMode::Browse, "pw");
  upgradeAs(main, 1, "一", "pw");
  Author& a = author();
  a.add("二", "正文");
  store::BookSettings(a.book).setCaptionAndNotice(text::cp936("新标题"), text::cp936("新提示"));
  const auto target = UpgradeFiles::chooseMainFile(main);
  ASSERT_TRUE(UpgradeFiles::saveUpgradeFile(a.book, target, "pw"));
  auto b = open(main);
  ASSERT_TRUE(b->upgradeCaption);
  EXPECT_EQ(text::cp936ToUtf8(*b->upgradeCaption), "新标题!end!新提示");
}

TEST_F(UpgradeFilesTest, AnUpgradeFileIsABrowseModeBookWithTheTypedPassword) {
  const fs::path main = publish(OpenMode::Browse, "pw");
  Author& a = author();
  a.add("一", "正文");
  store::BookSettings(a.book).setUpgradePassword("own");
  store::BookSettings(a.book).setWebBackground("GIF89a", 3);
  const auto target = UpgradeFiles::chooseMainFile(main);
  ASSERT_TRUE(UpgradeFiles::saveUpgradeFile(a.book, target, "pw"));
  EXPECT_EQ(a.book.upgradePasswordText, "own");
  EXPECT_EQ(a.book.openMode, OpenMode::Normal);

  const store::InFile in(target->upgradeFile);
  const store::HeaderRecord h(in.readAt(0, 256).data());
  EXPECT_EQ(h.marker(), "!!!mwschina!!!!");
  EXPECT_EQ(store::decodeModeBytes(h).mode, OpenMode::Browse);
  const std::int64_t settingsAt = 256 + h.noticeSize() + h.recordsSize() + h.catalogSize() +
                                  h.contentSectionSize() + h.linkSectionSize();
  const store::SettingsBlock s(in.readAt(settingsAt, 656).data());
  EXPECT_EQ(store::upgradePassword(s), "pw");
  EXPECT_EQ(s.webBackSize(), 0);
  // It is no book to open on its own.
  try {
    open(target->upgradeFile);
    ADD_FAILURE() << "an upgrade file opened as a book";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::BadFormat);
  }
  // The name is chosen with the main file: saving again writes the same file.
  a.add("二", "正文");
  ASSERT_TRUE(UpgradeFiles::saveUpgradeFile(a.book, target, "pw"));
  EXPECT_EQ(titles(*open(main)), (std::vector<std::string>{"序", "第一节", "一", "二"}));
}

TEST_F(UpgradeFilesTest, ChoosingTheMainFileChecksItsBook) {
  const fs::path normal = publish(OpenMode::Normal, "pw");
  fs::rename(normal, dir_ / "normal.exe");
  const fs::path none = publish(OpenMode::Browse, "");
  fs::rename(none, dir_ / "none.exe");
  const fs::path main = publish(OpenMode::Browse, "pw");
  std::string exe = readFile(main);
  const std::int64_t bookAt = store::readBookSlot(store::InFile(main))->offset;
  exe[static_cast<std::size_t>(bookAt) + 240] = 'X';
  writeFile(dir_ / "marker.exe", exe);
  struct Case {
    fs::path file;
    UpgradeProblem problem;
  };
  for (const Case& c : {Case{dir_ / "normal.exe", UpgradeProblem::NormalMode},
                        Case{dir_ / "none.exe", UpgradeProblem::NoPassword},
                        Case{dir_ / "marker.exe", UpgradeProblem::BadFormat}}) {
    SCOPED_TRACE(c.file.string());
    try {
      UpgradeFiles::chooseMainFile(c.file);
      ADD_FAILURE() << "accepted";
    } catch (const store::UpgradeError& e) {
      EXPECT_EQ(e.problem(), c.problem);
      EXPECT_EQ(e.systemMessage(), store::upgradeMessage(c.problem));
    }
  }
  // A program without a book and a plain book file carry no main book: nothing, silently.
  EXPECT_FALSE(UpgradeFiles::chooseMainFile(dir_ / "prog"));
  Author& a = author();
  a.add("一", "正文");
  ASSERT_TRUE(store::BookWriter(a.book).Savefile(dir_ / "plain.mws", store::SaveMode::SaveAs));
  EXPECT_FALSE(UpgradeFiles::chooseMainFile(dir_ / "plain.mws"));

  for (int k = 1; k <= 20; ++k)
    writeFile(UpgradeFiles::fileName(main.parent_path(), base(main), k), "");
  try {
    UpgradeFiles::chooseMainFile(main);
    ADD_FAILURE() << "a 21st upgrade file was offered";
  } catch (const store::UpgradeError& e) {
    EXPECT_EQ(e.problem(), UpgradeProblem::TooMany);
    EXPECT_EQ(e.noticeCode(), 20);
    EXPECT_EQ(text::cp936ToUtf8(e.systemMessage()), "升级文件最多不能超过20个！");
  }
}

TEST_F(UpgradeFilesTest, SavingNeedsTheMainFilesPasswordAndAMainFile) {
  const fs::path main = publish(OpenMode::Browse, "pw");
  Author& a = author();
  a.add("一", "正文");
  const auto target = UpgradeFiles::chooseMainFile(main);
  struct Case {
    std::optional<store::UpgradeTarget> target;
    const char* typed;
    UpgradeProblem problem;
  };
  for (const Case& c : {Case{target, "PW", UpgradeProblem::PasswordDiffers},
                        Case{std::nullopt, "pw", UpgradeProblem::PasswordDiffers},
                        Case{std::nullopt, "", UpgradeProblem::NoMainFile}}) {
    try {
      UpgradeFiles::saveUpgradeFile(a.book, c.target, c.typed);
      ADD_FAILURE() << "saved with " << c.typed;
    } catch (const store::UpgradeError& e) {
      EXPECT_EQ(e.problem(), c.problem) << c.typed;
    }
  }
  EXPECT_FALSE(fs::exists(target->upgradeFile));
  a.book.catalog.clear();
  EXPECT_FALSE(UpgradeFiles::saveUpgradeFile(a.book, target, "pw"));
  EXPECT_FALSE(fs::exists(target->upgradeFile));
}

}  // namespace
}  // namespace mzws::test
