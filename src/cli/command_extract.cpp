#include <map>
#include <vector>

#include "cli/command.h"
#include "cli/console.h"
#include "cli/destination_tree.h"
#include "cli/document_export.h"
#include "cli/entry_kinds.h"
#include "cli/failure.h"
#include "cli/safe_names.h"
#include "cli/workspace.h"
#include "store/error.h"
#include "store/work_folder.h"
#include "text/cp936.h"

namespace mzws::cli {
namespace {
namespace fs = std::filesystem;

// Writes the documents of a book into a folder tree, one folder per entry with children.
class Extraction {
 public:
  Extraction(Workspace& ws, Console& console, fs::path root, bool force)
      : ws_(ws), console_(console), exporter_(ws), tree_(std::move(root), force) {}

  // Returns the number of entries that could not be written.
  int run();

 private:
  void extractEntry(int position);
  void writePage(int position, const fs::path& folder);

  Workspace& ws_;
  Console& console_;
  DocumentExport exporter_;
  DestinationTree tree_;                 // every path below is relative to its root
  std::map<fs::path, SafeNames> names_;  // per folder
  std::vector<fs::path> folderOf_;       // per position: its own folder, when it has children
};

int Extraction::run() {
  const store::Catalog& catalog = ws_.book().catalog;
  folderOf_.assign(static_cast<std::size_t>(catalog.size()), {});
  int failed = 0;
  for (int p = 0; p < catalog.size(); ++p) {
    try {
      extractEntry(p);
    } catch (const Failure&) {
      throw;
    } catch (const Error& e) {
      ++failed;
      console_.report(
          e, "entry " + std::to_string(p) + " \"" + text::cp936ToUtf8(catalog.title(p)) + "\"");
    }
  }
  return failed;
}

void Extraction::extractEntry(int p) {
  const store::Catalog& catalog = ws_.book().catalog;
  const int parent = catalog.parentOf(p);
  const fs::path parentFolder =
      parent < 0 ? fs::path() : folderOf_[static_cast<std::size_t>(parent)];
  const std::string base = SafeNames::fromTitle(text::cp936ToUtf8(catalog.title(p)));
  fs::path own = parentFolder;  // where the entry's own document goes
  if (catalog.hasChildren(p)) {
    own = parentFolder / names_[parentFolder].unique(base, "");
    tree_.makeFolder(own);
    folderOf_[static_cast<std::size_t>(p)] = own;
  }
  const store::CatalogEntry& e = catalog.entry(p);
  if (e.contentSize() <= 0) return;
  if (ws_.copyProtected(p) || !knownKind(e.kind())) {
    try {
      exporter_.check(p);
    } catch (const Failure& f) {
      throw Error(ErrorKind::Refused, 0, {}, f.what());
    }
  }
  if (e.kind() == static_cast<std::uint8_t>(store::ContentKind::WebPage)) {
    const fs::path folder =
        catalog.hasChildren(p) ? own : parentFolder / names_[parentFolder].unique(base, "");
    writePage(p, folder);
    return;
  }
  tree_.writeFile(own / names_[own].unique(base, "." + documentExtension(e).value_or("bin")),
                  [&](const DestinationTree::Sink& sink) { exporter_.write(p, sink); });
}

void Extraction::writePage(int p, const fs::path& folder) {
  // Unpacked beside the run's files first, so that a name already taken is found before
  // anything of this page is written.
  struct Staging {
    fs::path path;
    ~Staging() { store::MYRemoveDir(path); }
  } staging{ws_.work().runFolder() / ("extract" + std::to_string(p))};
  exporter_.extractPage(p, staging.path);
  std::error_code ec;
  std::vector<fs::path> items;
  for (fs::directory_iterator it(staging.path, ec), end; !ec && it != end; it.increment(ec))
    items.push_back(it->path());
  for (const fs::path& item : items) tree_.claim(folder / item.filename(), fs::is_directory(item));
  tree_.copyTree(staging.path, folder);
}

int runExtract(Console& console, const Arguments& args) {
  args.requireCount(2, 2);
  Workspace ws;
  ws.open(args.positional()[0], args.value("--password-file"));
  if (auto f = args.value("--modify-password-file")) ws.unlock(*f);
  Extraction extraction(ws, console, args.positional()[1], args.flag("--force"));
  const int failed = extraction.run();
  if (failed > 0) {
    console.warn(std::to_string(failed) + " entr" + (failed == 1 ? "y was" : "ies were") +
                 " not extracted");
    return kExitRefused;
  }
  return 0;
}

}  // namespace

Command extractCommand() {
  return {"extract",
          "write every entry's document into a folder tree",
          "usage: mws extract BOOK DIR [--force] [--password-file F] [--modify-password-file F]\n"
          "\n"
          "Writes every entry's document into DIR, named by its title with the extension of its\n"
          "kind (.txt for plain text, written as UTF-8; .rtf, .mht, .doc, .xls, .ppt, .pdf, .chm,\n"
          ".exe, .jpg, .gif, .swf). An entry with children becomes a folder holding its own\n"
          "document and its children. A web page is written as its stored page with its\n"
          "companion folder, in a folder of its own. Repeated names get \" (2)\", \" (3)\", ...\n"
          "\n"
          "  --force                    overwrite files that exist\n"
          "  --password-file F          read the open password from the first line of F\n"
          "  --modify-password-file F   unlock a copy-protected book with its modify password\n",
          {{"--force"}, {"--password-file", "--modify-password-file"}, {}},
          runExtract};
}

}  // namespace mzws::cli
