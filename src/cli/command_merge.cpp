#include "cli/command.h"
#include "cli/console.h"
#include "cli/failure.h"
#include "cli/output_target.h"
#include "cli/workspace.h"
#include "store/book_lock.h"
#include "store/book_merger.h"
#include "store/book_writer.h"
#include "store/exe_slots.h"

namespace mzws::cli {
namespace {
namespace fs = std::filesystem;

int runMerge(Console&, const Arguments& args) {
  args.requireCount(2, 2);
  const fs::path out = args.required("--output");
  OutputTarget{.path = out,
               .inputs = {args.positional()[0], args.positional()[1]},
               .plainBook = true,
               .force = args.flag("--force")}
      .check();
  // Held from reading to writing, so that a second writer's changes are not lost.
  const store::BookLock lock(out);
  Workspace ws;
  ws.open(args.positional()[0], args.value("--password-file"), false);
  if (auto f = args.value("--modify-password-file")) ws.unlock(*f);
  store::BookMerger::openmwsfile11(ws.book(), store::locateBook(args.positional()[1]),
                                   store::MergeMode::Merge);
  if (!store::BookWriter(ws.book()).savefile1(out, store::SaveMode::SaveAs))
    throw Failure(kExitRefused, out.string() + ": nothing was written");
  return 0;
}

}  // namespace

Command mergeCommand() {
  return {"merge",
          "append another book to a book and save the result",
          "usage: mws merge BOOK OTHER -o OUT [--force] [--password-file F]\n"
          "                 [--modify-password-file F]\n"
          "\n"
          "Opens BOOK, appends OTHER (its catalog, entries, stored items and annotations) after\n"
          "BOOK's last entry and saves the result to OUT, a book file other than BOOK and OTHER\n"
          "(neither is changed). OTHER must be a normal-mode book without passwords, and the two\n"
          "together must hold fewer than 5000 entries.\n"
          "\n"
          "  -o, --output OUT           the book to write\n"
          "  --force                    overwrite OUT when it exists\n"
          "  --password-file F          read BOOK's open password from the first line of F\n"
          "  --modify-password-file F   unlock BOOK with its modify password from F\n",
          {{"--force"},
           {"--output", "--password-file", "--modify-password-file"},
           {{"-o", "--output"}}},
          runMerge};
}

}  // namespace mzws::cli
