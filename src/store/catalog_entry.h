#pragma once

#include <cstdint>

#include "store/le.h"

namespace mzws::store {

// The entry's document kind, one byte of its record.
enum class ContentKind : std::uint8_t {
  RichText = 0,
  WebArchive = 1,
  WordDocument = 2,
  ExcelWorkbook = 3,
  PdfDocument = 4,
  HelpFile = 5,
  ProgramFile = 6,
  Slideshow = 7,
  WebPage = 10,
  JpegPicture = 11,
  GifPicture = 12,
  FlashMovie = 13,
};

// True for the kinds whose content item carries 30 bytes of kind data (a name field).
inline bool hasKindData(std::uint8_t kind) { return kind >= 4 && kind <= 6; }

// The 56-byte record of one catalog entry; unknown and reserved bytes are kept as read.
class CatalogEntry : public FixedRecord<56> {
 public:
  using FixedRecord::FixedRecord;

  // A record as a new entry starts: packed form, everything else empty.
  static CatalogEntry fresh();

  std::int32_t contentOffset() const { return i32(0); }
  void setContentOffset(std::int32_t v) { setI32(0, v); }
  // -1 marks plain-text storage (kind 0) or a picture opened in its own window (11, 12).
  std::int32_t linkOffset() const { return i32(4); }
  void setLinkOffset(std::int32_t v) { setI32(4, v); }
  std::int32_t linkSize() const { return i32(8); }
  void setLinkSize(std::int32_t v) { setI32(8, v); }
  bool bookmarked() const { return u8(12) == 1; }
  void setBookmarked(bool b) { setU8(12, b ? 1 : 0); }
  std::uint8_t kind() const { return u8(14); }
  void setKind(std::uint8_t k) { setU8(14, k); }
  void setKind(ContentKind k) { setU8(14, static_cast<std::uint8_t>(k)); }
  // 0 book file, 1 work folder, n >= 2 other source file n.
  std::uint8_t contentStore() const { return u8(15); }
  void setContentStore(std::uint8_t v) { setU8(15, v); }
  std::int32_t contentSize() const { return i32(16); }
  void setContentSize(std::int32_t v) { setI32(16, v); }
  std::uint8_t icon() const { return u8(20); }
  void setIcon(std::uint8_t v) { setU8(20, v); }
  std::int32_t musicOffset() const { return i32(24); }
  void setMusicOffset(std::int32_t v) { setI32(24, v); }
  std::int32_t musicSize() const { return i32(28); }
  void setMusicSize(std::int32_t v) { setI32(28, v); }
  std::uint8_t musicType() const { return u8(32); }
  void setMusicType(std::uint8_t v) { setU8(32, v); }
  // Units digit: music store (0 book file, else work folder); tens digit 1: word wrap off.
  std::uint8_t musicStoreWrap() const { return u8(33); }
  void setMusicStoreWrap(std::uint8_t v) { setU8(33, v); }
  bool musicInWorkFolder() const { return musicStoreWrap() % 10 != 0; }
  bool wordWrapOff() const { return musicStoreWrap() / 10 == 1; }
  std::int32_t plainTextSize() const { return i32(36); }
  void setPlainTextSize(std::int32_t v) { setI32(36, v); }
  // 1, 4: content packed (0, 3: old scrambled form); 3, 4: music packed (0, 1: raw).
  std::uint8_t packForm() const { return u8(40); }
  void setPackForm(std::uint8_t v) { setU8(40, v); }
  bool contentPacked() const { return packForm() == 1 || packForm() == 4; }
  bool musicPacked() const { return packForm() == 3 || packForm() == 4; }
  bool noCopy() const { return u8(41) == 1; }
  void setNoCopy(bool b) { setU8(41, b ? 1 : 0); }
  std::int32_t propsSize() const { return i32(44); }
  void setPropsSize(std::int32_t v) { setI32(44, v); }
  std::int32_t propsOffset() const { return i32(48); }
  void setPropsOffset(std::int32_t v) { setI32(48, v); }
  std::uint8_t propsStore() const { return u8(52); }
  void setPropsStore(std::uint8_t v) { setU8(52, v); }

  // Plain-text marker of a rich-text entry.
  bool plainTextMarker() const { return linkOffset() == -1; }
  // Whether the record carries a link-table item the writer copies.
  bool hasLinkItem() const { return linkOffset() > 0 && linkSize() > 0 && kind() == 0; }
  // Bytes of the content item: lead word, kind data, payload.
  std::int64_t contentItemSize() const {
    return contentSize() > 0 ? 4 + (hasKindData(kind()) ? 30 : 0) + std::int64_t{contentSize()} : 0;
  }
};

}  // namespace mzws::store
