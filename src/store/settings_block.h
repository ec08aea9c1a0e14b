#pragma once

#include <string>

#include "store/le.h"

namespace mzws::store {

// The 656-byte settings block of a book; every byte kept as read.
class SettingsBlock : public FixedRecord<656> {
 public:
  using FixedRecord::FixedRecord;

  // Byte offsets of the block's fields.
  enum : std::size_t {
    kCaption = 0,
    kTitle = 129,
    kFlagBase = 150,
    kFlagsA = 151,
    kFiller159 = 159,
    kFlagsB = 170,
    kWindow = 180,
    kColours = 196,
    kCoverSize = 220,
    kCoverClickDelay = 224,
    kCoverCloseDelay = 228,
    kAnnotationSize = 232,
    kTreeFont = 236,
    kTreeFontSize = 260,
    kTreeFontColour = 264,
    kNotesName = 268,
    kNotesFlag = 289,
    kAnnotationFlag = 290,
    kBannerSize = 292,
    kMusicSize = 296,
    kItemsSum = 300,
    kMusicOn = 304,
    kUpgradeSlot = 305,
    kSavedMode = 324,
    kWebBackSize = 328,
    kWebBackType = 332,
    kPropsSize = 336,
    kCoverKind = 340,
    kStartupLinkSize = 348,
    kStartupLinksOn = 352,
    kShowFontBrowse = 354,
    kHidePrev = 355,
    kHideNext = 356,
    kNoAutoScroll = 357,
    kScrollSpeed = 358,
    kDisplayOptions = 359,
    kHideToolbar = 364,
    kFileSetSize = 368,
    kHideFontButton = 372,
    kPackedSite = 373,
  };

  std::string caption() const { return str(kCaption, 128); }
  std::string title() const { return str(kTitle, 20); }
  std::string notesName() const { return str(kNotesName, 20); }
  std::int32_t coverSize() const { return i32(kCoverSize); }
  std::int32_t annotationSize() const { return i32(kAnnotationSize); }
  std::int32_t bannerSize() const { return i32(kBannerSize); }
  std::int32_t musicSectionSize() const { return i32(kMusicSize); }
  std::int32_t webBackSize() const { return i32(kWebBackSize); }
  std::int32_t propsSectionSize() const { return i32(kPropsSize); }
  std::int32_t startupLinkSize() const { return i32(kStartupLinkSize); }
  std::int32_t fileSetSize() const { return i32(kFileSetSize); }
};

// The 396-byte text format record: the book's default font and paragraph format.
class TextFormatRecord : public FixedRecord<396> {
 public:
  using FixedRecord::FixedRecord;

  enum : std::size_t {
    kFont = 0,
    kSize = 52,
    kColour = 56,
    kExtra = 60,
    kPara = 64,
    kVersion = 88
  };

  // The initial software default: "宋体", 10 points, black, space after 1, line value 1.
  static TextFormatRecord defaults();
};

}  // namespace mzws::store
