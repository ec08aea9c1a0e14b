#include "app/book_saver.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QProcess>
#include <QTextCursor>
#include <QTreeView>
#include <functional>
#include <optional>

#include "app/book_opener.h"
#include "app/floating_window.h"
#include "app/main_window.h"
#include "app_fixture.h"
#include "content/content_area.h"
#include "content/content_engine.h"
#include "content/rich_text_content.h"
#include "platform/rich_text_edit.h"
#include "publish/executable_command.h"
#include "store/book_codes.h"
#include "store/book_reader.h"
#include "store/constants.h"
#include "store/entry_data.h"
#include "store/entry_store.h"
#include "store/exe_slots.h"
#include "store/file_io.h"
#include "store/header_record.h"
#include "store/settings_block.h"
#include "text/cp936.h"

namespace mzws::test {
namespace {

namespace fs = std::filesystem;
using app::BookSaver;
using Answer = platform::Prompter::Answer;
using Kind = platform::ScriptedPrompter::Asked::Kind;

const QString kTyped = QStringLiteral("新写的一句");

// What a book file holds, read back through a book of its own.
struct Contents {
  std::vector<std::string> titles;  // UTF-8
  std::vector<std::string> texts;   // UTF-8: the text copy, else the document
  std::vector<bool> bookmarks;
};

QString qs(const fs::path& path) { return QString::fromStdString(path.string()); }

struct SaverTest : AppFixture, ::testing::Test {
  content::ContentArea area;
  content::ContentEngine engine{*session, area};
  content::RichTextContent rich{*session, area, engine};
  app::BookOpener opener{*session};
  BookSaver saver{*session, rich, area, engine, opener};
  QStringList captions;
  int stateSignals = 0;
  int checks = 0;

  void SetUp() override {
    area.resize(640, 480);
    area.show();
    opener.setBeforeOpening([this] { return saver.settleBeforeOpening(); });
    QObject::connect(&saver, &BookSaver::captionChanged,
                     [this](const QString& c) { captions << c; });
    QObject::connect(session.get(), &session::Session::bookStateChanged,
                     [this] { ++stateSignals; });
  }

  store::Book& book() { return session->book(); }
  platform::RichTextEdit& editor() { return area.textPane(); }

  // Opens a copy of the three chapters and waits until the first is in the editor.
  fs::path openChapters(const std::string& name = "book.mws") {
    const fs::path path = threeChapters(name);
    EXPECT_EQ(opener.openFile(path, false), app::BookOpener::Result::Opened);
    EXPECT_TRUE(waitUntil([&] { return editor().toPlainText().contains(QStringLiteral("天地")); }));
    prompter.clear();
    return path;
  }

  // Types at the end of the current entry, as the user would.
  void type(const QString& text = kTyped) {
    QTextCursor cursor = editor().textCursor();
    cursor.movePosition(QTextCursor::End);
    editor().setTextCursor(cursor);
    editor().insertPlainText(text);
  }

  Contents read(const fs::path& path) {
    store::WorkFolder work(dir / ("check" + std::to_string(++checks)));
    store::Book b(work);
    store::BookReader::open(b, store::locateBook(path));
    Contents c;
    for (int p = 0; p < b.catalog.size(); ++p) {
      const store::EntryData data(b, p);
      const std::string text = data.hasTextCopy() ? data.textCopy() : data.document();
      c.titles.push_back(text::cp936ToUtf8(b.catalog.title(p)));
      c.texts.push_back(text::cp936ToUtf8(text));
      c.bookmarks.push_back(b.catalog.entry(p).bookmarked());
    }
    return c;
  }

