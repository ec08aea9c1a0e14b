#include "store/hidden_commands.h"

namespace mzws::store {

const std::vector<HiddenCommandBox>& hiddenCommandBoxes() {
  using H = HiddenCommand;
  static const std::vector<HiddenCommandBox> boxes = {
      {"文件", H::File, true},
      {"生成可执行文件", H::MakeExecutable, true},
      {"密码修改", H::ChangePassword, true},
      {"设置", H::Settings, true},
      {"打印", H::Print, true},
      {"帮助", H::Help, true},
      {"软件信息", H::SoftwareInfo, true},
      {"文书助手", H::Assistant, true},
      {"新建", H::New, true},
      {"打开", H::Open, true},
      {"保存", H::Save, true},
      {"另存为", H::SaveAs, true},
      {"导成文本文件", H::MergeImport, false},
      {"添加墨舟文件", H::ExportText, true},
      {"重新打开", H::Reopen, true},
      {"注释", H::Annotations, true},
      {"读书笔记(BJ按纽)", H::ReadingNotes, true},
      {"上一页", H::PreviousPage, true},
      {"下一页", H::NextPage, true},
  };
  return boxes;
}

}  // namespace mzws::store
