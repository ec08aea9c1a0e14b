#include "cli/password_input.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "cli/failure.h"
#include "cli/text_input.h"

namespace mzws::cli {
namespace {

// Longer lines are no password a slot could hold; the cap keeps a wrong file from filling memory.
constexpr std::size_t kMaxLine = 4096;

std::string stripLineEnd(std::string line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

// Restores the terminal's echo however the read ends.
class EchoOff {
 public:
  explicit EchoOff(int fd) : fd_(fd) {
    if (tcgetattr(fd_, &saved_) != 0) return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;
    active_ = tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
  }
  ~EchoOff() {
    if (active_) tcsetattr(fd_, TCSAFLUSH, &saved_);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  int fd_;
  termios saved_{};
  bool active_ = false;
};

}  // namespace

std::string PasswordInput::fromFile(const std::filesystem::path& file) {
  std::error_code ec;
  std::ifstream in(file, std::ios::binary);
  if (!in || std::filesystem::is_directory(file, ec))
    throw Failure(kExitRefused, "cannot read the password file " + file.string());
  std::string line;
  char c;
  while (line.size() < kMaxLine && in.get(c) && c != '\n') line += c;
  if (in.bad()) throw Failure(kExitRefused, "cannot read the password file " + file.string());
  return inputTextToCp936(stripLineEnd(line)).cp936;
}

std::string PasswordInput::fromTerminal(const std::string& prompt, const std::string& noTerminal) {
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw Failure(kExitRefused, noTerminal);
  std::string line;
  {
    EchoOff quiet(fd);
    if (::write(fd, prompt.data(), prompt.size()) < 0) {
      ::close(fd);
      throw Failure(kExitRefused, noTerminal);
    }
    char c;
    for (;;) {
      const ssize_t n = ::read(fd, &c, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0 || c == '\n') break;
      if (line.size() < kMaxLine) line += c;
    }
  }
  ::close(fd);
  return inputTextToCp936(stripLineEnd(line)).cp936;
}

std::string PasswordInput::obtain(const std::optional<std::string>& file, const std::string& prompt,
                                  const std::string& noTerminal) {
  if (file) return fromFile(*file);
  return fromTerminal(prompt, noTerminal);
}

}  // namespace mzws::cli