  QStringList questions() const {
    QStringList out;
    for (const auto& a : prompter.asked())
      if (a.kind == Kind::Question) out << a.text;
    return out;
  }
  QList<platform::ScriptedPrompter::Asked> dialogs() const {
    QList<platform::ScriptedPrompter::Asked> out;
    for (const auto& a : prompter.asked())
      if (a.kind == Kind::SaveFile) out << a;
    return out;
  }
};

bool contains(const std::string& utf8, const QString& text) {
  return QString::fromStdString(utf8).contains(text);
}

// ---- the questions before a book is left ----

enum class Leave { New, Open, Close };

struct LeaveCase {
  const char* name;
  Leave leave;
  std::optional<Answer> entryAnswer;  // the edit question, when edits are pending
  bool changedBefore;                 // a stored change exists before the edit
  std::optional<Answer> fileAnswer;   // the book question, when it comes
  bool left;                          // the book was let go (reset, replaced, closed)
  bool editInFile;                    // the typed text reached the book file
  bool renameInFile;                  // the earlier change reached the book file
};

QString bookQuestion(Leave leave, const fs::path& path) {
  switch (leave) {
    case Leave::New:
      return QStringLiteral("文件“") + qs(path) + QStringLiteral("”已修改，是否保存?");
    case Leave::Open:
      return QStringLiteral("文件已修改，是否保存?");
    case Leave::Close:
      return QStringLiteral("文件\"") + qs(path) + QStringLiteral("\"已修改，是否保存?");
  }
  return {};
}

TEST_F(SaverTest, EveryQuestionBeforeLeavingTheBookWithEachAnswer) {
  const LeaveCase cases[] = {
      {"new yes yes", Leave::New, Answer::Yes, false, Answer::Yes, true, true, false},
      {"new yes no", Leave::New, Answer::Yes, false, Answer::No, true, false, false},
      {"new yes cancel", Leave::New, Answer::Yes, false, Answer::Cancel, false, false, false},
      {"new no unchanged", Leave::New, Answer::No, false, std::nullopt, true, false, false},
      {"new no yes", Leave::New, Answer::No, true, Answer::Yes, true, false, true},
      {"new no cancel", Leave::New, Answer::No, true, Answer::Cancel, false, false, false},
      {"new changed only", Leave::New, std::nullopt, true, Answer::Yes, true, false, true},
      {"open yes yes", Leave::Open, Answer::Yes, false, Answer::Yes, true, true, false},
      {"open yes no", Leave::Open, Answer::Yes, false, Answer::No, true, false, false},
      {"open yes cancel", Leave::Open, Answer::Yes, false, Answer::Cancel, false, false, false},
      {"open no unchanged", Leave::Open, Answer::No, false, std::nullopt, true, false, false},
      {"open no cancel", Leave::Open, Answer::No, true, Answer::Cancel, false, false, false},
      {"close yes yes", Leave::Close, Answer::Yes, false, Answer::Yes, true, true, false},
      {"close yes no", Leave::Close, Answer::Yes, false, Answer::No, true, false, false},
      {"close yes cancel", Leave::Close, Answer::Yes, false, Answer::Cancel, false, false, false},
      {"close no unchanged", Leave::Close, Answer::No, false, std::nullopt, true, false, false},
      {"close no yes", Leave::Close, Answer::No, true, Answer::Yes, true, false, true},
      {"close no cancel", Leave::Close, Answer::No, true, Answer::Cancel, false, false, false},
  };
  const fs::path other = threeChapters("other.mws");
  for (const LeaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = openChapters(std::string("leave-") + c.name + ".mws");
    const std::string before = readFile(path);
    if (c.changedBefore) {
      book().catalog.setTitle(1, text::cp936("改过的标题"));
      book().markChanged();
    }
    if (c.entryAnswer) {
      type();
      ASSERT_TRUE(rich.hasUnsavedEdits());
      prompter.answer(*c.entryAnswer);
    }
    if (c.fileAnswer) prompter.answer(*c.fileAnswer);
    if (c.leave == Leave::Open && c.left) prompter.answerFile(qs(other));

    bool closed = false;
    switch (c.leave) {
      case Leave::New:
        saver.newCommand();
        break;
      case Leave::Open:
        opener.openCommand();
        break;
      case Leave::Close:
        closed = saver.settleBeforeClosing();
        break;
    }

    QStringList expected;
    if (c.entryAnswer) expected << QStringLiteral("目录:\"第一章\"的内容已修改，是否保存?");
    if (c.fileAnswer) expected << bookQuestion(c.leave, path);
    EXPECT_EQ(questions(), expected);
    for (const auto& a : prompter.asked()) {
      if (a.kind == Kind::Question) {
        EXPECT_EQ(a.caption, QStringLiteral("提示"));
      }
    }
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join('|').toStdString();
    EXPECT_TRUE(dialogs().isEmpty());

    const bool left = c.leave == Leave::New    ? book().catalog.empty()
                      : c.leave == Leave::Open ? book().bookPath == other
                                               : closed;
    EXPECT_EQ(left, c.left);
    const Contents saved = read(path);
    EXPECT_EQ(contains(saved.texts[0], kTyped), c.editInFile);
    EXPECT_EQ(saved.titles[1] == "改过的标题", c.renameInFile);
    if (!c.editInFile && !c.renameInFile) {
      EXPECT_EQ(readFile(path), before);
    }
    if (!c.left && c.entryAnswer) {
      // Cancel loses nothing: the typed text is still there, stored or still waiting.
      EXPECT_TRUE(editor().toPlainText().endsWith(kTyped));
      EXPECT_EQ(rich.hasUnsavedEdits(), c.entryAnswer == Answer::No);
      EXPECT_NE(book().state, 1);
    }
    if (c.leave == Leave::New && c.left) {
      EXPECT_EQ(captions.last(), QStringLiteral("墨舟文书-无标题"));
      EXPECT_TRUE(book().bookPath.empty());
      EXPECT_EQ(book().state, 0);
      EXPECT_TRUE(editor().toPlainText().isEmpty());
    }
    prompter.clear();
  }
}

TEST_F(SaverTest, EditsAreStoredWithoutAskingWhenTheSettingSaysSo) {
  const fs::path path = openChapters();
  session->options().saveEditsWithoutAsking = true;
  type();
  prompter.answer(Answer::Yes);
  EXPECT_TRUE(saver.settleBeforeClosing());
  EXPECT_EQ(questions(), QStringList{bookQuestion(Leave::Close, path)});
  EXPECT_TRUE(contains(read(path).texts[0], kTyped));
}

TEST_F(SaverTest, NewBookAsksForAFileAndStaysWhenNoneIsGiven) {
  saver.resetToNewBook();
  const int p = book().catalog.append(text::cp936("序"), store::CatalogEntry::fresh());
  store::EntryStore::commit(book(), p, store::EntryStore::preparePlainText(text::cp936("开篇")));
  book().markChanged();
  const QString question = QStringLiteral("文件\"无标题\"已修改，是否保存?");

  prompter.answer(Answer::Yes);  // and no file chosen
  EXPECT_FALSE(saver.settleBeforeClosing());
  EXPECT_EQ(questions(), QStringList{question});
  ASSERT_EQ(dialogs().size(), 1);
  EXPECT_EQ(dialogs()[0].caption, QStringLiteral("保存文件"));
  EXPECT_EQ(dialogs()[0].text, QStringLiteral("墨舟格式文件(*.mws)|*.mws"));
  EXPECT_EQ(book().state, 0);

  prompter.clear();
  const fs::path target = dir / "新书.mws";
  prompter.answer(Answer::Yes);
  prompter.answerFile(qs(target));
  EXPECT_TRUE(saver.settleBeforeClosing());
  EXPECT_EQ(read(target).texts, std::vector<std::string>{"开篇"});
  EXPECT_EQ(book().bookPath, target);
  EXPECT_EQ(book().state, 1);
  EXPECT_EQ(captions.last(), QStringLiteral("墨舟文书-") + qs(target));
}

TEST_F(SaverTest, ARecentBookIsAskedForByName) {
  const fs::path path = openChapters();
  type();
  prompter.answer(Answer::Yes);
  prompter.answer(Answer::No);
  EXPECT_TRUE(saver.settleBeforeOpeningRecent());
  EXPECT_EQ(questions().last(),
            QStringLiteral("文件“") + qs(path) + QStringLiteral("”已修改，是否保存?"));
  EXPECT_EQ(readFile(path), readFile(dir / "book.mws"));
}

// ---- saving ----

TEST_F(SaverTest, SavingOverTheOpenedFileWorksAgainAndAgain) {
  const fs::path path = openChapters();
  const int signalsBefore = stateSignals;
  type();
  ASSERT_TRUE(saver.saveCommand());
  EXPECT_TRUE(prompter.asked().isEmpty());
  EXPECT_EQ(book().state, 1);
  EXPECT_GT(stateSignals, signalsBefore);
  EXPECT_EQ(captions.last(), QStringLiteral("墨舟文书-") + qs(path));
  Contents saved = read(path);
  EXPECT_EQ(saved.titles, (std::vector<std::string>{"第一章", "第二章", "第三章"}));
  EXPECT_TRUE(contains(saved.texts[0], kTyped));
  EXPECT_EQ(saved.texts[1], "宇宙洪荒");
  EXPECT_EQ(saved.texts[2], "日月盈昃");

  // Again, with the book now reading from the work folder and the new file.
  emit session->showEntryRequested(2);
  ASSERT_TRUE(waitUntil([&] { return editor().toPlainText().contains(QStringLiteral("日月")); }));
  type(QStringLiteral("再写"));
  ASSERT_TRUE(saver.saveCommand());
  saved = read(path);
  EXPECT_TRUE(contains(saved.texts[0], kTyped));
  EXPECT_EQ(saved.texts[1], "宇宙洪荒");
  EXPECT_TRUE(contains(saved.texts[2], QStringLiteral("再写")));
  EXPECT_TRUE(prompter.asked().isEmpty());

  QProcess verify;
  verify.start(qs(mwsProgram()), {QStringLiteral("verify"), qs(path)});
  ASSERT_TRUE(verify.waitForFinished(30000));
  EXPECT_EQ(verify.exitCode(), 0) << verify.readAllStandardError().toStdString();
}

TEST_F(SaverTest, AnUnchangedBookNeedsNoWriting) {
  const fs::path path = openChapters();
  const auto written = fs::last_write_time(path);
  EXPECT_TRUE(saver.saveCommand());
  EXPECT_EQ(fs::last_write_time(path), written);
  EXPECT_FALSE(fs::exists(BookSaver::backupPath(path)));
}

TEST_F(SaverTest, NothingToSaveInAnEmptyBook) {
  EXPECT_FALSE(saver.saveCommand());
  EXPECT_FALSE(saver.saveAsCommand());
  EXPECT_EQ(prompter.messages(),
            (QStringList{QStringLiteral("没数据可保存!"), QStringLiteral("没数据可保存!")}));
  EXPECT_TRUE(dialogs().isEmpty());
  saver.newCommand();
  EXPECT_TRUE(questions().isEmpty());
}

TEST_F(SaverTest, SaveAsWritesTheChosenFileAndTheBookFollowsIt) {
  const fs::path path = openChapters();
  const std::string before = readFile(path);
  type();
  const fs::path target = dir / "copy.mws";
  prompter.answerFile(qs(target));
  ASSERT_TRUE(saver.saveAsCommand());
  ASSERT_EQ(dialogs().size(), 1);
  EXPECT_EQ(dialogs()[0].caption, QStringLiteral("文件另存为"));
  EXPECT_EQ(dialogs()[0].text, QStringLiteral("墨舟格式文件(*.mws)|*.mws"));
  EXPECT_TRUE(contains(read(target).texts[0], kTyped));
  EXPECT_EQ(readFile(path), before);
  EXPECT_EQ(book().bookPath, target);
  EXPECT_EQ(captions.last(), QStringLiteral("墨舟文书-") + qs(target));
}

// A save that fails leaves the file as it was and says where it stopped.
TEST_F(SaverTest, AFailedSaveLeavesThePreviousFileWhole) {
  struct Case {
    const char* name;
    bool saveAs;
    std::function<void(SaverTest&)> breakIt;
  };
  const Case cases[] = {
      {"content store cut short", false,
       [](SaverTest& t) {
         fs::resize_file(t.session->work().storePath(store::Store::Content), 0);
       }},
      {"target folder gone", true,
       [](SaverTest& t) {
         fs::create_directories(t.dir / "gone");
         t.prompter.answerFile(qs(t.dir / "gone" / "x.mws"));
         fs::remove_all(t.dir / "gone");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = openChapters(std::string("fail-") + c.name + ".mws");
    const std::string before = readFile(path);
    type();
    rich.storePendingEdits();
    c.breakIt(*this);
    EXPECT_FALSE(c.saveAs ? saver.saveAsCommand() : saver.saveCommand());
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages()[0].startsWith(QStringLiteral("异常")))
        << prompter.messages()[0].toStdString();
    EXPECT_EQ(readFile(path), before);
    for (const std::string& name : fileNames(dir.path()))
      EXPECT_FALSE(name.ends_with(".part")) << name;  // no temporary file left beside the book
    EXPECT_EQ(book().bookPath, path);
    EXPECT_EQ(book().state, 2);
  }
}

TEST_F(SaverTest, BackupsFollowTheSetting) {
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "backups on" : "backups off");
    const fs::path path = openChapters(on ? "on.mws" : "off.mws");
    const std::string before = readFile(path);
    session->options().backupOnSave = on;
    const fs::path backup = BookSaver::backupPath(path);
    type();
    ASSERT_TRUE(saver.saveCommand());
    EXPECT_EQ(fs::exists(backup), on);
    if (!on) continue;
    EXPECT_EQ(readFile(backup), before);
    // The next save replaces the backup, even one made read-only, and a link planted at its
    // name; the backup takes the book's mode.
    fs::permissions(backup, fs::perms::owner_read);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    const std::string second = readFile(path);
    type(QStringLiteral("又一句"));
    ASSERT_TRUE(saver.saveCommand());
    EXPECT_EQ(readFile(backup), second);
    EXPECT_EQ(fs::status(backup).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    writeFile(dir / "victim", "v");
    fs::remove(backup);
    fs::create_symlink(dir / "victim", backup);
    type(QStringLiteral("第三句"));
    ASSERT_TRUE(saver.saveCommand());
    EXPECT_FALSE(fs::is_symlink(backup));
    EXPECT_EQ(readFile(dir / "victim"), "v");
  }
}

TEST_F(SaverTest, BackupSitsBesideTheBookWithoutItsExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"/书/甲.mws", "/书/甲#.bak"},
      {"/书/甲.MWS", "/书/甲#.bak"},
      {"/书/无扩展名", "/书/无扩展名#.bak"},
      {"/a.b/mws", "/a.b/mws#.bak"},
  };
  for (const auto& [book, backup] : cases)
    EXPECT_EQ(BookSaver::backupPath(book).string(), backup) << book;
}

