#pragma once

#include <string>
#include <string_view>

namespace mzws::text {

// The plain text the rich-text control hands out after being given code page 936 plain text:
// every line break (CR LF, CR or LF) as CR LF, and bytes that form no character as '?'.
std::string controlPlainText(std::string_view cp936);

// The plain text the control hands out after loading bytes from memory: RTF when they begin
// with "{\rtf" (made plain as the RTF reader does), else plain text as controlPlainText gives.
std::string controlText(std::string_view loaded);

}  // namespace mzws::text
