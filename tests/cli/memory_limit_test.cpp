#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "cli_fixture.h"
#include "support/bomb_books.h"

namespace mzws::test {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// The address space every run of mws gets: far less than any bomb states.
constexpr rlim_t kAddressSpace = rlim_t{512} << 20;

class MemoryLimitTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's shadow memory does not fit under an address-space limit";
#endif
  }

  // The bomb book of that kind, written once per test.
  fs::path book(Bomb bomb) {
    auto [it, added] = books_.try_emplace(bomb);
    if (added)
      it->second =
          writeBombBook(bomb, path("bomb" + std::to_string(static_cast<int>(bomb)) + ".mws"));
    return it->second;
  }

  // The built mws under the address-space limit, its output discarded (a bomb's document may
  // be hundreds of megabytes) and its diagnostics kept. The code is 128 + the signal that
  // ended it, if one did.
  RunResult mwsLimited(const std::vector<std::string>& args) {
    const fs::path errFile = path(".limited-err");
    BinaryCommand command(args);
    RunResult r;
    const pid_t pid = fork();
    if (pid == 0) {
      const rlimit limit{kAddressSpace, kAddressSpace};
      const int in = open("/dev/null", O_RDONLY), out = open("/dev/null", O_WRONLY);
      const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (setrlimit(RLIMIT_AS, &limit) != 0 || in < 0 || out < 0 || err < 0) _exit(126);
      dup2(in, 0);
      dup2(out, 1);
      dup2(err, 2);
      execv(command.argv[0], command.argv.data());
      _exit(127);
    }
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid)
      r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.err = readFile(errFile);
    return r;
  }

  std::map<Bomb, fs::path> books_;
};

// Every command on every bomb ends by itself, with the system's message where it refuses:
// never killed, never out of memory, whatever the items state.
TEST_F(MemoryLimitTest, CommandsOnBombBooksEndCleanlyUnderTheLimit) {
  const fs::path out = path("out.txt"), dir = path("extracted");
  struct Case {
    Bomb bomb;
    std::vector<std::string> command;  // BOOK is put in after the command's name
    int code;
    const char* says;  // in the diagnostics; "": nothing goes there
  };
  const Case cases[] = {
      {Bomb::Document, {"cat", "1"}, 1, "more than a chunk holds"},
      {Bomb::Document, {"export-text", out}, 1, "its stored text cannot be read"},
      {Bomb::Document, {"search", "--full", "keyword"}, 0, "entry 1 (炸弹) not searched"},
      {Bomb::Document, {"verify"}, 1, "entry 1 \"炸弹\""},
      {Bomb::Document, {"extract", dir}, 1, "1 entry was not extracted"},
      {Bomb::Document, {"list"}, 0, ""},
      {Bomb::Document, {"info"}, 0, ""},
      {Bomb::Chunk, {"cat", "1"}, 1, "more than a chunk holds"},
      {Bomb::Chunk, {"export-text", out}, 1, "its stored text cannot be read"},
      {Bomb::Chunk, {"search", "--full", "keyword"}, 0, "entry 1 (炸弹) not searched"},
      {Bomb::Chunk, {"verify"}, 1, "entry 1 \"炸弹\""},
      {Bomb::Chunk, {"extract", dir}, 1, "1 entry was not extracted"},
      {Bomb::PdfChunk, {"cat", "1"}, 1, "more than a chunk holds"},
      {Bomb::PdfChunk, {"extract", dir}, 1, "1 entry was not extracted"},
      {Bomb::ChunkSize, {"cat", "1"}, 1, "bogus size"},
      {Bomb::ChunkSize, {"verify"}, 1, "bogus size"},
      {Bomb::ChunkSize, {"extract", dir}, 1, "bogus size"},
      // Sound chunks stream to their sink; held whole, the document is refused.
      {Bomb::ManyChunks, {"cat", "1"}, 0, ""},
      {Bomb::ManyChunks, {"export-text", out}, 0, ""},
      {Bomb::ManyChunks, {"search", "--full", "keyword"}, 0, "entry 1 (炸弹) not searched"},
      {Bomb::ManyChunks, {"cat", "1", "--text"}, 1, "more than the 67108864 it may hold"},
      {Bomb::ManyChunks, {"verify"}, 0, ""},
      {Bomb::TextCopy, {"cat", "1", "--text"}, 1, "more than a chunk holds"},
      {Bomb::TextCopy, {"export-text", out}, 1, "its stored text cannot be read"},
      {Bomb::TextCopy, {"search", "--full", "keyword"}, 0, "entry 1 (炸弹) not searched"},
      {Bomb::TextCopy, {"verify"}, 1, "entry 1 \"炸弹\""},
      {Bomb::TextCopy, {"extract", dir}, 0, ""},
      {Bomb::LinkTable, {"verify"}, 1, "entry 1 \"炸弹\""},
      {Bomb::LinkTable, {"cat", "1"}, 0, ""},
      {Bomb::Music, {"verify"}, 1, "entry 1 \"炸弹\""},
      {Bomb::Properties, {"verify"}, 1, "entry 1 \"炸弹\""},
      // Opening unpacks the annotation list, so every command refuses the book.
      {Bomb::Annotations, {"list"}, 1, "异常"},
      {Bomb::Annotations, {"info"}, 1, "more than a chunk holds"},
      {Bomb::Annotations, {"verify"}, 1, "异常"},
      {Bomb::Annotations, {"cat", "0"}, 1, "异常"},
      {Bomb::Annotations, {"search", "--full", "keyword"}, 1, "异常"},
      // Entries each held whole in turn: as many as memory allows are searched at once.
      {Bomb::ManyEntries, {"search", "--full", "keyword"}, 0, ""},
      {Bomb::ManyEntries, {"export-text", out}, 0, ""},
      {Bomb::ManyEntries, {"verify"}, 0, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.command;
    args.insert(args.begin() + 1, book(c.bomb).string());
    const RunResult r = mwsLimited(args);
    const std::string what = "bomb " + std::to_string(static_cast<int>(c.bomb)) + ": mws " +
                             c.command[0] + " " + (c.command.size() > 1 ? c.command[1] : "");
    EXPECT_EQ(r.code, c.code) << what << "\n" << r.err;
    if (*c.says == '\0')
      EXPECT_EQ(r.err, "") << what;
    else
      EXPECT_THAT(r.err, HasSubstr(c.says)) << what;
    EXPECT_THAT(r.err, Not(HasSubstr("out of memory"))) << what;
    fs::remove_all(dir);
    fs::remove(out);
  }
}

}  // namespace
}  // namespace mzws::test
