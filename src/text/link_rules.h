#pragma once

#include <string>
#include <string_view>

namespace mzws::text {

// The words that make an in-book link go to the previous, next or first entry when the link
// has no record (its target is its text).
enum class PageWord { None, Previous, Next, Home };
// "--webbot-prev--" (any case), "前一页", "上一页"; "--webbot-next--", "后一页", "下一页";
// "首页"; all trimmed, code page 936.
PageWord pageWord(std::string_view target);

// The target of an in-book link as it is looked up: a target holding "//" (an address the
// web view rewrote) loses its first two and its last character.
std::string inBookTarget(std::string_view target);

// Every byte of 0x80 or above and every "+" written as "%" and two upper-case hex digits.
std::string strtohexstr(std::string_view cp936);

// How a clicked address is opened (link1Click): mail and web addresses through the desktop,
// anything else (a keyword), and everything while new windows are asked for, by the browser.
enum class AddressWay { Desktop, Browser };
AddressWay addressWay(std::string_view address, bool newWindow);

// What the browser is given (ielinknewwindows). Without a browser an address lacking its
// scheme gets "http://" and goes to the desktop; with one, text that is no web address is
// looked up at the keyword service on keywordHost.
std::string browserAddress(std::string_view address, bool browserFound,
                           std::string_view keywordHost);

// Whether text begins with a web scheme or "www." (any case).
bool isWebAddress(std::string_view address);

}  // namespace mzws::text