TEST_F(SaverTest, AReadOnlyTargetIsRefusedAndSaveAsFollows) {
  const fs::path path = openChapters();
  const std::string before = readFile(path);
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  session->options().backupOnSave = false;
  type();
  const fs::path target = dir / "elsewhere.mws";
  prompter.answerFile(qs(target));
  ASSERT_TRUE(saver.saveCommand());
  EXPECT_EQ(prompter.messages(),
            QStringList{QStringLiteral("该文件的属性是只读或不可写！请另存一文件!")});
  ASSERT_EQ(dialogs().size(), 1);
  EXPECT_EQ(dialogs()[0].caption, QStringLiteral("文件另存为"));
  EXPECT_EQ(readFile(path), before);
  EXPECT_TRUE(contains(read(target).texts[0], kTyped));
  EXPECT_EQ(book().bookPath, target);
  EXPECT_EQ(book().state, 1);
}

TEST_F(SaverTest, AfterADataErrorTheBookIsNotSavedOverItsFile) {
  const fs::path path = threeChapters("damaged.mws");
  {
    // A link section that runs past the end: the catalog is read, the rest is not.
    store::HeaderRecord h;
    {
      store::InFile in(path);
      h = store::HeaderRecord(in.readAt(0, store::kHeaderSize).data());
    }
    h.setI32(store::HeaderRecord::kLinkSize, 1 << 28);
    h.updateCheckByte();
    store::OutFile out(path, store::OutFile::Mode::Update);
    out.writeAt(0, h.view());
    out.close();
    store::writeChecksum(path);
  }
  opener.openFile(path, false);
  ASSERT_TRUE(book().dataError);
  ASSERT_FALSE(book().catalog.empty());
  const std::string before = readFile(path);
  book().markChanged();
  prompter.clear();

  const QString refusal = QStringLiteral("数据出错不能进保存，请另存为!");
  EXPECT_FALSE(saver.saveCommand());
  prompter.answerFile(qs(path));
  EXPECT_FALSE(saver.saveAsCommand());
  EXPECT_EQ(prompter.messages(), (QStringList{refusal, refusal}));
  EXPECT_EQ(readFile(path), before);

  // Closing with Yes does not lose the book either: the window stays.
  prompter.clear();
  prompter.answer(Answer::Yes);
  EXPECT_FALSE(saver.settleBeforeClosing());
  EXPECT_EQ(prompter.messages(), QStringList{refusal});

  const fs::path rescued = dir / "rescued.mws";
  prompter.answerFile(qs(rescued));
  EXPECT_TRUE(saver.saveAsCommand());
  EXPECT_EQ(read(rescued).titles.size(), 3u);
  EXPECT_FALSE(book().dataError);
}

