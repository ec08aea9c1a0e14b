#include <sstream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/console.h"
#include "cli/json_writer.h"
#include "cli/workspace.h"
#include "text/annotation_text.h"

namespace mzws::cli {
namespace {

void printJson(std::ostream& out, const std::vector<text::Annotation>& annotations) {
  JsonWriter json(out);
  json.beginArray();
  for (const text::Annotation& a : annotations) {
    json.beginObject();
    json.key("name").value(toTerminal(a.name));
    json.key("text").value(toTerminal(a.text));
    json.endObject();
  }
  json.endArray();
  json.finish();
}

int runNotes(Console& console, const Arguments& args) {
  args.requireCount(1, 1);
  Workspace ws;
  ws.open(args.positional()[0], args.value("--password-file"));
  const std::vector<text::Annotation> annotations = text::listAnnotations(ws.book().annotations);
  if (args.flag("--json")) {
    printJson(console.out(), annotations);
    return 0;
  }
  std::ostream& out = console.out();
  for (const text::Annotation& a : annotations) {
    out << console.outText(toTerminal(a.name)) << '\n';
    if (a.text.empty()) continue;
    std::istringstream lines(toTerminal(a.text));
    for (std::string line; std::getline(lines, line);) out << "  " << console.outText(line) << '\n';
  }
  return 0;
}

}  // namespace

Command notesCommand() {
  return {
      "notes",
      "list the book's annotations: each name and its text",
      "usage: mws notes BOOK [--json] [--password-file F]\n"
      "\n"
      "Prints the annotations the book carries, in the order it keeps them: each name on a\n"
      "line of its own, then its text, every line indented by two spaces. An annotation\n"
      "whose closing line is missing shows the text it has. On a terminal, control\n"
      "characters are shown as \\xNN; written to a pipe or a file, text keeps its bytes.\n"
      "\n"
      "  --json              print a JSON array of {\"name\", \"text\"} objects, lines of a text\n"
      "                      joined by \\n\n"
      "  --password-file F   read the open password from the first line of F\n",
      {{"--json"}, {"--password-file"}, {}},
      runNotes};
}

}  // namespace mzws::cli
