#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/interrupt_cleanup.h"

int main(int argc, char** argv) {
  mzws::cli::InterruptCleanup::install();
  std::vector<std::string> args(argv + 1, argv + argc);
  return mzws::cli::run(args);
}
