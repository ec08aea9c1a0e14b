#pragma once

#include <QFrame>
#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace mzws::navigate {

class CatalogIcons;

// The entry properties form laid over the main window: the caption "更换当前选中目录的图标",
// eleven icon buttons ("初始", "1" to "10") under "显示图标" "(用鼠标点击选择)", the icon number
// box with "设为默认", the background music with its file box and "浏览", the no-copy and
// picture-window boxes, and "确定" and "关闭". The decisions are the controller's.
class EntryPropertiesPanel : public QFrame {
  Q_OBJECT

 public:
  // Buttons "初始" (0) and "1" to "10".
  static constexpr int kIconButtons = 11;

  EntryPropertiesPanel(const CatalogIcons& icons, QWidget* parent = nullptr);

  QToolButton* iconButton(int number) const { return icons_.at(static_cast<std::size_t>(number)); }
  QLineEdit* iconNumberBox() const { return number_; }
  QPushButton* defaultButton() const { return default_; }
  QCheckBox* musicBox() const { return music_; }
  QLineEdit* musicFileBox() const { return musicFile_; }
  QPushButton* browseButton() const { return browse_; }
  QCheckBox* noCopyBox() const { return noCopy_; }
  QCheckBox* pictureWindowBox() const { return pictureWindow_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* closeButton() const { return close_; }

 signals:
  // An icon button was pressed: 0 for "初始", else its number.
  void iconChosen(int number);

 private:
  std::array<QToolButton*, kIconButtons> icons_{};
  QLineEdit* number_;
  QPushButton* default_;
  QCheckBox* music_;
  QLineEdit* musicFile_;
  QPushButton* browse_;
  QCheckBox* noCopy_;
  QCheckBox* pictureWindow_;
  QPushButton* ok_;
  QPushButton* close_;
};

}  // namespace mzws::navigate
