#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "book_fixture.h"
#include "store/entry_data.h"
#include "store/error.h"
#include "store/password_header.h"

namespace mzws::test {
namespace {

namespace fs = std::filesystem;
using text::cp936;

// What a book file holds, read through every check of opening and of its items.
struct Verified {
  std::vector<std::string> titles, texts;  // UTF-8
  std::vector<bool> marks;
};

Verified readVerified(const fs::path& path, const std::string& password = {}) {
  TempDir work;
  store::WorkFolder folder(work / "w");
  store::Book b(folder);
  store::BookReader::open(b, store::locateBook(path), password);
  Verified v;
  for (int p = 0; p < b.catalog.size(); ++p) {
    const store::EntryData data(b, p);
    data.verify();
    v.titles.push_back(text::cp936ToUtf8(b.catalog.title(p)));
    v.texts.push_back(text::cp936ToUtf8(data.document()));
    v.marks.push_back(b.catalog.entry(p).bookmarked());
  }
  return v;
}

std::uint64_t inodeOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_ino;
}

// How another program puts a different book at the open book's path.
enum class Replacement {
  None,
  RenamedOver,  // a book written elsewhere is renamed over it (a copy, `mws set`, a sync tool)
  NewFile,      // the file is removed and a new one written at its name
  Overwritten,  // written over in place: the held file itself no longer holds what was read
};

enum class Operation { ShowEntries, Save, SaveBookmarks, ChangePassword };

struct ReplacedBookTest : BookFixture, ::testing::Test {
  fs::path path = dir / "book.mws";
  fs::path witness = dir / "witness";  // a second name of the replacing file
  std::string otherBytes;

  void SetUp() override {
    addText("甲", std::string(3000, 'a'));
    addText("乙", "第二篇");
    save("book.mws");
    // Another book of other sizes: the open book's offsets lead nowhere useful in it.
    BookFixture other;
    other.addText("丙", "别的书");
    other.addText("丁", std::string(500, 'z'));
    other.addText("戊", "三");
    otherBytes = readFile(other.save("other.mws"));
  }

  void replace(Replacement how) {
    if (how == Replacement::None) return;
    const fs::path elsewhere = dir / "elsewhere.mws";
    if (how == Replacement::RenamedOver) {
      writeFile(elsewhere, otherBytes);
      fs::rename(elsewhere, path);
    } else {
      if (how == Replacement::NewFile) fs::remove(path);
      writeFile(path, otherBytes);
    }
    fs::create_hard_link(path, witness);
  }
};

TEST_F(ReplacedBookTest, TheOpenBookIsReadAndWrittenFromTheFileItWasReadFrom) {
  struct Case {
    Replacement replacement;
    Operation operation;
    store::OpenMode mode;
    bool refused;  // our message, nothing written
  };
  const Case cases[] = {
      {Replacement::None, Operation::SaveBookmarks, store::OpenMode::Normal, false},
      {Replacement::None, Operation::ChangePassword, store::OpenMode::Normal, false},
      {Replacement::None, Operation::SaveBookmarks, store::OpenMode::ReadOnly, false},
      {Replacement::RenamedOver, Operation::ShowEntries, store::OpenMode::Normal, false},
      {Replacement::NewFile, Operation::ShowEntries, store::OpenMode::Normal, false},
      {Replacement::RenamedOver, Operation::Save, store::OpenMode::Normal, false},
      {Replacement::NewFile, Operation::Save, store::OpenMode::Normal, false},
      {Replacement::RenamedOver, Operation::SaveBookmarks, store::OpenMode::Normal, false},
      {Replacement::NewFile, Operation::SaveBookmarks, store::OpenMode::Normal, false},
      {Replacement::RenamedOver, Operation::ChangePassword, store::OpenMode::Normal, false},
      {Replacement::NewFile, Operation::ChangePassword, store::OpenMode::Normal, false},
      // A reader's book may not be saved: its bookmarks are refused, the file left alone.
      {Replacement::RenamedOver, Operation::SaveBookmarks, store::OpenMode::ReadOnly, true},
      {Replacement::NewFile, Operation::SaveBookmarks, store::OpenMode::Browse, true},
      // What was read is gone: nothing is written from it.
      {Replacement::Overwritten, Operation::Save, store::OpenMode::Normal, true},
      {Replacement::Overwritten, Operation::SaveBookmarks, store::OpenMode::Normal, true},
      {Replacement::Overwritten, Operation::ChangePassword, store::OpenMode::Normal, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "replacement " << static_cast<int>(c.replacement) << ", operation "
                 << static_cast<int>(c.operation) << ", mode " << static_cast<int>(c.mode));
    fs::remove(witness);
    book.openMode = c.mode;
    save("book.mws", store::SaveMode::SaveAs);
    const auto b = reopen(path);
    const std::uint64_t inode = inodeOf(path);
    replace(c.replacement);

    std::string password;
    std::vector<std::string> titles = {"甲", "乙"};
    std::vector<bool> marks = {false, false};
    try {
      switch (c.operation) {
        case Operation::ShowEntries:
          EXPECT_EQ(store::EntryData(*b, 0).document(), std::string(3000, 'a'));
          EXPECT_EQ(store::EntryData(*b, 1).document(), cp936("第二篇"));
          break;
        case Operation::Save:
          b->catalog.setTitle(1, cp936("新乙"));
          b->markChanged();
          titles[1] = "新乙";
          EXPECT_TRUE(store::BookWriter(*b).savefile1(path, store::SaveMode::Save));
          break;
        case Operation::SaveBookmarks:
          b->catalog.entry(1).setBookmarked(true);
          b->bookmarksChanged = true;
          marks[1] = true;
          store::BookWriter(*b).Savefile3();
          EXPECT_FALSE(b->bookmarksChanged);
          break;
        case Operation::ChangePassword:
          password = cp936("新");
          EXPECT_EQ(store::PasswordHeader::write(*b, store::PasswordSlot::Open, password),
                    c.replacement == Replacement::None ? store::FileChange::Patched
                                                       : store::FileChange::Saved);
          break;
      }
      EXPECT_FALSE(c.refused);
    } catch (const Error& e) {
      EXPECT_TRUE(c.refused) << e.what();
      EXPECT_EQ(e.kind(), ErrorKind::Refused);
      EXPECT_EQ(text::cp936ToUtf8(e.systemMessage()),
                "文书文件已被其他程序替换或改动，为免损坏它，这次的修改没有写入！");
      EXPECT_NE(std::string(e.what()).find("no longer the file the book was read from"),
                std::string::npos);
    }

    // The replacing file is never written into.
    if (c.replacement != Replacement::None) {
      EXPECT_EQ(readFile(witness), otherBytes);
    }
    if (c.refused || c.operation == Operation::ShowEntries) {
      EXPECT_EQ(readFile(path), otherBytes);
      continue;
    }
    // Patched in place when the file is still the one read, else written anew from the book.
    EXPECT_EQ(inodeOf(path) == inode, c.replacement == Replacement::None);
    const Verified v = readVerified(path, password);
    EXPECT_EQ(v.titles, titles);
    EXPECT_EQ(v.texts, (std::vector<std::string>{std::string(3000, 'a'), "第二篇"}));
    EXPECT_EQ(v.marks, marks);
  }
}

}  // namespace
}  // namespace mzws::test
