#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app_fixture.h"
#include "store/book_reader.h"

extern char** environ;

namespace mzws::test {
namespace {

namespace fs = std::filesystem;

// The program, started on a book, with a reader who bookmarks the entry shown (see
// driver/bookmark_driver.cpp); what it writes to standard error goes to a log.
class DrivenProgram {
 public:
  DrivenProgram(const fs::path& book, const fs::path& log) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string program = MZWS_BINARY_DIR "/tests/mzws_bookmark_driver", argument = book.string();
    char* argv[] = {program.data(), argument.data(), nullptr};
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    out_ = out[0];
  }
  ~DrivenProgram() {
    if (pid_ > 0) end(SIGKILL);
    if (out_ >= 0) ::close(out_);
  }
  DrivenProgram(const DrivenProgram&) = delete;
  DrivenProgram& operator=(const DrivenProgram&) = delete;

  // Waits until the program says it is ready; false when it ended (or hung) before.
  bool ready() {
    std::string said;
    while (pid_ > 0 && said.find("ready\n") == std::string::npos) {
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, 120'000) <= 0) return false;
      char buffer[256];
      const ssize_t n = ::read(out_, buffer, sizeof buffer);
      if (n <= 0) return false;
      said.append(buffer, static_cast<std::size_t>(n));
    }
    return pid_ > 0;
  }
  // Sends the signal and waits for the end: the exit code, or 128 + the signal that ended it.
  int end(int sig) {
    ::kill(pid_, sig);
    int status = 0;
    const pid_t waited = ::waitpid(pid_, &status, 0);
    pid_ = -1;
    if (waited <= 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

struct ProgramEndTest : AppFixture, ::testing::Test {};

TEST_F(ProgramEndTest, ASignalKeepsTheBookmarkAndLeavesNoRunFilesBehind) {
  const fs::path root = session->work().root(), log = dir / "program.log";
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    const fs::path book = threeChapters("book" + std::to_string(sig) + ".mws");
    DrivenProgram program(book, log);
    ASSERT_TRUE(program.ready()) << readFile(log);
    std::set<std::string> stems = stemsIn(root);
    stems.erase(session->work().stem());
    ASSERT_EQ(stems.size(), 1u);
    const std::string stem = *stems.begin();

    EXPECT_EQ(program.end(sig), 128 + sig) << readFile(log);
    for (const std::string& name :
         {stem, stem + ".tmp", "lk" + stem + ".tmp", "mu" + stem + ".tmp", "sx" + stem + ".tmp"})
      EXPECT_FALSE(present(root / name)) << name;
    EXPECT_TRUE(present(session->work().storePath(store::Store::Content)));

    store::WorkFolder work(dir / "check");
    store::Book read(work);
    store::BookReader::open(read, store::locateBook(book));
    std::vector<bool> marks;
    for (int p = 0; p < read.catalog.size(); ++p)
      marks.push_back(read.catalog.entry(p).bookmarked());
    EXPECT_EQ(marks, (std::vector<bool>{true, false, false})) << "the bookmark reached the book";
  }
}

}  // namespace
}  // namespace mzws::test
