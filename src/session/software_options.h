#pragma once

namespace mzws::session {

// The options of the software settings that the program reads while it runs, with their
// defaults; the settings store fills them from the settings file once it exists.
struct SoftwareOptions {
  // Copy the book file to "<path less its extension>#.bak" before saving over it.
  bool backupOnSave = true;
  // Store changed entry content without asking first.
  bool saveEditsWithoutAsking = false;
};

}  // namespace mzws::session