// ---- bookmarks only ----

TEST_F(SaverTest, OnlyBookmarksChangedRewritesTheRecordsOnClosing) {
  BookSpec spec;
  spec.entries = {{"甲", "一"}, {"乙", "二"}};
  spec.noticeRtf = "{\\rtf1 请输入密码}";
  const fs::path path = writeBook("marks.mws", spec);
  ASSERT_EQ(opener.openFile(path, false), app::BookOpener::Result::Opened);
  const auto size = fs::file_size(path);
  book().catalog.entry(1).setBookmarked(true);
  book().bookmarksChanged = true;
  EXPECT_TRUE(saver.settleBeforeClosing());
  EXPECT_TRUE(prompter.asked().isEmpty());
  EXPECT_FALSE(book().bookmarksChanged);
  EXPECT_EQ(fs::file_size(path), size);
  const Contents saved = read(path);
  EXPECT_EQ(saved.bookmarks, (std::vector<bool>{false, true}));
  EXPECT_EQ(saved.texts, (std::vector<std::string>{"一", "二"}));
  const store::CheckedBook checked = store::BookReader::openmwsfile(store::locateBook(path));
  EXPECT_EQ(checked.notice, text::cp936(spec.noticeRtf));
}

TEST_F(SaverTest, OnlyBookmarksChangedSavesSilentlyBeforeOpening) {
  const fs::path path = openChapters();
  const fs::path other = threeChapters("other.mws");
  book().catalog.entry(2).setBookmarked(true);
  book().bookmarksChanged = true;
  prompter.answerFile(qs(other));
  opener.openCommand();
  EXPECT_TRUE(questions().isEmpty());
  EXPECT_EQ(book().bookPath, other);
  EXPECT_EQ(read(path).bookmarks, (std::vector<bool>{false, false, true}));
}

