// Feeds arbitrary bytes to the link-table reader: the records, a lookup by every record's text
// and by a text taken from the input, and a change of each. It must finish without touching
// memory it does not own, and every record it reads (with a trimmed text) must be found again.
#include "text/link_table.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "text/bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  mzws::text::LinkTable table(bytes);
  for (const mzws::text::LinkRecord& r : table.records())
    if (r.text == mzws::text::trim(r.text) && !table.find(r.text)) std::abort();
  // A short text from the input's first bytes, looked up, replaced and removed.
  const std::string text = bytes.substr(0, size > 0 ? static_cast<std::size_t>(data[0] % 8) : 0);
  (void)table.targetOf(text);
  table.replace(text, bytes.substr(size / 2));
  table.remove(text);
  table.append(text, "target");
  if (!table.find(text)) std::abort();
  return 0;
}
