// The launch table of help files and programs.
#include "content/launch_table.h"

#include <QDir>
#include <QFile>

#include "content/temp_names.h"
#include "content_fixture.h"

namespace mzws::test {
namespace {

using content::LaunchTable;
using Result = LaunchTable::Result;

struct LaunchTableTest : ::testing::Test {
  LaunchTableTest() { folder = QString::fromStdString(dir.path().string()) + "/"; }
  void touch(const QString& name) { writeFile((folder + name).toStdString(), "x"); }

  TempDir dir;
  QString folder;
  RecordingDesktop desktop;
  qint64 now = 0;
  LaunchTable table{desktop, [this] { return now; }};
};

TEST_F(LaunchTableTest, ReuseOpensAgainOnlyAfterTheLaunchEnded) {
  touch("a.chm");
  EXPECT_EQ(table.launchFresh("a.chm", folder), Result::Started);
  EXPECT_EQ(table.latest(), 1);
  EXPECT_EQ(table.reuse("a.chm", folder), Result::StillRunning);
  EXPECT_EQ(desktop.opened.size(), 1);
  now += LaunchTable::kAliveMs;
  EXPECT_EQ(table.reuse("a.chm", folder), Result::Started);
  EXPECT_EQ(desktop.opened, (QStringList{folder + "a.chm", folder + "a.chm"}));
  EXPECT_EQ(table.slot(1), "a.chm");
  EXPECT_TRUE(table.slot(2).isEmpty());
  // A name no slot holds is launched afresh.
  touch("b.exe");
  EXPECT_EQ(table.reuse("b.exe", folder), Result::Started);
  EXPECT_EQ(table.latest(), 2);
}

TEST_F(LaunchTableTest, FailuresClearTheSlotOnlyOnAFreshLaunch) {
  touch("a.exe");
  desktop.succeed = false;
  EXPECT_EQ(table.launchFresh("a.exe", folder), Result::Failed);
  EXPECT_TRUE(table.slot(1).isEmpty());
  desktop.succeed = true;
  ASSERT_EQ(table.launchFresh("a.exe", folder), Result::Started);
  now += LaunchTable::kAliveMs;
  desktop.succeed = false;
  EXPECT_EQ(table.reuse("a.exe", folder), Result::NotRestarted);
  EXPECT_EQ(table.slot(1), "a.exe");
}

TEST_F(LaunchTableTest, FullTableStartsNothingUntilASlotsFileIsGone) {
  for (int i = 1; i <= LaunchTable::kSlots; ++i) {
    const QString name = QString("p%1.exe").arg(i);
    touch(name);
    ASSERT_EQ(table.launchFresh(name, folder), Result::Started);
  }
  touch("more.exe");
  EXPECT_EQ(table.launchFresh("more.exe", folder), Result::NoFreeSlot);
  EXPECT_EQ(desktop.opened.size(), LaunchTable::kSlots);
  QFile::remove(folder + "p7.exe");
  EXPECT_EQ(table.launchFresh("more.exe", folder), Result::Started);
  EXPECT_EQ(table.slot(7), "more.exe");
}

TEST_F(LaunchTableTest, EndOfRunDeletesFilesWhoseLaunchEnded) {
  touch("old.chm");
  touch("new.chm");
  table.launchFresh("old.chm", folder);
  now += LaunchTable::kAliveMs;
  table.launchFresh("new.chm", folder);
  table.deleteFiles(folder);
  EXPECT_FALSE(QFile::exists(folder + "old.chm"));
  EXPECT_TRUE(QFile::exists(folder + "new.chm"));
}

TEST(NameStem, KeepsTheNameInsideItsFolder) {
  struct Case {
    std::string field;
    const char* stem;
  } cases[] = {
      {std::string("123456789012345") + std::string(15, '\0'), "123456789012345"},
      {"1234567890123456789", "123456789012345"},
      {std::string("12\0abc", 6), "12"},
      {"../../etc/passwd", ".._.._etc_passw"},
      {"..", "_.."},
      {std::string(30, '\0'), "_"},
  };
  for (const Case& c : cases) EXPECT_EQ(content::TempNames::nameStem(c.field), c.stem) << c.field;
}

}  // namespace
}  // namespace mzws::test
