#pragma once

#include <QIcon>
#include <array>

namespace mzws::navigate {

// The catalog's twelve node images: 1 an entry with children, 2 an entry without, 3 to 12 the
// ones an author can choose. Drawn by the program itself.
class CatalogIcons {
 public:
  // Number of images.
  static constexpr int kCount = 12;

  // Draws the twelve images (needs the GUI application).
  CatalogIcons();

  // The image with that number (1..12); an empty icon for any other number.
  QIcon icon(int number) const;

  // The image a record's icon field shows: 3..12 as stored, otherwise 1 with children and 2
  // without.
  static int shownNumber(int storedIcon, bool hasChildren);

 private:
  std::array<QIcon, kCount> icons_;
};

}  // namespace mzws::navigate
