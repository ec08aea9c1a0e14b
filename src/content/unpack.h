#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace mzws::store {
class EntryData;
}

namespace mzws::content {

// Unpacks an entry's document (without its text copy) into a file of the run, replacing it; the
// file is the user's alone (0600). Throws mzws::Error when the item is damaged or the file
// cannot be written.
void unpackDocument(const store::EntryData& data, const QString& path);

// What showing an entry unpacks: a rich-text document whole for the editor (returned), any
// other document but a web page into file. Throws mzws::Error when an item is damaged or
// states more than may be held.
std::string unpackForShowing(const store::EntryData& data, const QString& file);

// Writes bytes to a file of the run, replacing it (0600); false when it cannot be written.
bool writeBytes(const QString& path, std::string_view bytes);

}  // namespace mzws::content
