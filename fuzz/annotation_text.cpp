// Feeds arbitrary bytes to the annotation text as a book's annotation list: every function
// must finish without touching memory it does not own, and a name the list reads must be found.
#include "text/annotation_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace mzws::text;
  std::string text(reinterpret_cast<const char*>(data), size);
  const auto records = listAnnotations(text);
  // A few names, so that a long list stays linear.
  for (std::size_t i = 0; i < records.size() && i < 4; ++i) {
    if (!findAnnotation(text, records[i].name)) std::abort();
    std::string edited = text;
    if (!removeAnnotation(edited, records[i].name) || edited.size() >= text.size()) std::abort();
    appendAnnotation(edited, records[i].name, records[i].text);
  }
  // The first line as a name, whatever it holds.
  const std::string_view first = std::string_view(text).substr(0, text.find('\n'));
  (void)findAnnotation(text, first.substr(0, 64));
  return 0;
}
