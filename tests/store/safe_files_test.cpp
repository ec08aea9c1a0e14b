#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "book_fixture.h"
#include "store/book_lock.h"
#include "store/error.h"
#include "store/executable_builder.h"
#include "store/replacing_file.h"
#include "store/temp_file.h"
#include "store/temp_registry.h"

namespace mzws::test {
namespace {
namespace fs = std::filesystem;

unsigned modeOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

mode_t umaskNow() {
  const mode_t m = ::umask(022);
  ::umask(m);
  return m;
}

struct SafeFilesTest : BookFixture, ::testing::Test {
  SafeFilesTest() { addText("章", "正文"); }
};

// Names that writers once used for their temporary files, planted as links to a file of
// someone else's: no write may go through them.
TEST_F(SafeFilesTest, LinksPlantedAtTemporaryNamesAreNeverFollowed) {
  writeFile(dir / "prog", fakeProgram());
  struct Case {
    const char* name;
    std::vector<fs::path> planted;
    std::function<void(SafeFilesTest&)> write;
  };
  const Case cases[] = {
      {"book save", {dir / ".book.mws.part"}, [](SafeFilesTest& t) { t.save("book.mws"); }},
      {"executable book",
       {dir / ".out.exe.part", work->file("mwsexesave.tmp"), work->file("prog1")},
       [](SafeFilesTest& t) {
         store::ExecutableBuilder(t.book).saveexefile(t.dir / "prog", t.dir / "out.exe");
       }},
      {"whole file",
       {dir / "line.txt.part", dir / ".line.txt.part"},
       [](SafeFilesTest& t) { store::writeFileAtomically(t.dir / "line.txt", "text"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path victim = dir / "victim";
    writeFile(victim, "someone else's");
    ::chmod(victim.c_str(), 0600);
    for (const fs::path& p : c.planted) fs::create_symlink(victim, p);
    c.write(*this);
    EXPECT_EQ(readFile(victim), "someone else's");
    EXPECT_EQ(modeOf(victim), 0600u);
    for (const fs::path& p : c.planted) {
      EXPECT_TRUE(fs::is_symlink(p)) << p;
      fs::remove(p);
    }
  }
}

TEST_F(SafeFilesTest, AReplacedFileKeepsItsModeAndANewOneTakesTheUsersDefault) {
  const fs::path file = save("book.mws");
  for (unsigned mode : {0600u, 0640u, 0444u | 0200u, 0755u}) {
    ::chmod(file.c_str(), mode);
    save("book.mws");
    EXPECT_EQ(modeOf(file), mode);
  }
  EXPECT_EQ(modeOf(save("new.mws")), 0666u & ~umaskNow());
  writeFile(dir / "prog", fakeProgram());
  store::ExecutableBuilder(book).saveexefile(dir / "prog", dir / "new.exe");
  EXPECT_EQ(modeOf(dir / "new.exe"), 0777u & ~umaskNow());
  // A file that cannot be run yet becomes runnable by whoever may read it.
  writeFile(dir / "old.exe", "x");
  ::chmod((dir / "old.exe").c_str(), 0640);
  store::ExecutableBuilder(book).saveexefile(dir / "prog", dir / "old.exe");
  EXPECT_EQ(modeOf(dir / "old.exe"), 0750u);
}

TEST_F(SafeFilesTest, ASymlinkedBookIsWrittenThroughAndStaysALink) {
  fs::create_directories(dir / "real");
  const fs::path real = save("real/book.mws");
  ::chmod(real.c_str(), 0600);
  fs::create_symlink("real/book.mws", dir / "link.mws");
  addText("第二章", "更多");
  store::BookWriter(book).Savefile(dir / "link.mws", store::SaveMode::Save);
  EXPECT_TRUE(fs::is_symlink(dir / "link.mws"));
  EXPECT_EQ(reopen(real)->catalog.size(), 2);
  EXPECT_EQ(modeOf(real), 0600u);
  EXPECT_EQ(fileNames(dir / "real"), std::set<std::string>{"book.mws"});
  // A backup-style write replaces a link at its name instead.
  fs::create_symlink(real, dir / "b#.bak");
  store::writeFileAtomically(dir / "b#.bak", "copy", store::ReplacingFile::Links::Replace);
  EXPECT_FALSE(fs::is_symlink(dir / "b#.bak"));
  EXPECT_EQ(reopen(real)->catalog.size(), 2);
}

TEST_F(SafeFilesTest, AnUncommittedFileLeavesTheTargetAndNoTrace) {
  writeFile(dir / "t.txt", "old");
  {
    store::ReplacingFile f(dir / "t.txt");
    f.out().write("new");
    EXPECT_TRUE(fs::exists(f.tempPath()));
  }
  EXPECT_EQ(readFile(dir / "t.txt"), "old");
  EXPECT_EQ(fileNames(dir.path()), (std::set<std::string>{"t.txt", "work"}));
}

TEST_F(SafeFilesTest, TheRegistryRemovesWhatIsStillTemporary) {
  store::TempFile gone(dir.path(), "a-");
  store::TempFile kept(dir.path(), "b-");
  kept.keep();
  store::TempRegistry::unlinkAll();
  EXPECT_FALSE(fs::exists(gone.path()));
  EXPECT_TRUE(fs::exists(kept.path()));
}

// Another process holds the book's lock until told to let go.
class OtherHolder {
 public:
  explicit OtherHolder(const fs::path& book) {
    int ready[2], release[2];
    EXPECT_EQ(::pipe(ready), 0);
    EXPECT_EQ(::pipe(release), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      const int fd = ::open(book.c_str(), O_RDONLY);
      ::flock(fd, LOCK_EX);
      char c = 0;
      (void)!::write(ready[1], "x", 1);
      (void)!::read(release[0], &c, 1);
      ::_exit(0);
    }
    char c = 0;
    EXPECT_EQ(::read(ready[0], &c, 1), 1);
    release_ = release[1];
    ::close(ready[0]);
    ::close(ready[1]);
    ::close(release[0]);
  }
  ~OtherHolder() { letGo(); }
  void letGo() {
    if (pid_ <= 0) return;
    (void)!::write(release_, "x", 1);
    ::waitpid(pid_, nullptr, 0);
    ::close(release_);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
};

TEST_F(SafeFilesTest, ABookAnotherProgramWritesIsRefusedNotWaitedForForever) {
  const fs::path path = save("book.mws");
  const std::string before = readFile(path);
  OtherHolder other(path);
  try {
    store::BookLock lock(path, std::chrono::milliseconds(200));
    FAIL() << "locked twice";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::Refused);
    EXPECT_NE(std::string(e.what()).find("being written by another program"), std::string::npos);
  }
  addText("第二章", "更多");
  EXPECT_THROW(store::BookWriter(book).Savefile(path, store::SaveMode::Save), Error);
  EXPECT_EQ(readFile(path), before);
  other.letGo();
  store::BookLock outer(path);
  store::BookLock inner(path);  // this process's own locks nest
  EXPECT_TRUE(inner.held());
  EXPECT_TRUE(store::BookWriter(book).Savefile(path, store::SaveMode::Save));
}

}  // namespace
}  // namespace mzws::test
