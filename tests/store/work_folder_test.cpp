#include "store/work_folder.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "store/user_folders.h"
#include "support/temp_dir.h"

namespace mzws::test {
namespace {

namespace fs = std::filesystem;
using store::Store;
using store::WorkFolder;

constexpr Store kStores[] = {Store::Content, Store::Link, Store::Music, Store::Props};

// Sets environment variables for a test and puts the old values back after it.
class Environment {
 public:
  Environment() = default;
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;
  ~Environment() {
    for (const auto& [name, value] : saved_)
      value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
  }
  // nullptr unsets the variable.
  void set(const char* name, const char* value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST(WorkFolder, FoldersAndStoresAreTheUsersAlone) {
  struct Case {
    const char* name;
    int before;  // the folder's mode before the run, -1 when it does not exist
  };
  for (const Case& c :
       {Case{"missing", -1}, Case{"open to the group", 0750}, Case{"open to everyone", 0777}}) {
    TempDir dir;
    UsualUmask umask;
    const fs::path root = dir / "cache/mztmp1";
    if (c.before >= 0) {
      fs::create_directories(root);
      fs::permissions(root, static_cast<fs::perms>(c.before));
    }
    WorkFolder w(root);
    EXPECT_EQ(w.root(), root) << c.name;
    EXPECT_EQ(modeOf(root), 0700) << c.name;
    EXPECT_EQ(modeOf(w.runFolder()), 0700) << c.name;
    for (Store s : kStores) EXPECT_EQ(modeOf(w.storePath(s)), 0600) << c.name;
  }
}

TEST(WorkFolder, AFolderThatIsNotTheUsersOwnIsNeverUsed) {
  struct Case {
    const char* name;
    std::function<bool(const fs::path& root, const fs::path& elsewhere)> plant;
  };
  const Case cases[] = {
      {"a symlink to another folder",
       [](const fs::path& root, const fs::path& elsewhere) {
         fs::create_directories(elsewhere);
         fs::create_directory_symlink(elsewhere, root);
         return true;
       }},
      {"a file",
       [](const fs::path& root, const fs::path&) {
         writeFile(root, "not a folder");
         return true;
       }},
      {"someone else's folder",
       [](const fs::path& root, const fs::path&) {
         fs::create_directories(root);
         // Only a privileged test run can give a folder away.
         return ::chown(root.c_str(), 65534, 65534) == 0;
       }},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const fs::path root = dir / "mztmp1", elsewhere = dir / "elsewhere";
    if (!c.plant(root, elsewhere)) continue;
    auto w = std::make_unique<WorkFolder>(root);
    EXPECT_NE(w->root(), root) << c.name;
    struct stat st {};
    ASSERT_EQ(::lstat(w->root().c_str(), &st), 0) << c.name;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << c.name;
    EXPECT_EQ(st.st_uid, ::geteuid()) << c.name;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << c.name;
    EXPECT_TRUE(fs::is_regular_file(w->storePath(Store::Content))) << c.name;
    EXPECT_FALSE(present(elsewhere / (w->stem() + ".tmp"))) << c.name;
    // The stand-in folder is the run's alone and goes with its files.
    const fs::path used = w->root();
    w->deleteallfile();
    EXPECT_FALSE(present(used)) << c.name;
    EXPECT_TRUE(present(root)) << c.name;
  }
}

TEST(WorkFolder, AStartRemovesWhatDeadRunsLeftAndNothingElse) {
  TempDir dir;
  const fs::path root = dir / "mztmp1";
  writeFile(dir / "outside/file", "kept");
  const WorkFolder live(root);
  writeFile(live.runFolder() / "page.htm", "shown");

  // Run 4242 died: nothing holds its content store. Run 7777's store is a planted symlink and
  // run 9999 left a run folder without a store: neither can be told to be a dead run's.
  const std::string dead = "4242";
  for (const char* prefix : {"", "lk", "mu", "bf"})
    writeFile(root / (prefix + dead + ".tmp"), "stored");
  fs::create_symlink(dir / "outside/file", root / ("sx" + dead + ".tmp"));
  writeFile(root / (dead + "-Xy3.mws"), "a temporary of the run");
  writeFile(root / (live.stem() + "-Xy3.mws"), "a temporary of the live run");
  writeFile(root / dead / "page.htm", "unpacked");
  writeFile(root / dead / "page.files/p.gif", "GIF89a");
  fs::create_directory_symlink(dir / "outside", root / dead / "page.files/out");
  fs::create_symlink(dir / "outside/file", root / "7777.tmp");
  writeFile(root / "7777/page.htm", "unpacked");
  writeFile(root / "9999/page.htm", "unpacked");
  for (const char* other : {"mwsinipz", "4242.mws", "xy4242.tmp", "lk4242x.tmp"})
    writeFile(root / other, "other");

  const WorkFolder next(root);

  struct Expect {
    fs::path name;
    bool kept;
  };
  std::vector<Expect> expected = {
      {dead + ".tmp", false},
      {"lk" + dead + ".tmp", false},
      {"mu" + dead + ".tmp", false},
      {"sx" + dead + ".tmp", false},
      {"bf" + dead + ".tmp", false},
      {dead, false},
      {"7777.tmp", true},
      {"7777/page.htm", true},
      {"9999/page.htm", true},
      {"mwsinipz", true},
      {"4242.mws", true},
      {"xy4242.tmp", true},
      {"lk4242x.tmp", true},
      {live.stem() + "/page.htm", true},
      {dead + "-Xy3.mws", false},
      {live.stem() + "-Xy3.mws", true},
  };
  for (Store s : kStores) expected.push_back({live.storePath(s).filename(), true});
  for (const Expect& e : expected) EXPECT_EQ(present(root / e.name), e.kept) << e.name;
  EXPECT_EQ(readFile(dir / "outside/file"), "kept");
  EXPECT_TRUE(present(root / (next.stem() + ".tmp")));
}

TEST(WorkFolder, TheFolderFollowsTheUsersFolders) {
  const std::string passwordHome = ::getpwuid(::geteuid())->pw_dir;
  struct Case {
    const char *mzwsHome, *home, *cache;  // nullptr: unset
    std::string root;
  };
  const Case cases[] = {
      {"/m", "/h", "/c", "/m/mztmp1"},
      {"", "/h", nullptr, "/h/.cache/mzws/mztmp1"},
      {nullptr, "/h", "/c", "/c/mzws/mztmp1"},
      {nullptr, "/h", "relative/cache", "/h/.cache/mzws/mztmp1"},
      {nullptr, nullptr, nullptr, passwordHome + "/.cache/mzws/mztmp1"},
      {nullptr, "relative", "", passwordHome + "/.cache/mzws/mztmp1"},
  };
  for (const Case& c : cases) {
    Environment env;
    env.set("MZWS_HOME", c.mzwsHome);
    env.set("HOME", c.home);
    env.set("XDG_CACHE_HOME", c.cache);
    EXPECT_EQ(WorkFolder::defaultRoot(), fs::path(c.root)) << c.root;
  }
  Environment env;
  env.set("HOME", "/h");
  env.set("XDG_DATA_HOME", "data");
  EXPECT_EQ(store::UserFolders::xdg("XDG_DATA_HOME", ".local/share"), fs::path("/h/.local/share"));
}

}  // namespace
}  // namespace mzws::test
