#include "publish/icon_changer.h"

#include <QFileInfo>

#include "publish/icon_picture.h"
#include "session/picked_files.h"
#include "session/session.h"
#include "store/error.h"
#include "store/file_io.h"
#include "store/icon_replacement.h"

namespace mzws::publish {
namespace fs = std::filesystem;
namespace {

fs::path toPath(const QString& path) { return fs::path(path.toStdString()); }

QString fromPath(const fs::path& path) { return QString::fromStdString(path.string()); }

}  // namespace

IconChanger::IconChanger(session::Session& session, QObject* parent)
    : QObject(parent), session_(session) {}

void IconChanger::message(const char* utf8) {
  session_.prompter().message(QString::fromUtf8(utf8));
}

QString IconChanger::savedIconPath() const { return fromPath(session_.work().file("gficon.ico")); }

void IconChanger::chooseTarget() {
  const QString path = session_.prompter().openFile(
      QStringLiteral("打开"), QStringLiteral("EXE files (*.exe)|*.EXE"),
      target_.isEmpty() ? QString() : QFileInfo(target_).absolutePath());
  if (!path.isEmpty()) setTarget(path);
}

void IconChanger::setTarget(const QString& path) {
  target_ = path;
  result_.clear();
  targetPicture_ = {};
  try {
    targetPicture_ = IconPicture::of(store::IconReplacement::targetIcon(toPath(path)).icon);
  } catch (const std::exception&) {
    // No icon, or no file: "确定" says so.
  }
  emit changed();
}

void IconChanger::importIcon() {
  const session::PickedFiles picked(session_.work().file("mwsinipz"));
  const QString last = picked.line(session::PickedFiles::kIconFile);
  const QString path = session_.prompter().openFile(
      QStringLiteral("打开"),
      QStringLiteral("All file (*.*)|*.*|图标文件 (*.ico)|*.ICO|EXE file (*.exe)|*.EXE"), last);
  if (path.isEmpty()) return;
  picked.setLine(session::PickedFiles::kIconFile, path);
  loadNewIcon(path);
}

bool IconChanger::loadNewIcon(const QString& path) {
  try {
    store::IconImage icon = store::IconImage::load(toPath(path));
    newPicture_ = IconPicture::of(icon);
    newIcon_ = std::move(icon);
    emit changed();
    return true;
  } catch (const Error& e) {
    session_.prompter().message(e.systemMessage().empty()
                                    ? QString::fromUtf8("该文件没有图标!")
                                    : session::Session::fromBook(e.systemMessage()));
  } catch (const std::exception&) {
    message("该文件没有图标!");
  }
  return false;
}

void IconChanger::apply() {
  result_.clear();
  emit changed();
  if (target_.isEmpty()) return message("目标文件不能为空!");
  if (!newIcon_) return message("请先导入图标!");
  // The new icon goes through the work folder and is shown from there afterwards.
  const fs::path saved = session_.work().file("gficon.ico");
  try {
    store::OutFile out(saved, store::OutFile::Mode::Create, 0600);
    out.write(newIcon_->stream());
    out.close();
  } catch (const std::exception&) {
    // The icon in memory serves when the work folder cannot take it.
  }
  auto reload = [this, &saved] {
    try {
      store::IconImage icon = store::IconImage::fromIconFile(store::readWholeFile(saved));
      newPicture_ = IconPicture::of(icon);
      newIcon_ = std::move(icon);
    } catch (const std::exception&) {
    }
    emit changed();
  };

  try {
    const store::TargetIcon current = store::IconReplacement::targetIcon(toPath(target_));
    if (!current.sizeOk) message("目标程序图标大小出错!可能图标不是32*32 16色图标!");
    const store::IconReplaced done =
        store::IconReplacement::replace(toPath(target_), current, *newIcon_);
    result_ = fromPath(done.result);
  } catch (const Error& e) {
    session_.prompter().message(e.systemMessage().empty()
                                    ? QString::fromStdString(e.what())
                                    : session::Session::fromBook(e.systemMessage()));
  } catch (const std::exception& e) {
    session_.prompter().message(QString::fromStdString(e.what()));
  }
  reload();
}

}  // namespace mzws::publish
