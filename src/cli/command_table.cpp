#include "cli/command.h"

namespace mzws::cli {

const std::vector<Command>& commandTable() {
  static const std::vector<Command> table = {
      infoCommand(),          verifyCommand(), listCommand(),    newCommand(),
      extractCommand(),       catCommand(),    mergeCommand(),   publishCommand(),
      searchCommand(),        linksCommand(),  notesCommand(),   exportTextCommand(),
      exportCatalogCommand(), setCommand(),    upgradeCommand(), iconCommand(),
      distCommand(),
  };
  return table;
}

const Command* findCommand(const std::string& name) {
  for (const Command& c : commandTable())
    if (name == c.name) return &c;
  return nullptr;
}

}  // namespace mzws::cli
