#pragma once

#include <array>
#include <string>

#include "session/link_addresses.h"
#include "store/settings_block.h"

namespace mzws::session {

// The options of the software settings that the program reads while it runs, with their
// defaults; the settings store fills them from the settings file once it exists.
struct SoftwareOptions {
  // Copy the book file to "<path less its extension>#.bak" before saving over it.
  bool backupOnSave = true;
  // Store changed entry content without asking first.
  bool saveEditsWithoutAsking = false;
  // Store rich-text entries as plain text, with the plain-text marker and no links.
  bool plainTextStorage = false;
  // The default text format of new content (laid out as a book's text format record).
  store::TextFormatRecord textFormat = store::TextFormatRecord::defaults();
  // The icon new catalog entries get: 0 automatic, 1..10 a chosen one (stored as it + 2).
  int defaultIcon = 0;
  // Pages imported are not edited and their pictures never collected (for pages whose video,
  // music or scripts editing would break).
  bool pagesNotEditable = false;
  // Pages get no text copy, so full-text search passes them by.
  bool pagesWithoutTextCopy = false;
  // "不显示目录", "不显示搜索", "不显示书签", "不显示索引": side tabs left out of the catalog pane.
  std::array<bool, 4> hiddenTabs{};
  // The home page and the keyword service of links.
  LinkAddresses linkAddresses;
};

}  // namespace mzws::session
