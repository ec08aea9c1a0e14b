#include "cli/cli.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <new>

#include "cli/command.h"
#include "cli/failure.h"
#include "store/constants.h"
#include "store/error.h"

namespace mzws::cli {
namespace {

void printOverview(std::ostream& out) {
  out << "usage: mws COMMAND [ARGS...]\n"
         "\n"
         "Inspects, checks, builds, extracts, merges and publishes books (.mws files and\n"
         "executable books). Text goes in and out as UTF-8.\n"
         "\n"
         "commands:\n";
  for (const Command& c : commandTable()) {
    std::string name = c.name;
    name.resize(std::max<std::size_t>(10, name.size() + 1), ' ');  // long names keep a space
    out << "  " << name << c.summary << '\n';
  }
  out << "\n"
         "Run \"mws COMMAND --help\" for a command's arguments. A book with an open password\n"
         "asks for it on the terminal, or reads it from --password-file F (first line).\n"
         "A command that writes a file never writes over its inputs or the running program,\n"
         "and replaces a file that exists only with --force.\n"
         "Exit status: 0 success, 1 refused or damaged book, 2 usage error.\n";
}

int exitCodeOf(const Error& e) { return e.kind() == ErrorKind::Usage ? kExitUsage : kExitRefused; }

int runCommand(const Command& command, const std::vector<std::string>& words, Console& console) {
  try {
    const Arguments args(words, command.options);
    return command.run(console, args);
  } catch (const UsageError& e) {
    console.warn(std::string(command.name) + ": " + e.what());
    console.err() << command.usage;
    return e.exitCode();
  }
}

}  // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        Terminals terminals) {
  Console console(out, err, terminals);
  if (args.empty()) {
    printOverview(err);
    return kExitUsage;
  }
  const std::string& name = args.front();
  if (name == "--help" || name == "-h" || name == "help") {
    if (args.size() > 1 && name == "help") {
      if (const Command* c = findCommand(args[1])) {
        out << c->usage;
        return kExitOk;
      }
    }
    printOverview(out);
    return kExitOk;
  }
  if (name == "--version") {
    out << "mws " << store::kWriterVersion << '\n';
    return kExitOk;
  }
  const Command* command = findCommand(name);
  if (!command) {
    console.warn("unknown command \"" + name + "\"");
    printOverview(err);
    return kExitUsage;
  }
  const std::vector<std::string> words(args.begin() + 1, args.end());
  if (asksForHelp(words)) {
    out << command->usage;
    return kExitOk;
  }
  try {
    return runCommand(*command, words, console);
  } catch (const Failure& e) {
    console.warn(e.what());
    return e.exitCode();
  } catch (const Error& e) {
    console.report(e);
    return exitCodeOf(e);
  } catch (const std::bad_alloc&) {
    console.warn("out of memory");
    return kExitRefused;
  } catch (const std::exception& e) {
    console.warn(e.what());
    return kExitRefused;
  }
}

int run(const std::vector<std::string>& args) {
  const int code =
      run(args, std::cout, std::cerr, {::isatty(STDOUT_FILENO) == 1, ::isatty(STDERR_FILENO) == 1});
  std::cout.flush();
  return code;
}

}  // namespace mzws::cli
