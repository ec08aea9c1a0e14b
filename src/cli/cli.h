#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/console.h"

namespace mzws::cli {

// Runs the mws command line with its output and diagnostics on the given streams; returns the
// exit code (0 ok, 1 refused or damaged book, 2 usage). `terminals` says which streams are
// terminals.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        Terminals terminals = {});

// The same on standard output and standard error, terminals or not.
int run(const std::vector<std::string>& args);

}  // namespace mzws::cli
