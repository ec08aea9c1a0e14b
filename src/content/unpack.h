#pragma once

#include <QString>
#include <functional>
#include <string>
#include <string_view>

class QSaveFile;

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

// Writes a file through a temporary beside it that takes its place only when complete, so a
// failure (or a writer that cancels) leaves what the file held. Returns why it failed, empty on
// success.
QString replaceFile(const QString& path, const std::function<void(QSaveFile&)>& write);
QString replaceFile(const QString& path, std::string_view bytes);
// Copies a file over another in the same way.
QString copyOver(const QString& from, const QString& to);
// Copies a file of the run to another of the run (0600, as writeBytes); returns why it failed,
// empty on success.
QString copyPrivately(const QString& from, const QString& to);

}  // namespace mzws::content
