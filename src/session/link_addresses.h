#pragma once

#include <string>

namespace mzws::session {

// Where links lead that name no address of their own. Settings of ours; these are the
// defaults.
struct LinkAddresses {
  // What an empty address opens: the program's home page.
  std::string homePage = "http://www.mzws.example/";
  // The host of the keyword service that looks up a link's text that is no web address.
  std::string keywordHost = "keyword.mzws.example";
};

}  // namespace mzws::session
