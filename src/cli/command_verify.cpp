#include <exception>
#include <vector>

#include "cli/command.h"
#include "cli/console.h"
#include "cli/workspace.h"
#include "store/entry_data.h"
#include "store/error.h"
#include "store/file_io.h"
#include "store/file_set.h"
#include "text/cp936.h"

namespace mzws::cli {
namespace {

// Reports one failure; rethrows what is no error of a damaged item.
void reportFailure(Console& console, const std::exception_ptr& failure, const std::string& where) {
  try {
    std::rethrow_exception(failure);
  } catch (const Error& e) {
    console.report(e, where);
  } catch (const std::bad_alloc&) {
    console.warn(where + ": out of memory");
  } catch (const std::exception& e) {
    console.warn(where + ": " + e.what());
  }
}

int runVerify(Console& console, const Arguments& args) {
  args.requireCount(1, 1);
  Workspace ws;
  // Opening runs every check of the file and unpacks the book-level items.
  ws.open(args.positional()[0], args.value("--password-file"));
  const store::Book& book = ws.book();
  int damaged = 0;
  std::vector<store::CatalogEntry> records;
  for (int p = 0; p < book.catalog.size(); ++p) records.push_back(book.catalog.entry(p));
  const auto failures = store::verifyEntries(
      book, records, static_cast<unsigned>(args.number("--jobs", 1, 256).value_or(0)));
  for (int p = 0; p < static_cast<int>(failures.size()); ++p) {
    if (!failures[static_cast<std::size_t>(p)].error) continue;
    ++damaged;
    reportFailure(
        console, failures[static_cast<std::size_t>(p)].error,
        "entry " + std::to_string(p) + " \"" + text::cp936ToUtf8(book.catalog.title(p)) + "\"");
  }
  if (book.backgroundFileSetSize > 0) {
    try {
      store::verifyFileSet(book.source->file(), book.backgroundFileSetOffset,
                           book.backgroundFileSetSize);
    } catch (...) {
      ++damaged;
      reportFailure(console, std::current_exception(), "background picture file set");
    }
  }
  if (damaged > 0) {
    console.warn(args.positional()[0] + ": " + std::to_string(damaged) + " damaged item" +
                 (damaged == 1 ? "" : "s"));
    return 1;
  }
  console.out() << "ok\n";
  return 0;
}

}  // namespace

Command verifyCommand() {
  return {"verify",
          "check a book: every check of opening, then every stored item",
          "usage: mws verify BOOK [--password-file F] [--jobs N]\n"
          "\n"
          "Runs every check of opening the book, then unpacks every stored item and checks it\n"
          "against its stated size. Prints \"ok\", or the system's message and where it failed\n"
          "(entry position and title), and exits with 1.\n"
          "\n"
          "  --password-file F   read the open password from the first line of F\n"
          "  --jobs N            unpack on N threads (default: one per core)\n",
          {{}, {"--password-file", "--jobs"}, {}},
          runVerify};
}

}  // namespace mzws::cli
