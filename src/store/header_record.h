#pragma once

#include <string>

#include "store/le.h"

namespace mzws::store {

// The book's open mode.
enum class OpenMode : std::uint8_t { Normal = 1, ReadOnly = 2, Browse = 3 };

// The 256-byte book header; every byte kept as read.
class HeaderRecord : public FixedRecord<256> {
 public:
  using FixedRecord::FixedRecord;

  // Byte offsets of the header's fields.
  enum : std::size_t {
    kGreeting = 0,
    kVersion = 21,
    kEntryCount = 56,
    kAuthor = 60,
    kDate = 76,
    kReserved92 = 92,
    kReserved96 = 96,
    kModeBytes = 107,
    kEditorColour = 120,
    kTreeColour = 124,
    kFiller128 = 128,
    kNoticeKey = 129,
    kOpenSlot = 130,
    kModifySlot = 150,
    kThirdSlot = 170,
    kCatalogSize = 196,
    kContentSize = 200,
    kRecordsSize = 204,
    kNoticeSize = 208,
    kLinkSize = 212,
    kCaptionSet = 216,
    kFloatingWindow = 218,
    kSkin = 219,
    kCheckByte = 227,
    kChecksum = 228,
    kFiller233 = 233,
    kMarker = 238,
  };

  // A header as a new book starts: greeting, author, H92 and H96 -1, marker and version.
  static HeaderRecord fresh();

  std::string version() const { return str(kVersion, 10); }
  void setVersion(const std::string& v) { setStr(kVersion, 10, v); }
  std::int32_t entryCount() const { return i32(kEntryCount); }
  std::string marker() const { return str(kMarker, 15); }
  std::int32_t catalogSize() const { return i32(kCatalogSize); }
  std::int32_t contentSectionSize() const { return i32(kContentSize); }
  std::int32_t recordsSize() const { return i32(kRecordsSize); }
  std::int32_t noticeSize() const { return i32(kNoticeSize); }
  std::int32_t linkSectionSize() const { return i32(kLinkSize); }
  std::uint8_t noticeKey() const { return u8(kNoticeKey); }
  std::uint8_t skin() const { return u8(kSkin); }

  // Sum of bytes 0..226 modulo the check modulus.
  std::uint8_t computeCheckByte() const;
  void updateCheckByte() { setU8(kCheckByte, computeCheckByte()); }
  bool checkByteValid() const { return u8(kCheckByte) == computeCheckByte(); }

  // The book marker is ours or one of its three siblings.
  bool markerAccepted() const;
};

}  // namespace mzws::store
