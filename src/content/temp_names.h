#pragma once

#include <QString>
#include <string_view>

#include "store/work_folder.h"

namespace mzws::content {

// The temporary names of shown documents: R is the run folder, W the work folder. Holds the
// per-run counters of web archives (and picture and search pages), Word, Excel and PowerPoint
// files; they grow for the whole run and are never reset.
class TempNames {
 public:
  explicit TempNames(const store::WorkFolder& work);

  // R, without a trailing separator.
  QString runFolder() const;
  // W, with a trailing separator.
  QString workFolder() const;

  // R/htmtmpN.mht, R/findhtmtmpN.mht and R/findhtmtmpN.htm share the web-archive counter.
  QString nextWebArchive();
  QString nextSearchArchive();
  QString nextPicturePage();
  // R/tmpN.doc, R/tmpN.xls, R/tmpppN.ppt.
  QString nextWord();
  QString nextExcel();
  QString nextSlideshow();

  // R/pic1P.jpg or .gif for the picture of the entry at position P.
  QString picture(int position, bool gif) const;
  // R/myftmpP.swf.
  QString flash(int position) const;
  // R/S.pdf.
  QString pdf(const QString& stem) const;
  // W + S + ".chm" (help file) or ".exe" (program).
  QString launchFile(const QString& stem, bool program) const;
  // The book's web background picture R/mzbkimage + extension for its type (1 ".bmp",
  // 2 ".jpg", 3 ".gif"), when that file exists; empty otherwise.
  QString webBackground(int type) const;
  // The same file whether it exists or not; empty for another type.
  QString webBackgroundFile(int type) const;
  // R/importN: a folder of its own for each page opened from outside the run folder.
  QString nextImportFolder();
  // R/htmblank.htm, the blank-page template.
  QString blankTemplate() const;
  // R + hour, minute and second without leading zeros + ".htm".
  QString blankCopy() const;

  // S: the first 15 bytes of an entry's name field, up to a zero byte, made safe as a file
  // name (a damaged book could put separators or ".." there).
  static QString nameStem(std::string_view nameField);

  // End of the run: deletes the picture files of positions 0..entryCount and every numbered
  // page, archive and office file up to the counters. Errors are ignored.
  void deleteNumbered(int entryCount) const;

  int webArchiveCount() const { return webArchives_; }

 private:
  QString inRun(const QString& name) const;

  QString run_;
  QString work_;
  int webArchives_ = 0;
  int words_ = 0;
  int excels_ = 0;
  int slideshows_ = 0;
  int imports_ = 0;
};

// True when path names a file inside folder (lexically, after normalising both).
bool liesIn(const QString& path, const QString& folder);
// Deletes a file; errors are ignored.
void removeFile(const QString& path);

}  // namespace mzws::content
