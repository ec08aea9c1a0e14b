#include "cli_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "cli/cli.h"
#include "store/book_reader.h"
#include "store/entry_store.h"
#include "store/exe_slots.h"
#include "text/cp936.h"

extern char** environ;

namespace mzws::test {
namespace fs = std::filesystem;
namespace {

// Starts program with args; returns its process id, or -1.
pid_t spawn(const fs::path& program, const std::vector<std::string>& args,
            const posix_spawn_file_actions_t* actions, const posix_spawnattr_t* attr) {
  BinaryCommand command(args, program);
  pid_t pid = -1;
  if (posix_spawn(&pid, command.argv[0], actions, attr, command.argv.data(), environ) != 0)
    pid = -1;
  return pid;
}

}  // namespace

void CliTest::SetUp() {
  fs::create_directories(dir_ / "home");
  ::setenv("MZWS_HOME", (dir_ / "home").c_str(), 1);
}

RunResult CliTest::mws(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  RunResult r;
  r.code = cli::run(args, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

BinaryCommand::BinaryCommand(const std::vector<std::string>& args, const fs::path& program) {
  words.push_back(program.empty() ? CliTest::binary().string() : program.string());
  words.insert(words.end(), args.begin(), args.end());
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
}

fs::path CliTest::binary() { return fs::path(MZWS_BINARY_DIR) / "src" / "cli" / "mws"; }

RunResult CliTest::mwsBinary(const std::vector<std::string>& args, bool detached) {
  return runProgram(binary(), args, detached);
}

RunResult CliTest::runProgram(const fs::path& programPath, const std::vector<std::string>& args,
                              bool detached) {
  const fs::path outFile = dir_ / ".run-out", errFile = dir_ / ".run-err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  if (detached) posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  RunResult r;
  r.code = waitBinary(spawn(programPath, args, &actions, &attr));
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  r.out = readFile(outFile);
  r.err = readFile(errFile);
  return r;
}

RunResult CliTest::mwsOnTerminal(const std::vector<std::string>& args) {
  int master[2] = {-1, -1}, slave[2] = {-1, -1};
  RunResult r;
  for (int i = 0; i < 2; ++i) {
    if (::openpty(&master[i], &slave[i], nullptr, nullptr, nullptr) != 0) return r;
    termios raw{};
    ::tcgetattr(slave[i], &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave[i], TCSANOW, &raw);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, slave[0], 1);
  posix_spawn_file_actions_adddup2(&actions, slave[1], 2);
  const pid_t pid = spawn(binary(), args, &actions, nullptr);
  posix_spawn_file_actions_destroy(&actions);
  for (int fd : slave) ::close(fd);
  // Read both until the program has closed them (EIO), so neither fills up and blocks it.
  std::string* into[2] = {&r.out, &r.err};
  pollfd fds[2] = {{master[0], POLLIN, 0}, {master[1], POLLIN, 0}};
  for (int open = pid > 0 ? 2 : 0; open > 0;) {
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        into[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (int fd : master) ::close(fd);
  r.code = waitBinary(pid);
  return r;
}

int CliTest::startBinary(const std::vector<std::string>& args, const fs::path& errFile) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (errFile.empty())
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  else
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  const pid_t pid = spawn(binary(), args, &actions, nullptr);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int CliTest::waitBinary(int pid) {
  int status = 0;
  if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

fs::path CliTest::file(const std::string& name, const std::string& bytes) {
  writeFile(dir_ / name, bytes);
  return dir_ / name;
}

fs::path CliTest::passwordFile(const std::string& name, const std::string& password) {
  return file(name, password + "\n");
}

std::vector<fs::path> CliTest::workFolderLeftovers() const {
  std::vector<fs::path> left;
  std::error_code ec;
  for (fs::directory_iterator it(dir_ / "home" / "mztmp1", ec), end; !ec && it != end;
       it.increment(ec))
    left.push_back(it->path());
  return left;
}

fs::path SampleTree::make(const fs::path& root) {
  writeFile(root / "a.txt", kText);
  writeFile(root / "b.rtf", kRtf);
  writeFile(root / "page.htm", kPage);
  writeFile(root / "page.files" / "p.gif", kGif);
  writeFile(root / "sub" / "doc.pdf", kPdf);
  writeFile(root / "sub" / "pic.jpg", kJpg);
  return root;
}

OpenedBook::OpenedBook(const fs::path& bookFile, const fs::path& workRoot,
                       const std::string& password)
    : work(workRoot), book(work) {
  store::BookReader::open(book, store::locateBook(bookFile), text::cp936(password));
}

int StoreBook::addText(const std::string& title, const std::string& body, int parent) {
  const int p = book.catalog.insert(parent, -1, text::cp936(title), store::CatalogEntry::fresh());
  store::EntryStore::commit(book, p, store::EntryStore::preparePlainText(text::cp936(body)));
  return p;
}

void StoreBook::save(const fs::path& file, store::SaveMode mode) {
  if (!store::BookWriter(book).savefile1(file, mode)) throw std::runtime_error("nothing saved");
}

}  // namespace mzws::test
