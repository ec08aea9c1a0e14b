#pragma once

#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/console.h"

namespace mzws::cli {

// One subcommand of mws: its name, one-line summary, usage text, options and handler. The
// handler returns the exit code; it throws UsageError, Failure or the core's mzws::Error.
struct Command {
  const char* name;
  const char* summary;
  const char* usage;  // the full help text, starting with the "usage:" line
  OptionSpec options;
  int (*run)(Console& console, const Arguments& args);
};

// The commands, in the order the help lists them.
const std::vector<Command>& commandTable();

// The command of that name, or nullptr.
const Command* findCommand(const std::string& name);

// Each command's entry in the table.
Command infoCommand();
Command verifyCommand();
Command listCommand();
Command newCommand();
Command extractCommand();
Command catCommand();
Command mergeCommand();
Command publishCommand();
Command searchCommand();
Command exportTextCommand();
Command exportCatalogCommand();
Command setCommand();
Command upgradeCommand();
Command iconCommand();
Command distCommand();
Command notesCommand();
Command linksCommand();

}  // namespace mzws::cli
