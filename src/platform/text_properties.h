#pragma once

#include <QTextFormat>

namespace mzws::platform {

// Format properties the RTF reader and writer keep beside what Qt shows, so that a document
// read from RTF is written back with the same values.
enum TextProperty : int {
  // int: the \fcharsetN of the run's font (134 = code page 936).
  FontCharsetProperty = QTextFormat::UserProperty + 1,
  // int: the vertical offset in half points (\upN positive, \dnN negative); Qt shows it through
  // the baseline offset, which is a percentage of the font size.
  OffsetHalfPointsProperty,
  // QString: "emf", "wmf", "png" or "jpeg" when the picture's original bytes are kept.
  PictureKindProperty,
  // QByteArray: the picture's original bytes, written back unchanged.
  PictureDataProperty,
  // int: the picture's \picwN and \pichN as read (metafiles give them in 0.01 mm).
  PictureWidthProperty,
  PictureHeightProperty,
  // bool, on a table cell: the cell only fills out a row that RTF gave fewer cells.
  FillerCellProperty,
};

}  // namespace mzws::platform
