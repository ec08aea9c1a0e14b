#include "cli/interrupt_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace mzws::cli {
namespace {

constexpr int kMaxFiles = 32;
constexpr std::size_t kMaxPath = 4096;

// Written by the main thread before the count grows, read by the handler up to the count.
char files[kMaxFiles][kMaxPath];
volatile sig_atomic_t fileCount = 0;

extern "C" void onInterrupt(int sig) {
  for (int i = 0; i < fileCount; ++i)
    if (::unlink(files[i]) != 0) ::rmdir(files[i]);  // an empty folder goes too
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

void InterruptCleanup::add(const std::filesystem::path& file) {
  const std::string& p = file.native();
  if (fileCount >= kMaxFiles || p.size() >= kMaxPath) return;
  std::memcpy(files[fileCount], p.c_str(), p.size() + 1);
  fileCount = fileCount + 1;
}

void InterruptCleanup::clear() { fileCount = 0; }

}  // namespace mzws::cli