TEST_F(SaverTest, AnExecutableBooksBookmarksGoToItsKeeper) {
  BookSpec spec;
  spec.entries = {{"甲", "一"}};
  const fs::path exe = executableBook("carried", spec, store::kBookSlot);
  store::BookReader::open(book(), store::locateBook(exe));
  book().state = 3;
  int kept = 0;
  saver.setBookmarkKeeper([&] { ++kept; });
  EXPECT_TRUE(saver.settleBeforeClosing());
  EXPECT_TRUE(saver.settleBeforeOpening());
  EXPECT_EQ(kept, 2);
  EXPECT_TRUE(prompter.asked().isEmpty());
}

TEST_F(SaverTest, TheSystemEndingTheRunAsksNothingAndKeepsOnlyBookmarks) {
  struct Case {
    const char* name;
    bool typed;     // edits in the editor, not stored
    bool changed;   // a stored change the save question would have covered
    bool fileGone;  // the rewrite fails
    bool markKept;
  };
  const Case cases[] = {
      {"bookmarks only", false, false, false, true},
      {"typed edits besides", true, false, false, true},
      {"a stored change besides", false, true, false, false},
      {"the book file gone", false, false, true, false},
  };
  for (const Case& c : cases) {
    const fs::path path = openChapters(std::string(c.name) + ".mws");
    if (c.typed) type();
    if (c.changed) book().markChanged();
    book().catalog.entry(1).setBookmarked(true);
    book().bookmarksChanged = true;
    if (c.fileGone) fs::rename(path, dir / "moved.mws");
    saver.settleWithoutAsking();
    EXPECT_TRUE(prompter.asked().isEmpty()) << c.name;
    const Contents kept = read(c.fileGone ? dir / "moved.mws" : path);
    EXPECT_EQ(kept.bookmarks, (std::vector<bool>{false, c.markKept, false})) << c.name;
    EXPECT_FALSE(contains(kept.texts[0], kTyped)) << c.name;
  }
}

