// The program's opening and showing path on books whose items state far more than they hold.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>
#include <fstream>
#include <functional>

#include "content/unpack.h"
#include "store/book_reader.h"
#include "store/entry_data.h"
#include "store/error.h"
#include "store/exe_slots.h"
#include "support/bomb_books.h"
#include "support/temp_dir.h"

namespace mzws::test {
namespace {
namespace fs = std::filesystem;

// How the child's run ended.
enum Outcome { kShown = 0, kRefused = 1, kOutOfMemory = 2, kOtherFailure = 3 };

// The address space the child may add to what it has: far less than any bomb states.
constexpr rlim_t kHeadroom = rlim_t{512} << 20;

// The address space in use now, from the kernel's own count.
rlim_t addressSpace() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) << 10;
  return 0;
}

// Runs step in a child whose address space may grow by kHeadroom only (the program as a
// whole reserves far more for its web engine, so the limit goes on top of what is mapped).
// Returns the child's exit code, or 128 + the signal that ended it.
int runLimited(const std::function<Outcome()>& step) {
  const pid_t pid = fork();
  if (pid == 0) {
    const rlim_t limit = addressSpace() + kHeadroom;
    const rlimit rl{limit, limit};
    if (setrlimit(RLIMIT_AS, &rl) != 0) _exit(kOtherFailure);
    _exit(step());
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Opens the book as the program does and reads each entry as showing it does: the document
// (unpacked to a file of the run folder, or whole for the editor), the link table, and the
// text copy the search and export buffers take.
Outcome showEveryEntry(const fs::path& file, const fs::path& workRoot) {
  try {
    store::WorkFolder work(workRoot);
    store::Book book(work);
    store::BookReader::open(book, store::locateBook(file));
    for (int p = 0; p < book.catalog.size(); ++p) {
      const store::EntryData data(book, p);
      const QString unpacked =
          QString::fromStdString((work.runFolder() / ("entry" + std::to_string(p))).string());
      content::unpackForShowing(data, unpacked);
      data.linkTable();
      data.textCopy();
    }
    return kShown;
  } catch (const Error&) {
    return kRefused;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  } catch (...) {
    return kOtherFailure;
  }
}

TEST(MemoryLimit, ShowingBombBooksRefusesThemWithinTheLimit) {
  TempDir dir;
  for (const Bomb bomb : {Bomb::Document, Bomb::Chunk, Bomb::PdfChunk, Bomb::ChunkSize,
                          Bomb::ManyChunks, Bomb::TextCopy, Bomb::LinkTable, Bomb::Annotations}) {
    const fs::path book = writeBombBook(bomb, dir / "bomb.mws");
    EXPECT_EQ(runLimited([&] { return showEveryEntry(book, dir / "work"); }), kRefused)
        << "bomb " << static_cast<int>(bomb);
  }
  // A sound book of large entries is shown within the same limit.
  const fs::path large = writeBombBook(Bomb::ManyEntries, dir / "large.mws");
  EXPECT_EQ(runLimited([&] { return showEveryEntry(large, dir / "work"); }), kShown);
}

}  // namespace
}  // namespace mzws::test
