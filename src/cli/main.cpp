#include <malloc.h>

#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/interrupt_cleanup.h"

int main(int argc, char** argv) {
  // The workers of a command share one memory budget; an arena per thread would add 64 MiB
  // of address space each on top of it, and break an address-space limit before the budget.
  mallopt(M_ARENA_MAX, 1);
  mzws::cli::InterruptCleanup::install();
  std::vector<std::string> args(argv + 1, argv + argc);
  return mzws::cli::run(args);
}
