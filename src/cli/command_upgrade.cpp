#include "cli/command.h"
#include "cli/console.h"
#include "cli/failure.h"
#include "cli/password_input.h"
#include "cli/workspace.h"
#include "store/upgrade_files.h"
#include "text/cp936.h"

namespace mzws::cli {
namespace {
namespace fs = std::filesystem;

int runUpgrade(Console& console, const Arguments& args) {
  args.requireCount(1, 1);
  const fs::path main = args.required("--main");
  std::error_code ec;
  if (!fs::is_regular_file(main, ec)) throw Failure(kExitRefused, main.string() + ": no such file");
  const auto target = store::UpgradeFiles::chooseMainFile(main);
  if (!target)
    throw Failure(
        kExitRefused,
        main.string() + " carries no book; give the published executable book with --main");

  Workspace ws;
  ws.open(args.positional()[0], args.value("--open-password-file"), false);
  store::Book& book = ws.book();
  ws.unlockForWriting(args.value("--modify-password-file"));
  std::string typed;
  if (auto f = args.value("--password-file")) {
    typed = PasswordInput::fromFile(*f);
  } else if (!book.upgradePasswordText.empty()) {
    typed = book.upgradePasswordText;
  } else {
    typed = PasswordInput::fromTerminal(
        "升级密码: ",
        "there is no terminal to ask for the upgrade password; give it with --password-file F");
  }
  if (!store::UpgradeFiles::saveUpgradeFile(book, target, typed))
    throw Failure(kExitRefused, "没有数据可保存!");
  console.out() << "保存在：" << target->upgradeFile.string() << '\n';
  return 0;
}

}  // namespace

Command upgradeCommand() {
  return {"upgrade",
          "write a book as the next upgrade file of a published book",
          "usage: mws upgrade BOOK --main EXE [--password-file F] [--open-password-file F]\n"
          "                   [--modify-password-file F]\n"
          "\n"
          "Writes BOOK as the next upgrade file beside EXE, a published executable book in the\n"
          "read-only or browse mode with an upgrade password: EXE's folder + the eight digits\n"
          "of its book's creation time + \"-\" + N + \".wsj\", N the first free number from 1 to\n"
          "20. When EXE is run (or listed), the entries of its upgrade files 1, 2, ... follow\n"
          "its own. The upgrade password must be EXE's; it is read from F, else taken from\n"
          "BOOK's own upgrade password, else asked on the terminal. Prints where it was saved.\n"
          "\n"
          "  --main EXE                 the published book to upgrade\n"
          "  --password-file F          the upgrade password, first line of F\n"
          "  --open-password-file F     BOOK's open password, first line of F\n"
          "  --modify-password-file F   BOOK's modify password, needed when it has one\n",
          {{}, {"--main", "--password-file", "--open-password-file", "--modify-password-file"}, {}},
          runUpgrade};
}

}  // namespace mzws::cli
