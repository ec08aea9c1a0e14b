#include "store/catalog_entry.h"

namespace mzws::store {

CatalogEntry CatalogEntry::fresh() {
  CatalogEntry e;
  e.setPackForm(1);
  return e;
}

}  // namespace mzws::store