// ---- the window ----

struct SaverWindowTest : AppFixture, ::testing::Test {};

// The header and settings block of a saved book (or of the book an executable carries).
std::pair<store::HeaderRecord, store::SettingsBlock> recordsOf(const fs::path& path) {
  store::InFile in(path);
  const store::BookSource source = store::locateBook(path);
  store::HeaderRecord h(in.readAt(source.base, store::kHeaderSize).data());
  store::WorkFolder work(path.parent_path() / (path.filename().string() + "-work"));
  store::Book book(work);
  store::BookReader::open(book, source);
  return {h, book.settings};
}

// What the window shows goes into the book saved from it by every command that writes it,
// and the book opens again looking so.
TEST_F(SaverWindowTest, ABookOpensAgainAsTheWindowShowedItWhenSaved) {
  app::FloatingWindow floating;
  app::MainWindow window(*session, floating);
  window.findChild<publish::ExecutableCommand*>()->setProgramPath(mwsProgram());
  auto* tree = window.findChild<QTreeView*>(QStringLiteral("catalogTree"));
  platform::RichTextEdit& editor = window.findChild<content::ContentArea*>()->textPane();
  using store::SettingsBlock;

  // A book with a look of its own, written with another window's place.
  BookSpec spec;
  spec.entries = {{"春", "春眠不觉晓"}};
  spec.editorColour = 0x00D0E0F0;
  spec.catalogColour = 0x00C0FFC0;
  spec.window = {10, 10, 400, 300};
  spec.colours = {0x00EDEEE8, 0x00E6E9E8, 0x00FF6496, 0x00000080, 0x0000FF00, 0x00FABCC2};
  spec.catalogFont = "文泉驿微米黑";
  spec.catalogFontSize = 14;
  spec.catalogFontColour = 0x000000FF;
  const fs::path book = writeBook("look.mws", spec);
  const fs::path copy = dir / "copy.mws", exe = dir / "copy.exe";
  struct Case {
    const char* command;
    fs::path written;
    QRect place;  // the window when the command runs
    bool asks;    // the command asks for a file
  };
  const Case cases[] = {
      {"另存为(&A)", copy, QRect(30, 40, 700, 500), true},
      {"保存(&S)", copy, QRect(50, 60, 650, 450), false},
      {"生成可执行文件(&M)", exe, QRect(70, 80, 600, 400), true},
  };
  window.opener().openFile(book, false);
  // The software settings leave out the search and index tabs.
  session->options().hiddenTabs = {false, true, false, true};
  for (const Case& c : cases) {
    window.setGeometry(c.place);
    session->book().markChanged();
    if (c.asks) prompter.answerFile(qs(c.written));
    menuCommand(window, QString::fromUtf8(c.command))->trigger();
    const auto [h, s] = recordsOf(c.written);
    EXPECT_EQ(
        (std::array<std::int32_t, 4>{
            s.i32(SettingsBlock::kWindow), s.i32(SettingsBlock::kWindow + 4),
            s.i32(SettingsBlock::kWindow + 8), s.i32(SettingsBlock::kWindow + 12)}),
        (std::array<std::int32_t, 4>{c.place.x(), c.place.y(), c.place.width(), c.place.height()}))
        << c.command;
    for (std::size_t i = 0; i < spec.colours.size(); ++i)
      EXPECT_EQ(s.i32(SettingsBlock::kColours + 4 * i), spec.colours[i]) << c.command << i;
    EXPECT_EQ(s.str(SettingsBlock::kTreeFont, 22), text::cp936("文泉驿微米黑")) << c.command;
    EXPECT_EQ(s.i32(SettingsBlock::kTreeFontSize), 14) << c.command;
    EXPECT_EQ(s.i32(SettingsBlock::kTreeFontColour), 0x000000FF) << c.command;
    for (std::size_t i = 0; i < 4; ++i)
      EXPECT_EQ(s.u8(SettingsBlock::kDisplayOptions + i), i % 2) << c.command << i;
    EXPECT_EQ(h.i32(store::HeaderRecord::kEditorColour), 0x00D0E0F0) << c.command;
    EXPECT_EQ(h.i32(store::HeaderRecord::kTreeColour), 0x00C0FFC0) << c.command;
  }

  // Another book gives the window the desktop's look; the saved one brings it all back.
  window.opener().openFile(threeChapters(), false);
  window.setGeometry(5, 5, 300, 200);
  ASSERT_NE(tree->font().family(), QStringLiteral("文泉驿微米黑"));
  window.opener().openFile(copy, false);
  EXPECT_EQ(window.geometry(), QRect(50, 60, 650, 450));
  EXPECT_EQ(window.palette().color(QPalette::Window), QColor(232, 238, 237));
  EXPECT_EQ(tree->font().family(), QStringLiteral("文泉驿微米黑"));
  EXPECT_EQ(tree->font().pointSize(), 14);
  EXPECT_EQ(tree->palette().color(QPalette::Text), QColor(255, 0, 0));
  EXPECT_EQ(tree->palette().color(QPalette::Base), QColor(0xC0, 0xFF, 0xC0));
  EXPECT_EQ(editor.palette().color(QPalette::Base), QColor(0xF0, 0xE0, 0xD0));
  window.endOfRun();
}

