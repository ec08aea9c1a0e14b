#include "cli/cli.h"

namespace mzws::cli {

int run(const std::vector<std::string>& args) {
  (void)args;
  return 0;
}

}  // namespace mzws::cli
