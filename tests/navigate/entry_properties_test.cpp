#include "navigate/entry_properties.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "navigate/entry_properties_panel.h"
#include "navigate_fixture.h"
#include "store/book_reader.h"
#include "store/book_writer.h"
#include "store/entry_data.h"
#include "store/entry_store.h"

namespace mzws::test {
namespace {

namespace fs = std::filesystem;
using store::ContentKind;

struct EntryPropertiesTest : NavigateFixture, ::testing::Test {
  QWidget host;
  navigate::EntryProperties properties{session, &host};
  QList<bool> panelShown;

  void SetUp() override {
    host.resize(800, 600);
    host.show();
    QObject::connect(&properties, &navigate::EntryProperties::panelShown,
                     [this](bool s) { panelShown << s; });
  }
  navigate::EntryPropertiesPanel& panel() { return properties.panel(); }
  store::CatalogEntry& entry(int p) { return session.book().catalog.entry(p); }
  // An entry of the kind with a little text, made current.
  int addEntry(const std::string& title, ContentKind kind = ContentKind::RichText) {
    const int p = add(title);
    store::EntryStore::commit(session.book(), p,
                              store::EntryStore::preparePlainText(text::cp936("正文")));
    entry(p).setKind(kind);
    session.book().currentEntry = p;
    return p;
  }
  fs::path musicFile(const std::string& name, const std::string& bytes) {
    const fs::path path = dir / name;
    writeFile(path, bytes);
    return path;
  }
};

TEST_F(EntryPropertiesTest, IconMusicNoCopyAndPropertiesSurviveASaveAndAReopen) {
  addEntry("序");
  const int p = addEntry("第一章");
  const std::string tune = "MThd" + std::string(300, '\x42');
  prompter.answerFile(QString::fromStdString(musicFile("Tune.MID", tune).string()));

  properties.open();
  ASSERT_TRUE(panel().isVisible());
  panel().iconButton(5)->click();
  EXPECT_EQ(panel().iconNumberBox()->text(), QStringLiteral("5"));
  panel().browseButton()->click();
  EXPECT_TRUE(panel().musicBox()->isChecked());
  panel().noCopyBox()->setChecked(true);
  panel().okButton()->click();
  EXPECT_FALSE(panel().isVisible());
  EXPECT_EQ(panelShown, (QList<bool>{true, false}));

  const QStringList lines = {QStringLiteral("题名"),       QStringLiteral("第3期"),
                             QStringLiteral("2004-05-06"), QStringLiteral("专栏"),
                             QStringLiteral("作者"),       QStringLiteral("浙江"),
                             QStringLiteral("单位"),       QStringLiteral("备注")};
  navigate::EntryProperties::setProperties(session.book(), p, lines);
  EXPECT_NE(session.book().state, 1);

  const fs::path path = dir / "saved.mws";
  ASSERT_TRUE(store::BookWriter(session.book()).savefile1(path, store::SaveMode::Save));
  store::WorkFolder work(dir / "reopen");
  store::Book reopened(work);
  store::BookReader::open(reopened, store::locateBook(path));
  const store::CatalogEntry& e = reopened.catalog.entry(p);
  EXPECT_EQ(e.icon(), 7);
  EXPECT_EQ(e.musicType(), 1);
  EXPECT_TRUE(e.musicPacked());
  EXPECT_EQ(store::EntryData(reopened, p).music(), tune);
  EXPECT_TRUE(e.noCopy());
  EXPECT_EQ(navigate::EntryProperties::properties(reopened, p), lines);
  // The other entry has none of it.
  EXPECT_EQ(reopened.catalog.entry(0).musicSize(), 0);
  EXPECT_TRUE(navigate::EntryProperties::properties(reopened, 0).isEmpty());
}

TEST_F(EntryPropertiesTest, TheIconNumberIsTheLastChosenWhicheverEntryTheDialogOpensFor) {
  const int first = addEntry("一");
  entry(first).setIcon(5);
  properties.open();
  EXPECT_EQ(panel().iconNumberBox()->text(), QStringLiteral("0"));
  properties.accept();
  EXPECT_EQ(entry(first).icon(), 2);  // the automatic icon

  const int second = addEntry("二");
  properties.open();
  panel().iconButton(9)->click();
  properties.accept();
  EXPECT_EQ(entry(second).icon(), 11);

  session.book().currentEntry = first;
  properties.open();
  EXPECT_EQ(panel().iconNumberBox()->text(), QStringLiteral("9"));
  panel().iconButton(0)->click();
  EXPECT_EQ(properties.iconNumber(), 0);
  properties.close();
  EXPECT_EQ(entry(first).icon(), 2);  // "关闭" changes nothing
}

TEST_F(EntryPropertiesTest, SetAsDefaultMakesTheChosenNumberTheDefaultIcon) {
  int changed = 0;
  QObject::connect(&session, &session::Session::softwareDefaultsChanged, [&] { ++changed; });
  addEntry("一");
  properties.open();
  panel().iconButton(3)->click();
  panel().defaultButton()->click();
  EXPECT_EQ(session.options().defaultIcon, 3);
  EXPECT_EQ(changed, 1);
}

TEST_F(EntryPropertiesTest, TheBoxesFollowTheEntryKind) {
  struct Case {
    ContentKind kind;
    bool noCopyEnabled, pictureEnabled;
  };
  const Case cases[] = {
      {ContentKind::RichText, true, false},      {ContentKind::WebPage, true, false},
      {ContentKind::JpegPicture, true, true},    {ContentKind::GifPicture, true, true},
      {ContentKind::WordDocument, false, false}, {ContentKind::PdfDocument, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    for (bool noCopy : {false, true}) {
      const int p = addEntry("条目", c.kind);
      entry(p).setNoCopy(noCopy);
      properties.open();
      EXPECT_EQ(panel().noCopyBox()->isEnabled(), c.noCopyEnabled);
      EXPECT_EQ(panel().noCopyBox()->isChecked(), noCopy);
      EXPECT_EQ(panel().pictureWindowBox()->isEnabled(), c.pictureEnabled);
      EXPECT_FALSE(panel().pictureWindowBox()->isChecked());
      properties.accept();
      // A disabled box keeps the entry's own setting.
      EXPECT_EQ(entry(p).noCopy(), noCopy);
    }
  }
}

TEST_F(EntryPropertiesTest, APictureMarkedForItsOwnWindowStaysMarked) {
  const int p = addEntry("图", ContentKind::JpegPicture);
  entry(p).setLinkOffset(0);
  properties.open();
  panel().pictureWindowBox()->setChecked(true);
  properties.accept();
  EXPECT_EQ(entry(p).linkOffset(), -1);
  properties.open();
  EXPECT_FALSE(panel().pictureWindowBox()->isChecked());
  properties.accept();
  EXPECT_EQ(entry(p).linkOffset(), -1);
}

TEST_F(EntryPropertiesTest, UntickingTheMusicRemovesItAndAnEmptyBoxKeepsIt) {
  const int p = addEntry("歌");
  store::EntryStore::setMusic(session.book(), p, "ID3 tune", 2);
  const std::int32_t offset = entry(p).musicOffset();
  properties.open();
  EXPECT_TRUE(panel().musicBox()->isChecked());
  EXPECT_TRUE(panel().musicFileBox()->text().isEmpty());
  properties.accept();
  EXPECT_EQ(entry(p).musicOffset(), offset);
  EXPECT_EQ(store::EntryData(session.book(), p).music(), "ID3 tune");

  properties.open();
  panel().musicBox()->setChecked(false);
  properties.accept();
  EXPECT_EQ(entry(p).musicSize(), 0);
  EXPECT_EQ(entry(p).musicOffset(), 0);
}

TEST_F(EntryPropertiesTest, TheMusicTypeComesFromTheExtension) {
  struct Case {
    const char* path;
    std::uint8_t type;
  };
  const Case cases[] = {
      {"/m/a.mid", 1}, {"/m/A.MID", 1}, {"/m/x.mp3.d/b.mid", 1}, {"/m/c.Mp3", 2},
      {"/m/d.avi", 3}, {"/m/e.wav", 0}, {"/m/mid", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(navigate::EntryProperties::musicTypeFor(QString::fromUtf8(c.path)), c.type) << c.path;
}

TEST_F(EntryPropertiesTest, AFileThatIsNoMusicChangesNothing) {
  const int p = addEntry("歌");
  entry(p).setIcon(4);
  const QString noise = QString::fromStdString(musicFile("noise.wav", "RIFF").string());
  prompter.answerFile(noise);
  properties.open();
  panel().iconButton(6)->click();
  properties.browseMusic();
  properties.browseMusic();  // cancelled; it started on the last choice
  EXPECT_EQ(prompter.asked().last().folder, noise);
  properties.accept();
  EXPECT_TRUE(panel().isVisible());
  EXPECT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(entry(p).icon(), 4);
  EXPECT_EQ(entry(p).musicSize(), 0);
}

TEST_F(EntryPropertiesTest, OkInAnEmptyCatalogOnlyCloses) {
  properties.open();
  EXPECT_FALSE(panel().noCopyBox()->isEnabled());
  properties.accept();
  EXPECT_FALSE(panel().isVisible());
  EXPECT_EQ(panelShown, (QList<bool>{true, false}));
}

}  // namespace
}  // namespace mzws::test
