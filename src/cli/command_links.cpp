#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/console.h"
#include "cli/failure.h"
#include "cli/json_writer.h"
#include "cli/workspace.h"
#include "store/book_links.h"
#include "text/cp936.h"

namespace mzws::cli {
namespace {

const char* kindName(text::LinkKind kind) {
  switch (kind) {
    case text::LinkKind::Entry:
      return "entry";
    case text::LinkKind::Web:
      return "web";
    case text::LinkKind::File:
      return "file";
    case text::LinkKind::Note:
      return "note";
    case text::LinkKind::None:
      break;
  }
  return "none";
}

int runLinks(Console& console, const Arguments& args) {
  args.requireCount(1, 1);
  Workspace ws;
  const std::filesystem::path path = args.positional()[0];
  ws.open(path, args.value("--password-file"));
  if (auto f = args.value("--modify-password-file")) ws.unlock(*f);
  const store::Book& book = ws.book();
  const store::BookLinks links(book);
  const bool onlyBroken = args.flag("--broken");
  const std::filesystem::path folder = std::filesystem::absolute(path).parent_path();

  std::vector<store::BookLink> shown;
  bool incomplete = false;
  for (int p = 0; p < book.catalog.size(); ++p) {
    auto title = [&] { return console.errText(text::cp936ToUtf8(book.catalog.title(p))); };
    if (ws.copyProtected(p)) {
      incomplete = true;
      console.warn("entry " + std::to_string(p) + " (" + title() +
                   "): its links are not listed (copy protection of a locked book; give the "
                   "modify password with --modify-password-file F)");
      continue;
    }
    try {
      for (store::BookLink& link : links.linksOf(p))
        if (!onlyBroken || links.broken(link, folder)) shown.push_back(std::move(link));
    } catch (const std::exception&) {
      incomplete = true;
      console.warn("entry " + std::to_string(p) + " (" + title() +
                   "): its stored text cannot be read; its links are not listed");
    }
  }

  if (args.flag("--json")) {
    JsonWriter json(console.out());
    json.beginArray();
    for (const store::BookLink& link : shown) {
      json.beginObject();
      json.key("position").value(link.position);
      json.key("title").value(text::cp936ToUtf8(book.catalog.title(link.position)));
      json.key("kind").value(kindName(link.kind));
      json.key("text").value(text::cp936ToUtf8(link.text));
      json.key("target").value(text::cp936ToUtf8(link.target));
      json.endObject();
    }
    json.endArray();
    json.finish();
  } else {
    for (const store::BookLink& link : shown)
      console.out() << link.position << '\t' << kindName(link.kind) << '\t'
                    << console.outText(text::cp936ToUtf8(link.text)) << '\t'
                    << console.outText(text::cp936ToUtf8(link.target)) << '\n';
  }
  return incomplete || (onlyBroken && !shown.empty()) ? kExitRefused : kExitOk;
}

}  // namespace

Command linksCommand() {
  return {
      "links",
      "list the hyperlinks of the rich-text entries, or those that lead nowhere",
      "usage: mws links BOOK [--broken] [--json] [--password-file F]\n"
      "                 [--modify-password-file F]\n"
      "\n"
      "Prints one line per hyperlink of every rich-text entry, in catalog and text order:\n"
      "the entry's position, the kind of the link (entry: another entry of the book, web: an\n"
      "internet address, file: an external file, note: an annotation), its text and its\n"
      "target, separated by TABs. A link without a record in its entry's link table leads\n"
      "to its own text. On a terminal, control characters are shown as \\xNN.\n"
      "\n"
      "  --broken                   list only the links that lead nowhere: entry links whose\n"
      "                             target is no title and none of the page words (前一页,\n"
      "                             后一页, 首页, ...), note links whose annotation is missing\n"
      "                             or empty, and file links whose file is found neither\n"
      "                             where it names nor beside the book; the exit status is\n"
      "                             1 when there is any\n"
      "  --json                     print a JSON array of links (position, title, kind,\n"
      "                             text, target)\n"
      "  --password-file F          read the open password from the first line of F\n"
      "  --modify-password-file F   unlock the book with its modify password, for the\n"
      "                             entries that copy protection keeps closed\n"
      "\n"
      "An entry whose text cannot be read, or that copy protection keeps closed, is reported\n"
      "on standard error and the exit status is then 1.\n",
      {{"--broken", "--json"}, {"--password-file", "--modify-password-file"}, {}},
      runLinks};
}

}  // namespace mzws::cli
