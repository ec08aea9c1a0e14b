#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "store/book.h"

namespace mzws::store {

// The kind a file takes from its lower-cased extension; nothing when none applies.
std::optional<ContentKind> kindForExtension(const std::string& lowerExtension);

// A content item made ready off the book (thread-safe), to be committed in catalog order.
struct PreparedContent {
  ContentKind kind = ContentKind::RichText;
  std::string item;              // lead word, kind data, packed document, text copy
  std::int32_t contentSize = 0;  // payload size (item without lead word and kind data)
  std::int32_t plainTextSize = 0;
  bool plainTextMarker = false;  // stored as plain text (LinkOffset -1)
  std::string linkItem;          // lead word + packed link table, empty when none
};

// Prepares content items and stores them into entries (work-folder stores).
class EntryStore {
 public:
  // Plain text (code page 936) stored with the plain-text marker.
  static PreparedContent preparePlainText(std::string_view cp936Text);
  // Rich text (RTF) with an optional link table and text copy.
  static PreparedContent prepareRichText(std::string_view rtf, std::string_view linkTable = {},
                                         std::string_view textCopy = {});
  // A document file stored whole as its kind (".txt" as plain text); 30-byte name field for
  // ".pdf", ".chm" and ".exe".
  static PreparedContent prepareFile(const std::filesystem::path& file, ContentKind kind);
  // A web page with its companion folder, and an optional text copy.
  static PreparedContent prepareWebPage(const std::filesystem::path& page,
                                        std::string_view textCopy = {});

  // Appends a prepared item to the book's stores and points the entry's record at it.
  static void commit(Book& book, int position, const PreparedContent& content);

  // Gives the entry background music (type 1 ".mid", 2 ".mp3", 3 ".avi"), packed.
  static void setMusic(Book& book, int position, std::string_view music, std::uint8_t type);
  // Gives the entry a properties item (packed).
  static void setProperties(Book& book, int position, std::string_view properties);

  // Runs jobs on all cores, at most a few jobs and about 256 MiB of results ahead of the
  // consumer, and hands their results to consume in job order.
  static void prepareInOrder(std::size_t count,
                             const std::function<PreparedContent(std::size_t)>& job,
                             const std::function<void(std::size_t, PreparedContent&&)>& consume,
                             unsigned threads = 0);
};

// The 30-byte name field: hours, minutes, seconds (2 digits each), milliseconds (3), year
// within the century, month and day (2 each), then 15 zero bytes.
std::string makeKindNameField();

}  // namespace mzws::store