// A new book is saved with the colours its window shows, not with a new book's white.
TEST_F(SaverWindowTest, ANewBookIsSavedWithTheColoursItsWindowShows) {
  const QPalette before = QApplication::palette();
  QPalette dark = before;
  dark.setColor(QPalette::Base, QColor(0x20, 0x30, 0x40));
  QApplication::setPalette(dark);
  {
    app::FloatingWindow floating;
    app::MainWindow window(*session, floating);
    menuCommand(window, QStringLiteral("新建(&N)"))->trigger();
    platform::RichTextEdit& editor = window.findChild<content::ContentArea*>()->textPane();
    editor.insertPlainText(QStringLiteral("新的一页"));
    menuCommand(window, QStringLiteral("新目录"))->trigger();
    ASSERT_EQ(session->book().catalog.size(), 1);
    const fs::path saved = dir / "new.mws";
    prompter.answerFile(qs(saved));
    menuCommand(window, QStringLiteral("保存(&S)"))->trigger();
    const store::HeaderRecord h = recordsOf(saved).first;
    EXPECT_EQ(h.i32(store::HeaderRecord::kEditorColour), 0x00403020);
    EXPECT_EQ(h.i32(store::HeaderRecord::kTreeColour), 0x00403020);
    window.endOfRun();
  }
  QApplication::setPalette(before);
}

TEST_F(SaverWindowTest, TheWindowAsksOnCloseAndCancelKeepsItRunning) {
  app::FloatingWindow floating;
  app::MainWindow window(*session, floating);
  int ended = 0;
  QObject::connect(&floating, &app::FloatingWindow::closed, [&] { ++ended; });
  const fs::path path = threeChapters();
  ASSERT_TRUE(window.startUp({qs(path)}));
  platform::RichTextEdit& editor = window.findChild<content::ContentArea*>()->textPane();
  ASSERT_TRUE(waitUntil([&] { return editor.toPlainText().contains(QStringLiteral("天地")); }));
  store::Book& book = session->book();
  book.catalog.setTitle(0, text::cp936("新题"));
  book.markChanged();

  QStringList items;
  for (QAction* a : window.menuBar()->actions().first()->menu()->actions())
    if (!a->isSeparator()) items << a->text();
  EXPECT_EQ(items.mid(0, 4),
            (QStringList{QStringLiteral("新建(&N)"), QStringLiteral("打开(&O)"),
                         QStringLiteral("保存(&S)"), QStringLiteral("另存为(&A)")}));

  // Logging off asks the same, and Cancel keeps the session going.
  prompter.answer(Answer::Cancel);
  EXPECT_FALSE(window.settleForLogoff());
  prompter.answer(Answer::Cancel);
  EXPECT_FALSE(window.close());
  EXPECT_EQ(ended, 0);
  ASSERT_EQ(prompter.asked().size(), 2);
  EXPECT_EQ(prompter.asked()[0].text, prompter.asked()[1].text);
  EXPECT_EQ(book.state, 2);
  EXPECT_EQ(book.catalog.title(0), text::cp936("新题"));

  prompter.answer(Answer::Yes);
  EXPECT_TRUE(window.close());
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("墨舟文书-") + qs(path));
  store::WorkFolder work(dir / "check");
  store::Book saved(work);
  store::BookReader::open(saved, store::locateBook(path));
  EXPECT_EQ(saved.catalog.title(0), text::cp936("新题"));
  window.endOfRun();
}

