#pragma once

#include <vector>

#include "store/catalog.h"

namespace mzws::store {

// Which catalog entries a title or full-text search scans.
enum class SearchScope {
  WholeBook,  // no advanced options: every position
  Branch,     // "搜索当前目录及其子目录": the selected entry and its descendants
  After,      // "搜索当前目录之后的目录": the selected entry to the end
  Before,     // "搜索当前目录之前的目录": the start to the selected entry
  InResults,  // "在结果中搜索": the positions of the previous results, in their order
};

// The catalog positions a search scans, in scan order. `selected` is the selected entry's
// position (ignored for WholeBook and InResults; outside the catalog it means the whole
// book). Previous results outside the catalog are dropped, so a stale result array never
// reaches past the catalog. An empty list means the search does nothing.
std::vector<int> searchPositions(const Catalog& catalog, SearchScope scope, int selected,
                                 const std::vector<int>& previousResults = {});

}  // namespace mzws::store
