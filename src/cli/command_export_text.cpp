#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/console.h"
#include "cli/failure.h"
#include "cli/output_target.h"
#include "cli/workspace.h"
#include "store/error.h"
#include "store/replacing_file.h"
#include "store/text_export.h"
#include "text/cp936.h"

namespace mzws::cli {
namespace {

int runExportText(Console& console, const Arguments& args) {
  args.requireCount(2, 2);
  OutputTarget{
      .path = args.positional()[1], .inputs = {args.positional()[0]}, .force = args.flag("--force")}
      .check();
  Workspace ws;
  ws.open(args.positional()[0], args.value("--password-file"));
  if (auto f = args.value("--modify-password-file")) ws.unlock(*f);
  const store::TextExport exporter(ws.book());
  // Refused before the output file is touched, as the program refuses before its dialog.
  if (const std::string refusal = exporter.allTextRefusal(); !refusal.empty())
    throw Error(ErrorKind::Refused, 0, refusal);

  store::ReplacingFile out(args.positional()[1]);
  const std::vector<int> unreadable =
      exporter.writeAllText([&](std::string_view piece) { out.out().write(piece); });
  out.commit();
  const store::Catalog& catalog = ws.book().catalog;
  for (int p : unreadable)
    console.warn("entry " + std::to_string(p) + " (" + text::cp936ToUtf8(catalog.title(p)) +
                 "): its stored text cannot be read; only its title was exported");
  return unreadable.empty() ? kExitOk : kExitRefused;
}

}  // namespace

Command exportTextCommand() {
  return {"export-text",
          "export all text entries to one text file (导成文本文件)",
          "usage: mws export-text BOOK OUT.txt [--force] [--password-file F]\n"
          "                       [--modify-password-file F]\n"
          "\n"
          "Writes the text of every rich-text entry, in catalog order, to OUT.txt in code page\n"
          "936 with CR LF line breaks, the bytes \"导成文本文件(&D)\" writes: each entry's title\n"
          "line (cut to 50 bytes with its CR LF), a line break, then its text, the whole cut to\n"
          "its first 20480 bytes; nothing else separates the entries. Other kinds of entries\n"
          "are left out. An empty book or a locked one (read-only or browse mode, or a modify\n"
          "password not given) is refused with the system's message.\n"
          "An entry whose stored text cannot be read contributes its title line only; it is\n"
          "reported on standard error and the exit status is then 1.\n"
          "\n"
          "  --force                    overwrite OUT.txt when it exists\n"
          "  --password-file F          read the open password from the first line of F\n"
          "  --modify-password-file F   unlock the book with its modify password\n",
          {{"--force"}, {"--password-file", "--modify-password-file"}, {}},
          runExportText};
}

}  // namespace mzws::cli
