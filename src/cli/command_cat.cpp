#include <algorithm>

#include "cli/command.h"
#include "cli/console.h"
#include "cli/document_export.h"
#include "cli/failure.h"
#include "cli/workspace.h"
#include "store/full_text_search.h"
#include "text/cp936.h"
#include "text/title.h"

namespace mzws::cli {
namespace {

// ENTRY as a position when it is one, else the first entry with that title.
int findEntry(const store::Catalog& catalog, const std::string& entry) {
  const bool digits =
      !entry.empty() && entry.size() < 10 &&
      std::all_of(entry.begin(), entry.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (digits) {
    const int p = std::stoi(entry);
    if (p < catalog.size()) return p;
  }
  // Converted as titles are made, so that the words a title was made from find it.
  const std::string title = text::titleBytes(entry).bytes;
  for (int p = 0; p < catalog.size(); ++p)
    if (catalog.title(p) == title) return p;
  throw Failure(kExitRefused, "no entry \"" + entry + "\" (neither a position nor a title)");
}

int runCat(Console& console, const Arguments& args) {
  args.requireCount(2, 2);
  Workspace ws;
  ws.open(args.positional()[0], args.value("--password-file"));
  if (auto f = args.value("--modify-password-file")) ws.unlock(*f);
  const int position = findEntry(ws.book().catalog, args.positional()[1]);
  DocumentExport exporter(ws);
  exporter.check(position);
  std::ostream& out = console.out();
  if (args.flag("--text")) {
    const std::string utf8 =
        text::cp936ToUtf8(store::FullTextSearch::searchableText(ws.book(), position));
    out.write(utf8.data(), static_cast<std::streamsize>(utf8.size()));
    out.flush();
    if (!out) throw Failure(kExitRefused, "cannot write to standard output");
    return 0;
  }
  exporter.write(position, [&](std::string_view piece) {
    out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
  });
  out.flush();
  if (!out) throw Failure(kExitRefused, "cannot write to standard output");
  return 0;
}

}  // namespace

Command catCommand() {
  return {"cat",
          "write one entry's document to standard output",
          "usage: mws cat BOOK ENTRY [--text] [--password-file F] [--modify-password-file F]\n"
          "\n"
          "Writes the document of one entry to standard output: plain text as UTF-8, other\n"
          "documents as stored (RTF, PDF, pictures, ...), a web page as its page file. ENTRY is\n"
          "a catalog position (0 is the first entry) or a title (the first entry with it).\n"
          "\n"
          "  --text                     write the entry's searchable text (UTF-8) instead: its\n"
          "                             text copy, or a rich-text entry's text\n"
          "  --password-file F          read the open password from the first line of F\n"
          "  --modify-password-file F   unlock a copy-protected book with its modify password\n",
          {{"--text"}, {"--password-file", "--modify-password-file"}, {}},
          runCat};
}

}  // namespace mzws::cli
