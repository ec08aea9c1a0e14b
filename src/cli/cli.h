#pragma once

#include <string>
#include <vector>

namespace mzws::cli {

// Runs the mws command line; returns the exit code (0 ok, 1 refused or damaged book, 2 usage).
int run(const std::vector<std::string>& args);

}  // namespace mzws::cli
