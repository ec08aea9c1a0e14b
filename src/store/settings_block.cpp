#include "store/settings_block.h"

#include "store/constants.h"
#include "text/cp936.h"

namespace mzws::store {

TextFormatRecord TextFormatRecord::defaults() {
  TextFormatRecord r;
  r.setStr(kFont, 50, text::cp936("宋体"));
  r.setI32(kSize, 10);
  r.setI32(kColour, 0);
  // start indent, offset, right indent, space before, space after, line-spacing value
  const std::int32_t para[6] = {0, 0, 0, 0, 1, 1};
  for (int i = 0; i < 6; ++i) r.setI32(kPara + 4 * i, para[i]);
  r.setStr(kVersion, 6, kWriterVersion);
  return r;
}

}  // namespace mzws::store
