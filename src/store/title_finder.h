#pragma once

#include <string_view>
#include <vector>

#include "store/catalog.h"

namespace mzws::store {

// The positions, among `positions` and in their order, whose titles match the title-search
// keyword box text (trimmed and upper-cased first; by pinyin initials too when asked). A
// blank keyword finds nothing: the caller shows "查找的关键词不能为空!" before searching.
std::vector<int> findTitles(const Catalog& catalog, const std::vector<int>& positions,
                            std::string_view boxText, bool pinyin);

}  // namespace mzws::store
