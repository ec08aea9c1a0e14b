#include "store/title_finder.h"

#include "text/keywords.h"

namespace mzws::store {

std::vector<int> findTitles(const Catalog& catalog, const std::vector<int>& positions,
                            std::string_view boxText, bool pinyin) {
  std::vector<int> found;
  const std::string keyword = text::titleKeyword(boxText);
  if (keyword.empty()) return found;
  const int size = catalog.size();
  for (int p : positions)
    if (p >= 0 && p < size && text::titleMatches(catalog.title(p), keyword, pinyin))
      found.push_back(p);
  return found;
}

}  // namespace mzws::store
