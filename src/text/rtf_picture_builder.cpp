#include "text/rtf_picture_builder.h"

#include <algorithm>
#include <utility>

namespace mzws::text::rtf {
namespace {

constexpr int kMaxPixels = 1'000'000;
constexpr int kMaxTwips = 1'000'000;
constexpr int kMaxScale = 10'000;

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void PictureBuilder::start() {
  picture_ = {};
  nibble_ = -1;
}

void PictureBuilder::word(ControlWord w, const Token& token) {
  using K = Picture::Kind;
  using W = ControlWord;
  int p = token.hasParam ? token.param : 0;
  int scale = token.hasParam ? std::clamp(p, 1, kMaxScale) : 100;
  switch (w) {
    case W::DiBitmap:
      picture_.kind = K::Dib;
      break;
    case W::WBitmap:
      picture_.kind = K::WindowsBitmap;
      break;
    case W::PngBlip:
      picture_.kind = K::Png;
      break;
    case W::JpegBlip:
      picture_.kind = K::Jpeg;
      break;
    case W::EmfBlip:
      picture_.kind = K::Emf;
      break;
    case W::WMetafile:
      picture_.kind = K::Wmf;
      break;
    case W::OtherPicture:
      picture_.kind = K::Unknown;
      break;
    case W::PicW:
      picture_.widthPixels = std::clamp(p, 0, kMaxPixels);
      break;
    case W::PicH:
      picture_.heightPixels = std::clamp(p, 0, kMaxPixels);
      break;
    case W::PicWGoal:
      picture_.goalWidth = std::clamp(p, 0, kMaxTwips);
      break;
    case W::PicHGoal:
      picture_.goalHeight = std::clamp(p, 0, kMaxTwips);
      break;
    case W::PicScaleX:
      picture_.scaleX = scale;
      break;
    case W::PicScaleY:
      picture_.scaleY = scale;
      break;
    default:
      break;
  }
}

void PictureBuilder::hex(std::string_view text) {
  for (char c : text) {
    int h = hexValue(c);
    if (h < 0) continue;
    if (nibble_ < 0) {
      nibble_ = h;
    } else {
      picture_.data.push_back(static_cast<char>(nibble_ << 4 | h));
      nibble_ = -1;
    }
  }
}

void PictureBuilder::binary(std::string_view bytes) {
  picture_.data.append(bytes);
  nibble_ = -1;
}

Picture PictureBuilder::take() {
  Picture out = std::move(picture_);
  start();
  return out;
}

}  // namespace mzws::text::rtf
