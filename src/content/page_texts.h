#pragma once

#include <string>

namespace mzws::content {

// The texts the content engine writes into generated pages, as code page 936 bytes.
namespace pagetexts {

// The one-picture page of a picture entry at position (lines joined by LF, none at the end).
std::string picturePage(int position, bool gif);

// The blank-page template: CR LF after every line; with a background extension (".jpg",
// ".bmp" or ".gif") the body names the book's web background picture.
std::string blankTemplate(const std::string& backgroundExtension);

// The reader's scroll script: double click starts scrolling every speedMs milliseconds, a
// click stops it; with copy protection it also refuses selection, keys and right clicks.
std::string scrollScript(int speedMs, bool copyProtected);

// The copy-protection script for pages without scrolling.
std::string copyScript();

// The scroll speed to use: values below 1 or above 200 become 25.
int scrollSpeed(int stored);

}  // namespace pagetexts
}  // namespace mzws::content
