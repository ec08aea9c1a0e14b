#pragma once

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextImageFormat>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtf_table_grid.h"
#include "text/rtf_events.h"

namespace mzws::platform {

// Turns the RTF reader's events into a QTextDocument at a cursor. The document's last \par
// closes its last paragraph rather than opening an empty one. Table rows become rows of a
// QTextTable (see RtfTableGrid); cells that no \row ends, rows inserted into a table cell and
// rows past the tables' limits stay in their paragraph as text separated by tabs, as do the
// cells of nested tables. Hyperlink fields become anchors; pictures become image resources of
// the document (metafiles show a placeholder and keep their bytes).
class RtfDocumentBuilder : public text::rtf::Sink {
 public:
  // Builds at the cursor, replacing its selection. With wholeDocument, the last paragraph takes
  // the format the RTF gives it; otherwise text after the cursor keeps its paragraph.
  RtfDocumentBuilder(QTextCursor cursor, bool wholeDocument);

  // Reads the RTF and builds it at the cursor as one edit; returns the cursor after it.
  static QTextCursor insert(QTextCursor cursor, std::string_view rtf, bool wholeDocument);

  // Qt's character format for an RTF one.
  static QTextCharFormat toQt(const text::rtf::CharFormat& format);
  // Qt's block format for an RTF paragraph format.
  static QTextBlockFormat toQt(const text::rtf::ParaFormat& format);

  // The cursor, after what has been built so far.
  const QTextCursor& cursor() const { return cursor_; }

  void text(std::string_view utf8, const text::rtf::CharFormat& format) override;
  void paragraphEnd(const text::rtf::ParaFormat& format, bool pageBreak) override;
  void picture(const text::rtf::Picture& picture, const text::rtf::CharFormat& format) override;
  void cellEnd(const text::rtf::ParaFormat& format) override;
  void rowEnd(const text::rtf::RowFormat& row) override;
  void fieldBegin(std::string_view instructionUtf8) override;
  void fieldEnd() override;
  void documentEnd(const text::rtf::ParaFormat& format) override;

 private:
  // A cell of the row being read, in the document until the row ends: its paragraphs, from
  // start to end, and the format of its last one.
  struct Cell {
    int start, end;
    text::rtf::ParaFormat format;
  };

  QTextCharFormat charFormat(const text::rtf::CharFormat& format);
  void flushParagraph();
  void endParagraph(const text::rtf::ParaFormat& format, bool pageBreak);
  void rowsMayStart();
  void joinCells(bool trailingTab);
  void closeTable();
  QTextImageFormat pictureFormat(const text::rtf::Picture& picture);

  QTextCursor cursor_;
  bool wholeDocument_;
  QTextBlockFormat followingBlock_;      // format of the paragraph the insertion splits
  text::rtf::CharFormat lastRtfFormat_;  // cache of the last converted format
  QTextCharFormat lastQtFormat_;
  bool haveLastFormat_ = false;
  std::vector<QString> links_;     // hyperlink targets of the open fields, innermost last
  bool paragraphPending_ = false;  // a paragraph ended; the next one starts with its content

  // Rows: the next one's content starts at rowStart_ (after the paragraph break there when
  // rowStartPending_). The rows of the open table are lifted out of the document; the table
  // goes in at tablePosition_ (the end of a paragraph when tablePending_) when it ends.
  std::vector<Cell> cells_;
  int rowStart_ = 0;
  bool rowStartPending_ = false;
  bool contentAfterCell_ = false;
  bool flat_ = false;  // building inside a table cell: rows stay text
  text::rtf::ParaFormat lastCellFormat_;
  RtfTableGrid grid_;
  int tablePosition_ = 0;
  bool tablePending_ = false;
  bool breakAfterTable_ = false;  // a paragraph break was made at tablePosition_
};

}  // namespace mzws::platform
