#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/console.h"
#include "cli/workspace.h"
#include "store/error.h"
#include "store/full_text_search.h"
#include "store/search_scope.h"
#include "store/title_finder.h"
#include "text/cp936.h"
#include "text/keywords.h"

namespace mzws::cli {
namespace {

void printResults(Console& console, const store::Catalog& catalog, const std::vector<int>& found) {
  for (int p : found)
    console.out() << p << '\t' << console.outText(text::cp936ToUtf8(catalog.title(p))) << '\n';
}

// What the full-text search could not look into, one line each on the error stream.
void reportSkipped(Console& console, const store::Catalog& catalog,
                   const store::FullTextResult& result) {
  for (int p : result.webArchives)
    console.warn("entry " + std::to_string(p) + " (" +
                 console.errText(text::cp936ToUtf8(catalog.title(p))) +
                 ") not searched: a web archive without a text copy needs a web view");
  for (int p : result.unreadable)
    console.warn("entry " + std::to_string(p) + " (" +
                 console.errText(text::cp936ToUtf8(catalog.title(p))) +
                 ") not searched: its stored text cannot be read");
}

int runSearch(Console& console, const Arguments& args) {
  args.requireCount(2, 2);
  const text::Cp936Result keywords = text::utf8ToCp936(args.positional()[1]);
  // Refused before the book is opened, as the search tab refuses before looking at it.
  if (text::titleKeyword(keywords.bytes).empty())
    throw Error(ErrorKind::Usage, 0, text::cp936("查找的关键词不能为空!"));
  if (keywords.replaced > 0)
    console.warn("the keywords hold characters outside code page 936; they are searched as '?'");

  Workspace ws;
  ws.open(args.positional()[0], args.value("--password-file"));
  const store::Catalog& catalog = ws.book().catalog;
  const std::vector<int> range = store::searchPositions(catalog, store::SearchScope::WholeBook, -1);
  std::vector<int> found;
  const bool full = args.flag("--full");
  if (full) {
    const store::FullTextResult result =
        store::FullTextSearch(ws.book()).run(range, keywords.bytes);
    reportSkipped(console, catalog, result);
    found = result.matches;
  } else {
    found = store::findTitles(catalog, range, keywords.bytes, !args.flag("--no-pinyin"));
  }
  if (found.empty())
    throw Error(ErrorKind::Refused, 0, text::cp936(full ? "没有找到记录!" : "找不到记录"));
  printResults(console, catalog, found);
  return 0;
}

}  // namespace

Command searchCommand() {
  return {"search",
          "find entries by title, pinyin initials or full text",
          "usage: mws search BOOK [--full] [--no-pinyin] [--password-file F] KEYWORDS\n"
          "\n"
          "Searches the whole book as the search tab does and prints one line per result, in\n"
          "catalog order: the position, a TAB and the title. With no result the system's message\n"
          "goes to standard error and the exit status is 1. Quote KEYWORDS that hold spaces;\n"
          "put -- before KEYWORDS that begin with \"-\". On a terminal, control characters in\n"
          "titles are shown as \\xNN; written to a pipe or a file, titles keep their bytes.\n"
          "\n"
          "Title search (the default) finds the titles that contain KEYWORDS (trimmed, letters in\n"
          "either case), or whose pinyin initials do: zg finds 中国历史.\n"
          "\n"
          "  --full              full-text search: KEYWORDS is split at \"+\" (at most ten\n"
          "                      keywords) and an entry matches when its text holds all of them,\n"
          "                      letters in either case. Rich-text entries and the text copies\n"
          "                      of web pages, web archives and Word documents are searched. Web\n"
          "                      archives without a text copy need a web view and are skipped,\n"
          "                      each reported on standard error\n"
          "  --no-pinyin         title search by the titles' text only, not by pinyin initials\n"
          "                      (full-text search never uses them)\n"
          "  --password-file F   read the open password from the first line of F\n",
          {{"--full", "--no-pinyin"}, {"--password-file"}, {}},
          runSearch};
}

}  // namespace mzws::cli
