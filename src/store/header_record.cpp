#include "store/header_record.h"

#include "store/constants.h"
#include "text/cp936.h"

namespace mzws::store {

HeaderRecord HeaderRecord::fresh() {
  HeaderRecord h;
  h.setStr(kGreeting, 20, text::cp936("欢迎使用墨舟文书"));
  h.setVersion(kWriterVersion);
  h.setStr(kAuthor, 15, text::cp936("未知者"));
  h.setI32(kReserved92, -1);
  h.setI32(kReserved96, -1);
  h.setStr(kMarker, 15, kBookMarker);
  return h;
}

std::uint8_t HeaderRecord::computeCheckByte() const {
  unsigned sum = 0;
  for (std::size_t i = 0; i < kCheckByte; ++i) sum += data()[i];
  return static_cast<std::uint8_t>(sum % kHeaderCheckModulus);
}

bool HeaderRecord::markerAccepted() const {
  const std::string m = marker();
  return m == kBookMarker || m == "!!!mqachina!!!" || m == "!!!mrbchina!!!" ||
         m == "!!!mscchina!!!";
}

}  // namespace mzws::store
