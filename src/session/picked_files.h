#pragma once

#include <QString>
#include <filesystem>

namespace mzws::session {

// "mwsinipz" in the work folder: the last file chosen in several browse dialogs, one code
// page 936 line each, so that a dialog opens on it the next time.
class PickedFiles {
 public:
  // Line numbers (from 0) of the choices kept.
  static constexpr int kWebBackground = 1;
  static constexpr int kBanner = 2;
  static constexpr int kCoverPicture = 3;
  static constexpr int kIconFile = 6;
  static constexpr int kMusicFile = 7;

  explicit PickedFiles(std::filesystem::path file) : file_(std::move(file)) {}

  // The line, empty when the file or the line is missing.
  QString line(int number) const;
  // Replaces the line, adding empty lines before it as needed; a failed write is ignored.
  void setLine(int number, const QString& text) const;

 private:
  std::filesystem::path file_;
};

}  // namespace mzws::session
