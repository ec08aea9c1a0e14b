#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mzws::text {

// One record of a link table: a link's text and where it leads (code page 936, trimmed).
struct LinkRecord {
  std::string text;
  std::string target;
  bool operator==(const LinkRecord&) const = default;
};

// An entry's link table: records "??link!!" + text + "!@" + three-digit target length +
// target + "!!end??" one after another, perhaps after the marker "Haslink" or "haslink" that
// says the entry has links. Malformed records are never found; reading stops at the first
// one and never reads past the end.
class LinkTable {
 public:
  static constexpr std::string_view kOpen = "??link!!";
  static constexpr std::string_view kSeparator = "!@";
  static constexpr std::string_view kClose = "!!end??";
  // The longest target a record can state (three decimal digits).
  static constexpr std::size_t kMaxTarget = 999;
  // The markers of a table that needs no record: from the link dialog, and from the page and
  // annotation links.
  static constexpr std::string_view kDialogMarker = "Haslink";
  static constexpr std::string_view kInsertMarker = "haslink";

  LinkTable() = default;
  explicit LinkTable(std::string bytes) : bytes_(std::move(bytes)) {}

  const std::string& bytes() const { return bytes_; }
  bool empty() const { return bytes_.empty(); }

  // Where a record lies in the table and what it says.
  struct Found {
    std::size_t at = 0;      // offset of its opening marker
    std::size_t length = 0;  // bytes up to and including its closing marker
    std::string target;
  };
  // The first well-formed record for the link text (trimmed), found by the opening marker,
  // the text and the separator together.
  std::optional<Found> find(std::string_view linkText) const;
  // The target stored for the link text, or the text itself when it has no record.
  std::string targetOf(std::string_view linkText) const;

  // Replaces the whole record of the link text with one holding target; false when there is
  // none or the target does not fit.
  bool replace(std::string_view linkText, std::string_view target);
  // Removes the record of the link text; false when there is none.
  bool remove(std::string_view linkText);
  // Appends a record; false (and nothing appended) when the target does not fit.
  bool append(std::string_view linkText, std::string_view target);
  // Gives an empty table the marker, so that it is stored although it holds no record.
  void markIfEmpty(std::string_view marker);

  // The records from the start, after a leading marker, as far as they are well-formed.
  std::vector<LinkRecord> records() const;

  // Whether a target (trimmed) fits a record.
  static bool fits(std::string_view target);
  // One record's bytes; the target must fit.
  static std::string record(std::string_view linkText, std::string_view target);

 private:
  // The length of a well-formed record whose separator ends at `digits`, its target in
  // *target; 0 when the bytes there are no record.
  std::size_t recordEnd(std::size_t at, std::size_t digits, std::string* target) const;

  std::string bytes_;
};

}  // namespace mzws::text
