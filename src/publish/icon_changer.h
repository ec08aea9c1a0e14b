#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <optional>

#include "store/icon_image.h"

namespace mzws::session {
class Session;
}

namespace mzws::publish {

// "更换图标": gives an executable book another 32 x 32 16-colour icon in a copy beside it
// ("Result.exe", else "Resultfile.exe"); the target itself is never changed.
class IconChanger : public QObject {
  Q_OBJECT

 public:
  explicit IconChanger(session::Session& session, QObject* parent = nullptr);

  // "浏览": asks for the target executable.
  void chooseTarget();
  // Takes a target: shows its first icon and clears the result.
  void setTarget(const QString& path);
  // "导入图标": asks for the new icon, starting on the last one chosen, and records it.
  void importIcon();
  // Takes the new icon from a file (an icon file, or any file carrying an icon); false with
  // "该文件没有图标!" when it has none.
  bool loadNewIcon(const QString& path);
  // "确定": writes the copy with the new icon and shows its path.
  void apply();

  const QString& target() const { return target_; }
  const QString& result() const { return result_; }
  // The target's current icon and the new one; null when there is none.
  const QImage& targetPicture() const { return targetPicture_; }
  const QImage& newPicture() const { return newPicture_; }
  // The work-folder copy of the new icon, "gficon.ico".
  QString savedIconPath() const;

 signals:
  // The target, the result or a picture changed: the dialog shows them again.
  void changed();

 private:
  void message(const char* utf8);

  session::Session& session_;
  QString target_;
  QString result_;
  QImage targetPicture_;
  QImage newPicture_;
  std::optional<store::IconImage> newIcon_;
};

}  // namespace mzws::publish
