#include "cli/command.h"
#include "cli/console.h"
#include "cli/failure.h"
#include "cli/output_target.h"
#include "store/icon_replacement.h"
#include "text/cp936.h"

namespace mzws::cli {
namespace {
namespace fs = std::filesystem;

int runIcon(Console& console, const Arguments& args) {
  args.requireCount(2, 2);
  const fs::path target = args.positional()[0], source = args.positional()[1];
  std::error_code ec;
  for (const fs::path& f : {target, source})
    if (!fs::is_regular_file(f, ec)) throw Failure(kExitRefused, f.string() + ": no such file");
  const store::IconImage icon = store::IconImage::load(source);
  const store::TargetIcon current = store::IconReplacement::targetIcon(target);
  if (!current.sizeOk)
    console.err() << toTerminal(text::cp936("目标程序图标大小出错!可能图标不是32*32 16色图标!"))
                  << '\n';
  const store::IconReplaced done =
      store::IconReplacement::replace(target, current, icon, [&](const fs::path& result) {
        OutputTarget{.path = result, .inputs = {target, source}, .force = args.flag("--force")}
            .check();
      });
  console.out() << done.result.string() << '\n';
  return 0;
}

}  // namespace

Command iconCommand() {
  return {"icon",
          "give an executable book another icon, in a copy",
          "usage: mws icon EXE ICON [--force]\n"
          "\n"
          "Writes a copy of EXE whose 32 x 32 16-colour icon shows the picture of ICON (an\n"
          "icon file, or any file carrying such an icon) as \"Result.exe\" beside EXE, or as\n"
          "\"Resultfile.exe\" when that cannot be written; EXE itself is never changed. The\n"
          "icon's colour table stays EXE's. Prints the path of the copy.\n"
          "\n"
          "  --force   overwrite the copy when it exists\n",
          {{"--force"}, {}, {}},
          runIcon};
}

}  // namespace mzws::cli
