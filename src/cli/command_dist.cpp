#include "cli/command.h"
#include "cli/console.h"
#include "cli/failure.h"
#include "cli/output_target.h"
#include "store/program_blocks.h"

namespace mzws::cli {
namespace {
namespace fs = std::filesystem;

int runDist(Console& console, const Arguments& args) {
  args.requireCount(2, 2);
  const fs::path program = args.positional()[0], out = args.positional()[1];
  const store::ProgramBlocks blocks{args.required("--word"), args.required("--excel"),
                                    args.required("--help-book")};
  std::error_code ec;
  for (const fs::path& f : {program, blocks.wordTemplate, blocks.excelTemplate, blocks.helpBook})
    if (!fs::is_regular_file(f, ec)) throw Failure(kExitRefused, f.string() + ": no such file");
  OutputTarget{.path = out,
               .inputs = {program, blocks.wordTemplate, blocks.excelTemplate, blocks.helpBook},
               .force = args.flag("--force")}
      .check();
  const store::PlacedBlocks placed = store::attachProgramBlocks(program, blocks, out);
  auto line = [&](const char* what, const store::Span& s) {
    console.out() << what << ' ' << s.offset << ' ' << s.length << '\n';
  };
  line("word", placed.word);
  line("excel", placed.excel);
  line("help", placed.help);
  return 0;
}

}  // namespace

Command distCommand() {
  return {"dist",
          "make the distributed program: templates and help book appended",
          "usage: mws dist PROGRAM OUT --word DOC --excel XLS --help-book BOOK [--force]\n"
          "\n"
          "Writes OUT as a copy of PROGRAM (strip it first; nothing may change it after) with\n"
          "the blank Word document DOC and Excel workbook XLS packed after it, the first at an\n"
          "offset that is a multiple of 256, and the help book BOOK (shorter than 16 MiB)\n"
          "after them, and fills their slots. PROGRAM must carry no book, help book or\n"
          "template yet. Prints each block's offset and length.\n"
          "\n"
          "  --force   overwrite OUT when it exists\n",
          {{"--force"}, {"--word", "--excel", "--help-book"}, {}},
          runDist};
}

}  // namespace mzws::cli
