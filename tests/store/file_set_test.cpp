#include "store/file_set.h"

#include <gtest/gtest.h>

#include "store/error.h"
#include "store/file_io.h"
#include "support/temp_dir.h"
#include "text/cp936.h"

namespace mzws::test {
namespace {

namespace fs = std::filesystem;
using store::InFile;
using store::OutFile;

std::int64_t saveSet(const fs::path& page, const fs::path& out) {
  OutFile f(out, OutFile::Mode::Create);
  const std::int64_t n = store::saveallfile(f, page);
  f.close();
  return n;
}

TEST(FileSet, PageWithNestedCompanionFolderRoundTrips) {
  TempDir dir;
  UsualUmask umask;
  const std::string page = "<img src=\"第一页.files/a.png\">";
  writeFile(dir / "src/第一页.htm", page);
  writeFile(dir / "src/第一页.files/a.png", std::string(5000, 'p'));
  writeFile(dir / "src/第一页.files/img/深/b.gif", "GIF89a");
  writeFile(dir / "src/第一页.files/z.css", "");
  const std::int64_t size = saveSet(dir / "src/第一页.htm", dir / "set");
  InFile in(dir / "set");
  EXPECT_EQ(in.size(), size + 4);
  EXPECT_EQ(in.readAt(0, 4), std::string(4, '\0'));
  const fs::path start = store::getallfile(in, dir / "out", 4, size);
  EXPECT_EQ(start, dir / "out/第一页.htm");
  EXPECT_EQ(readFile(start), "<img src=\"第一页.files/a.png\">");
  EXPECT_EQ(readFile(dir / "out/第一页.files/a.png"), std::string(5000, 'p'));
  EXPECT_EQ(readFile(dir / "out/第一页.files/img/深/b.gif"), "GIF89a");
  EXPECT_TRUE(fs::exists(dir / "out/第一页.files/z.css"));
  // A protected book's page is the user's alone once unpacked.
  for (const char* file : {"out/第一页.htm", "out/第一页.files/img/深/b.gif"})
    EXPECT_EQ(modeOf(dir / file), 0600) << file;
  for (const char* folder : {"out", "out/第一页.files", "out/第一页.files/img/深"})
    EXPECT_EQ(modeOf(dir / folder), 0700) << folder;
  EXPECT_EQ(store::verifyFileSet(in, 4, size), static_cast<std::int64_t>(5000 + 6 + page.size()));
}

TEST(FileSet, PageWithoutFolderIsZerosRecordAndEndTag) {
  TempDir dir;
  writeFile(dir / "p_mtmpf.htm", "x");
  const std::int64_t size = saveSet(dir / "p_mtmpf.htm", dir / "set");
  const std::string set = readFile(dir / "set");
  ASSERT_EQ(static_cast<std::int64_t>(set.size()), size + 4);
  EXPECT_EQ(set[4], 2);                   // file tag
  EXPECT_EQ(set.substr(18, 5), "p.htm");  // "_mtmpf" name stored as the page's own
  EXPECT_EQ(set[set.size() - 10], 100);   // end tag
  EXPECT_EQ(store::companionFolder("/a/p_mtmpf.htm"), fs::path("/a/p.files"));
}

TEST(FileSet, NamesThatLeaveTheFolderAreRefused) {
  const char* bad[] = {"..", "a\\..\\..\\b", "/etc/passwd", "\\x", "C:\\x", "c:y", ""};
  for (const char* name : bad) EXPECT_THROW(store::safeRelativeName(name), Error) << name;
  EXPECT_EQ(store::safeRelativeName("a.files\\img"), fs::path("a.files/img"));
  EXPECT_EQ(store::safeRelativeName(text::cp936("页.files\\图")), fs::path("页.files/图"));
}

TEST(FileSet, UnpackingDoesNotWriteThroughASymlink) {
  TempDir dir;
  writeFile(dir / "p.htm", "page");
  const std::int64_t size = saveSet(dir / "p.htm", dir / "set");
  writeFile(dir / "outside", "kept");
  fs::create_directories(dir / "out");
  fs::create_symlink(dir / "outside", dir / "out/p.htm");
  InFile in(dir / "set");
  EXPECT_THROW(store::getallfile(in, dir / "out", 4, size), Error);
  EXPECT_EQ(readFile(dir / "outside"), "kept");
}

TEST(FileSet, RecordNamingAParentFolderIsNotWritten) {
  TempDir dir;
  writeFile(dir / "p.htm", "x");
  const std::int64_t size = saveSet(dir / "p.htm", dir / "set");
  std::string set = readFile(dir / "set");
  // Rename the start file to "../p.h" (same length as "p.htm" plus one: rebuild the name).
  const std::string evil = "../pp";
  set.replace(18, 5, evil);
  writeFile(dir / "evil", set);
  InFile in(dir / "evil");
  EXPECT_THROW(store::getallfile(in, dir / "out", 4, size), Error);
  EXPECT_FALSE(fs::exists(dir / "pp"));
}

}  // namespace
}  // namespace mzws::test
