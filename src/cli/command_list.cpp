#include "cli/command.h"
#include "cli/console.h"
#include "cli/entry_kinds.h"
#include "cli/json_writer.h"
#include "cli/workspace.h"
#include "text/cp936.h"

namespace mzws::cli {
namespace {

void printJson(std::ostream& out, const store::Book& b) {
  JsonWriter json(out);
  json.beginArray();
  for (int p = 0; p < b.catalog.size(); ++p) {
    const store::CatalogEntry& e = b.catalog.entry(p);
    json.beginObject();
    json.key("position").value(p);
    json.key("level").value(b.catalog.level(p));
    json.key("parent").value(b.catalog.parentOf(p));
    json.key("kind").value(kindName(e.kind()));
    json.key("kindCode").value(int{e.kind()});
    json.key("size").value(std::int64_t{e.contentSize()});
    if (e.kind() == 0 && e.contentSize() > 0) json.key("plainText").value(e.plainTextMarker());
    json.key("textCopySize").value(std::int64_t{e.plainTextSize()});
    json.key("musicSize").value(std::int64_t{e.musicSize()});
    json.key("title").value(text::cp936ToUtf8(b.catalog.title(p)));
    json.endObject();
  }
  json.endArray();
  json.finish();
}

int runList(Console& console, const Arguments& args) {
  args.requireCount(1, 1);
  Workspace ws;
  ws.open(args.positional()[0], args.value("--password-file"));
  const store::Book& b = ws.book();
  if (args.flag("--json")) {
    printJson(console.out(), b);
    return 0;
  }
  std::ostream& out = console.out();
  for (int p = 0; p < b.catalog.size(); ++p) {
    const store::CatalogEntry& e = b.catalog.entry(p);
    out << p << ' ' << std::string(2 * static_cast<std::size_t>(b.catalog.level(p)), ' ')
        << kindName(e.kind()) << ' ' << e.contentSize() << ' '
        << console.outText(text::cp936ToUtf8(b.catalog.title(p))) << '\n';
  }
  return 0;
}

}  // namespace

Command listCommand() {
  return {"list",
          "list the catalog: position, level, kind, content size and title",
          "usage: mws list BOOK [--json] [--password-file F]\n"
          "\n"
          "Prints one line per entry in catalog order: the position, two spaces per level,\n"
          "the kind of its document, the stored size of its content and its title. On a\n"
          "terminal, control characters in titles are shown as \\xNN; written to a pipe or a\n"
          "file, titles keep their bytes.\n"
          "\n"
          "  --json              print a JSON array of entries\n"
          "  --password-file F   read the open password from the first line of F\n",
          {{"--json"}, {"--password-file"}, {}},
          runList};
}

}  // namespace mzws::cli
