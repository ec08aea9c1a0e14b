#include <string>

#include "cli/command.h"
#include "cli/failure.h"
#include "cli/output_target.h"
#include "cli/workspace.h"
#include "store/file_io.h"
#include "store/replacing_file.h"
#include "store/text_export.h"

namespace mzws::cli {
namespace {

int runExportCatalog(Console&, const Arguments& args) {
  args.requireCount(2, 2);
  OutputTarget{
      .path = args.positional()[1], .inputs = {args.positional()[0]}, .force = args.flag("--force")}
      .check();
  Workspace ws;
  ws.open(args.positional()[0], args.value("--password-file"));
  if (auto f = args.value("--modify-password-file")) ws.unlock(*f);
  // The program offers the command only in the catalog menu of a book that may be edited.
  if (ws.book().locked())
    throw Failure(kExitRefused,
                  "the book is locked: its catalog is exported only while it may be edited "
                  "(give --modify-password-file F)");
  store::writeFileAtomically(args.positional()[1], store::TextExport(ws.book()).catalogText());
  return kExitOk;
}

}  // namespace

Command exportCatalogCommand() {
  return {"export-catalog",
          "export the catalog to a text file (导出目录)",
          "usage: mws export-catalog BOOK OUT.txt [--force] [--password-file F]\n"
          "                          [--modify-password-file F]\n"
          "\n"
          "Writes the catalog to OUT.txt in code page 936, the bytes \"导出目录(&L)\" writes: one\n"
          "line per entry in catalog order, its title after one TAB per level below the top,\n"
          "each line ended by CR LF. A locked book (read-only or browse mode, or a modify\n"
          "password not given) is refused, as the program offers the command only while the\n"
          "book may be edited.\n"
          "\n"
          "  --force                    overwrite OUT.txt when it exists\n"
          "  --password-file F          read the open password from the first line of F\n"
          "  --modify-password-file F   unlock the book with its modify password\n",
          {{"--force"}, {"--password-file", "--modify-password-file"}, {}},
          runExportCatalog};
}

}  // namespace mzws::cli
