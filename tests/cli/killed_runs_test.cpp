#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "cli_fixture.h"
#include "store/work_folder.h"

namespace mzws::test {
namespace {
namespace fs = std::filesystem;

class KilledRunTest : public CliTest {
 protected:
  // Starts mws on a book with an open password read from a pipe that never delivers it: the
  // run waits there with its work folder made. Returns its process id, or -1.
  int startWaitingRun(const fs::path& book) {
    const fs::path pipe = path("password.fifo");
    if (::mkfifo(pipe.c_str(), 0600) != 0) return -1;
    const int pid = startBinary({"info", book.string(), "--password-file", pipe.string()});
    // The run opens the password file after making its work folder; the pipe opens for
    // writing only once the run holds it open for reading.
    while ((writer_ = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
      int status = 0;
      if (pid <= 0 || ::waitpid(pid, &status, WNOHANG) == pid) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return pid;
  }
  void TearDown() override {
    if (writer_ >= 0) ::close(writer_);
  }

  int writer_ = -1;
};

TEST_F(KilledRunTest, ADeadRunsFilesGoAndALiveRunsStay) {
  ASSERT_EQ(mws({"new", path("p.mws"), file("a.txt", "正文"), "--open-password-file",
                 passwordFile("open.pw", "secret")})
                .code,
            0);
  writeFile(path("outside/file"), "kept");
  const fs::path root = path("home/mztmp1");
  const store::WorkFolder live(root);
  writeFile(live.runFolder() / "page.htm", "shown");

  struct Case {
    int signal;
    bool goneAtOnce;  // removed by the run itself, not only by the next start
  };
  for (const Case& c : {Case{SIGTERM, true}, Case{SIGKILL, false}}) {
    const int pid = startWaitingRun(path("p.mws"));
    ASSERT_GT(pid, 0) << c.signal;
    std::set<std::string> stems = stemsIn(root);
    stems.erase(live.stem());
    ASSERT_EQ(stems.size(), 1u) << c.signal;
    const std::string stem = *stems.begin();
    // What the run had unpacked, a symlink out of the work folder among it.
    writeFile(root / stem / "page.files/p.gif", "GIF89a");
    fs::create_directory_symlink(path("outside"), root / stem / "page.files/out");

    ::kill(pid, c.signal);
    EXPECT_EQ(waitBinary(pid), 128 + c.signal);
    ::close(std::exchange(writer_, -1));
    fs::remove(path("password.fifo"));
    const std::vector<fs::path> stemFiles = {
        root / stem,
        root / (stem + ".tmp"),
        root / ("lk" + stem + ".tmp"),
        root / ("mu" + stem + ".tmp"),
        root / ("sx" + stem + ".tmp"),
    };
    for (const fs::path& f : stemFiles)
      EXPECT_EQ(present(f), !c.goneAtOnce) << c.signal << " " << f;

    const RunResult next =
        mwsBinary({"list", path("p.mws").string(), "--password-file", path("open.pw").string()});
    EXPECT_EQ(next.code, 0) << next.err;
    for (const fs::path& f : stemFiles) EXPECT_FALSE(present(f)) << c.signal << " " << f;
    for (store::Store s :
         {store::Store::Content, store::Store::Link, store::Store::Music, store::Store::Props})
      EXPECT_TRUE(present(live.storePath(s))) << c.signal;
    EXPECT_EQ(readFile(live.runFolder() / "page.htm"), "shown") << c.signal;
    EXPECT_EQ(readFile(path("outside/file")), "kept") << c.signal;
  }
}

}  // namespace
}  // namespace mzws::test
