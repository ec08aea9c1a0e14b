#include "app/termination_signals.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace mzws::app {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP};

// [0] is written by the handler, [1] read on the event loop.
int sockets[2] = {-1, -1};

extern "C" void onTermination(int sig) {
  const int saved = errno;
  const char number = static_cast<char>(sig);
  // A full socket already holds a signal that will end the run.
  [[maybe_unused]] const ssize_t n = ::write(sockets[0], &number, 1);
  errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, sockets) != 0) return;
  notifier_ = new QSocketNotifier(sockets[1], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
  struct sigaction action {};
  action.sa_handler = onTermination;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : kSignals) ::sigaction(sig, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
  for (int sig : kSignals) ::signal(sig, SIG_DFL);
  for (int& fd : sockets) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void TerminationSignals::readSignal() {
  char number = 0;
  while (::read(sockets[1], &number, 1) == 1) {
    if (received_ != 0) continue;
    received_ = number;
    emit terminationRequested(received_);
  }
}

}  // namespace mzws::app
