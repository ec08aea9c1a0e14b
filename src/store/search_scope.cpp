#include "store/search_scope.h"

#include <numeric>

namespace mzws::store {
namespace {

std::vector<int> positionsFrom(int first, int last) {
  std::vector<int> out(last >= first ? static_cast<std::size_t>(last - first + 1) : 0);
  std::iota(out.begin(), out.end(), first);
  return out;
}

}  // namespace

std::vector<int> searchPositions(const Catalog& catalog, SearchScope scope, int selected,
                                 const std::vector<int>& previousResults) {
  const int size = catalog.size();
  if (scope == SearchScope::InResults) {
    std::vector<int> out;
    out.reserve(previousResults.size());
    for (int p : previousResults)
      if (p >= 0 && p < size) out.push_back(p);
    return out;
  }
  if (scope == SearchScope::WholeBook || selected < 0 || selected >= size)
    return positionsFrom(0, size - 1);
  switch (scope) {
    case SearchScope::Branch:
      return positionsFrom(selected, catalog.branchEnd(selected));
    case SearchScope::After:
      return positionsFrom(selected, size - 1);
    case SearchScope::Before:
      return positionsFrom(0, selected);
    default:
      return positionsFrom(0, size - 1);
  }
}

}  // namespace mzws::store
