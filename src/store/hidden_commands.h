#pragma once

#include <vector>

namespace mzws::store {

// The commands a book can hide, one per check box of "文书不显示的菜单设置". The first 17 are
// the hidden-command flags by their index; the last two are plain bytes (S355, S356).
enum class HiddenCommand : int {
  File = 0,
  MakeExecutable,
  ChangePassword,
  Settings,
  Print,
  Help,
  SoftwareInfo,
  Assistant,
  New,
  Open,
  Save,
  SaveAs,
  MergeImport,
  ExportText,
  Reopen,
  ReadingNotes,
  Annotations,
  PreviousPage,
  NextPage,
};
inline constexpr int kHiddenCommandCount = 19;

// One check box of the group: its caption (UTF-8, as the dialog shows it), the command it
// hides, and whether the dialog shows it at all.
struct HiddenCommandBox {
  const char* caption;
  HiddenCommand command;
  bool visible;
};

// The check boxes in the dialog's order. "添加墨舟文件" hides "导成文本文件(&D)", and the
// invisible box "导成文本文件" hides "合并导入文件(&T)", as the dialog has always stored them.
const std::vector<HiddenCommandBox>& hiddenCommandBoxes();

}  // namespace mzws::store