// The save dialogs add the extension to a name without one, and ask about the name so made
// when it exists; a name with an extension the dialog has asked about already.
TEST_F(SaverWindowTest, SaveDialogsAddTheExtensionAndAskBeforeReplacingTheResult) {
  app::FloatingWindow floating;
  app::MainWindow window(*session, floating);
  window.findChild<publish::ExecutableCommand*>()->setProgramPath(mwsProgram());
  BookSpec spec;
  spec.entries = {{"春", "春眠不觉晓"}};
  const fs::path exe = executableBook("reader.exe", spec, store::kBookSlot);
  const std::string old = "an older file";
  struct Case {
    const char* name;
    const char* command;
    const char* typed;      // what the user typed in the dialog(s), in order
    const char* second;     // typed when the dialog comes again; nullptr: cancelled
    const char* existing;   // a file there before, nullptr: none
    QList<Answer> answers;  // to the overwrite questions
    const char* written;    // the file that holds the book afterwards; nullptr: none
    QStringList asked;      // the overwrite questions (file names in them)
  };
  const Case cases[] = {
      {"new book saved", "保存(&S)", "四季", nullptr, nullptr, {}, "四季.mws", {}},
      {"save as over a file: Yes",
       "另存为(&A)",
       "四季",
       nullptr,
       "四季.mws",
       {Answer::Yes},
       "四季.mws",
       {"四季.mws"}},
      {"save as over a file: No asks again",
       "另存为(&A)",
       "四季",
       "夏.mws",
       "四季.mws",
       {Answer::No},
       "夏.mws",
       {"四季.mws"}},
      {"an extension typed: the dialog asked",
       "另存为(&A)",
       "四季.mws",
       nullptr,
       "四季.mws",
       {},
       "四季.mws",
       {}},
      {"executable", "生成可执行文件(&M)", "四季", nullptr, nullptr, {}, "四季.exe", {}},
      {"executable over a file: No, then cancelled",
       "生成可执行文件(&M)",
       "四季",
       nullptr,
       "四季.exe",
       {Answer::No},
       nullptr,
       {"四季.exe"}},
  };
  for (const Case& c : cases) {
    const fs::path folder = dir / ("case" + std::to_string(&c - cases));
    fs::create_directories(folder);
    if (c.existing) writeFile(folder / c.existing, old);
    // A book carried by an executable, changed: saving it asks for a file.
    window.opener().openFile(exe, false);
    session->book().markChanged();
    prompter.clear();
    prompter.answerFile(qs(folder / c.typed));
    if (c.second) prompter.answerFile(qs(folder / c.second));
    for (Answer a : c.answers) prompter.answer(a);
    menuCommand(window, QString::fromUtf8(c.command))->trigger();

    QStringList expected;
    for (const QString& f : c.asked)
      expected << QStringLiteral("文件\"") + qs(folder / f.toStdString()) +
                      QStringLiteral("\"已存在，是否覆盖?");
    QStringList questions;
    for (const auto& a : prompter.asked())
      if (a.kind == Kind::Question) questions << a.text;
    EXPECT_EQ(questions, expected) << c.name;
    EXPECT_FALSE(fs::exists(folder / c.typed) && !c.existing) << c.name << ": no bare name";
    if (c.written) {
      const fs::path written = folder / c.written;
      ASSERT_TRUE(fs::exists(written)) << c.name;
      store::WorkFolder work(folder / "check");
      store::Book saved(work);
      store::BookReader::open(saved, store::locateBook(written));
      EXPECT_EQ(saved.catalog.title(0), text::cp936("春")) << c.name;
    }
    if (c.existing && (!c.written || fs::path(c.written) != c.existing)) {
      EXPECT_EQ(readFile(folder / c.existing), old) << c.name;
    }
  }
  window.endOfRun();
}

}  // namespace
}  // namespace mzws::test
