#include "publish/command_hiding.h"

#include "store/book_settings.h"
#include "text/version.h"

namespace mzws::publish {
namespace {

using store::HiddenCommand;

struct Hides {
  HiddenCommand command;
  QStringList menuItems;
  QStringList toolButtons;
  const char* newerThan;  // the flag counts only for books newer than this; null for all
};

const std::vector<Hides>& flagTable() {
  using H = HiddenCommand;
  static const std::vector<Hides> table = {
      {H::File, {"文件(&F)"}, {"新建", "打开", "保存", "另存为"}, nullptr},
      {H::MakeExecutable, {"生成可执行文件(&M)"}, {"Exe"}, nullptr},
      {H::ChangePassword, {"密码修改(&M)"}, {}, nullptr},
      {H::Settings, {"设置(&S)"}, {}, nullptr},
      {H::Print, {"打印(&P)"}, {}, nullptr},
      {H::Help, {"使用帮助(&H)"}, {"帮助"}, nullptr},
      {H::SoftwareInfo, {"软件信息(&I)"}, {}, nullptr},
      {H::Assistant, {"文书助手(&G) "}, {}, nullptr},
      {H::New, {"新建(&N)"}, {"新建"}, nullptr},
      {H::Open, {"打开(&O)"}, {"打开"}, nullptr},
      {H::Save, {"保存(&S)"}, {"保存"}, nullptr},
      {H::SaveAs, {"另存为(&A)"}, {"另存为"}, nullptr},
      {H::MergeImport, {"合并导入文件(&T)"}, {}, nullptr},
      {H::ExportText, {"导成文本文件(&D)"}, {}, nullptr},
      {H::Reopen, {"重新打开(&R)"}, {}, nullptr},
      {H::Annotations, {"添加 注释", "添加注释(&T)"}, {}, "4.9.6"},
      {H::ReadingNotes, {}, {"BJ"}, "4.9.6"},
  };
  return table;
}

const QStringList kReadOnlyMenuItems = {
    "生成可执行文件(&M)", "密码修改(&M)",     "设置(&S)",         "保存(&S)",     "另存为(&A)",
    "合并导入文件(&T)",   "导成文本文件(&D)", "批量导入文档(&P)", "添加注释(&T)", "添加 注释"};
const QStringList kReadOnlyToolButtons = {"新建",   "打开",       "保存",   "另存为", "Exe",
                                          "粗体",   "斜体",       "下划线", "左对齐", "居中",
                                          "右对齐", "超链接设置", "TXT",    "∑"};
const QStringList kBrowseMenuItems = {"文件(&F)", "使用帮助(&H)", "软件信息(&I)", "文书助手(&G) ",
                                      "打印(&P)"};
const QStringList kBrowseToolButtons = {"帮助"};

void addAll(QStringList& to, const QStringList& from) {
  for (const QString& s : from)
    if (!to.contains(s)) to << s;
}

}  // namespace

CommandHiding CommandHiding::forBook(const store::Book& book) {
  CommandHiding hiding;
  if (book.openMode != store::OpenMode::Normal) {
    addAll(hiding.menuItems, kReadOnlyMenuItems);
    addAll(hiding.toolButtons, kReadOnlyToolButtons);
  }
  if (book.openMode == store::OpenMode::Browse) {
    addAll(hiding.menuItems, kBrowseMenuItems);
    addAll(hiding.toolButtons, kBrowseToolButtons);
  }
  // The settings only read the book here; nothing is changed through them.
  store::BookSettings settings(const_cast<store::Book&>(book));
  if (book.openMode == store::OpenMode::Browse) {
    hiding.toolBarHidden = settings.hideToolbar();
    hiding.settingsButtonHidden = settings.hideSettingsButton();
  }
  const std::string version = book.header.version();
  for (const Hides& row : flagTable()) {
    if (!settings.hidden(row.command)) continue;
    if (row.newerThan && !text::versionNewer(version, row.newerThan)) continue;
    addAll(hiding.menuItems, row.menuItems);
    addAll(hiding.toolButtons, row.toolButtons);
    if (row.command == HiddenCommand::Assistant) hiding.assistantDisabled = true;
  }
  return hiding;
}

}  // namespace mzws::publish
