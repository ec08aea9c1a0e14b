#include "cli/interrupt_cleanup.h"

#include <signal.h>

#include "store/temp_registry.h"

namespace mzws::cli {
namespace {

extern "C" void onInterrupt(int sig) {
  store::TempRegistry::unlinkAll();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

}  // namespace

void InterruptCleanup::install() {
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(sig, &action, nullptr);
}

void InterruptCleanup::add(const std::filesystem::path& file) { store::TempRegistry::add(file); }

void InterruptCleanup::remove(const std::filesystem::path& file) {
  store::TempRegistry::remove(file);
}

}  // namespace mzws::cli
