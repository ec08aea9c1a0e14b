#include <unistd.h>

#include "cli/command.h"
#include "cli/console.h"
#include "cli/failure.h"
#include "cli/output_target.h"
#include "cli/workspace.h"
#include "store/executable_builder.h"
#include "store/program_blocks.h"

namespace mzws::cli {
namespace {
namespace fs = std::filesystem;

// The desktop program installed beside the running mws: the distributed one when it is there.
fs::path defaultProgram() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec)
    throw Failure(kExitRefused,
                  "cannot find the running program's folder; give the program with --program EXE");
  return store::publishingProgram(self.parent_path() / "mzws");
}

int runPublish(Console& console, const Arguments& args) {
  args.requireCount(1, 1);
  const fs::path out = args.required("--output");
  fs::path program;
  if (auto p = args.value("--program")) {
    program = *p;
    if (!fs::is_regular_file(program))
      throw Failure(kExitRefused, program.string() + ": no such program");
  } else {
    program = defaultProgram();
    if (!fs::is_regular_file(program))
      throw Failure(kExitRefused, "the program " + program.string() +
                                      " is not installed beside mws; give the program to publish "
                                      "with --program EXE");
    // Which of the programs beside mws went into the book.
    console.err() << "using program " << program.string() << '\n';
  }
  OutputTarget{
      .path = out, .inputs = {args.positional()[0], program}, .force = args.flag("--force")}
      .check();
  Workspace ws;
  // Upgrade files stay out: they would come back twice beside the new copy.
  ws.open(args.positional()[0], args.value("--password-file"), false);
  store::Book& book = ws.book();
  ws.unlockForWriting(args.value("--modify-password-file"));
  store::ExecutableBuilder(book).saveexefile(program, out);
  return 0;
}

}  // namespace

Command publishCommand() {
  return {"publish",
          "build an executable book",
          "usage: mws publish BOOK -o OUT [--force] [--program EXE] [--password-file F]\n"
          "                    [--modify-password-file F]\n"
          "\n"
          "Builds an executable book: a copy of the program without any book it carries, with\n"
          "BOOK appended, in BOOK's open mode and with its settings. The program is the mzws\n"
          "installed beside mws (the distributed mzws-dist, with the help book and templates,\n"
          "when it is there too; the program used is named on standard error) unless\n"
          "--program says otherwise: an ELF program whose bytes 824..1023 are free for the\n"
          "book's slot. BOOK may itself be an executable book. OUT may be neither BOOK nor\n"
          "the program.\n"
          "\n"
          "  -o, --output OUT           the executable book to write\n"
          "  --force                    overwrite OUT when it exists\n"
          "  --program EXE              the program to carry the book\n"
          "  --password-file F          read BOOK's open password from the first line of F\n"
          "  --modify-password-file F   BOOK's modify password, needed when it has one\n",
          {{"--force"},
           {"--output", "--program", "--password-file", "--modify-password-file"},
           {{"-o", "--output"}}},
          runPublish};
}

}  // namespace mzws::cli
