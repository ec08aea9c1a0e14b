// Feeds arbitrary bytes to the RTF reader through the plain-text sink: it must finish, in
// linear time, without touching memory it does not own.
#include "text/rtf_reader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/rtf_plain_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mzws::text::rtf::PlainTextSink sink;
  mzws::text::rtf::read(std::string_view(reinterpret_cast<const char*>(data), size), sink);
  return 0;
}
