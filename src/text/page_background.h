#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace mzws::text {

// A page's text (ASCII-compatible bytes) with the book's web background picture "mzbkimage" +
// extension as the background of its body: in place of the body's own background when the
// file that one names does not exist (exists is asked with the name as written, "\" turned
// into "/"), otherwise added to the body tag. Nothing when the text stays as it is: it has no
// body, or the body's own background exists.
std::optional<std::string> withBookBackground(
    std::string_view page, std::string_view extension,
    const std::function<bool(const std::string& name)>& exists);

}  // namespace mzws::text
