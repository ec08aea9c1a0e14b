#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace mzws::cli {

// Runs the mws command line with its output and diagnostics on the given streams; returns the
// exit code (0 ok, 1 refused or damaged book, 2 usage).
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The same on standard output and standard error.
int run(const std::vector<std::string>& args);

}  // namespace mzws::cli
