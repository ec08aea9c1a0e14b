#include "platform/dib_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace mzws::platform {
namespace {

void put16(std::string& s, std::uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& s, std::uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

// A BITMAPINFOHEADER DIB; rows are given bottom-up unless height is negative, each row
// already padded to 4 bytes.
std::string dib(int width, int height, int bpp, const std::vector<std::uint32_t>& palette,
                const std::string& rows, std::uint32_t compression = 0,
                const std::vector<std::uint32_t>& masks = {}) {
  std::string s;
  put32(s, 40);
  put32(s, static_cast<std::uint32_t>(width));
  put32(s, static_cast<std::uint32_t>(height));
  put16(s, 1);
  put16(s, static_cast<std::uint32_t>(bpp));
  put32(s, compression);
  put32(s, static_cast<std::uint32_t>(rows.size()));
  put32(s, 2835);
  put32(s, 2835);
  put32(s, static_cast<std::uint32_t>(palette.size()));
  put32(s, 0);
  for (std::uint32_t m : masks) put32(s, m);
  for (std::uint32_t c : palette) put32(s, c);  // 0x00RRGGBB is B, G, R, 0 in memory
  return s + rows;
}

std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

struct DibCase {
  const char* name;
  std::string data;
  std::vector<QRgb> pixels;  // top row first, left to right
  int width;
};

class DibDecode : public ::testing::TestWithParam<DibCase> {};

TEST_P(DibDecode, GivesThePixels) {
  const DibCase& c = GetParam();
  QImage image = DibImage::decode(c.data);
  ASSERT_FALSE(image.isNull());
  ASSERT_EQ(image.width(), c.width);
  ASSERT_EQ(image.height() * c.width, static_cast<int>(c.pixels.size()));
  for (std::size_t i = 0; i < c.pixels.size(); ++i) {
    int x = static_cast<int>(i) % c.width, y = static_cast<int>(i) / c.width;
    EXPECT_EQ(image.pixel(x, y) & 0xFFFFFF, c.pixels[i] & 0xFFFFFF) << "pixel " << x << "," << y;
  }
}

const QRgb kRed = qRgb(255, 0, 0), kGreen = qRgb(0, 255, 0), kBlue = qRgb(0, 0, 255),
           kWhite = qRgb(255, 255, 255), kBlack = qRgb(0, 0, 0);

INSTANTIATE_TEST_SUITE_P(
    Kinds, DibDecode,
    ::testing::Values(
        // 24 bits, bottom-up: the second row in the data is the top one.
        DibCase{"rgb24",
                dib(2, 2, 24, {},
                    bytes({0, 0, 255, 0, 255, 0, 0, 0,  //
                           255, 0, 0, 0, 0, 0, 0, 0})),
                {kBlue, kBlack, kRed, kGreen},
                2},
        DibCase{"topdown24",
                dib(2, -2, 24, {},
                    bytes({0, 0, 255, 0, 255, 0, 0, 0,  //
                           255, 0, 0, 0, 0, 0, 0, 0})),
                {kRed, kGreen, kBlue, kBlack},
                2},
        DibCase{"mono",
                dib(3, 1, 1, {0x000000, 0xFFFFFF}, bytes({0xA0, 0, 0, 0})),
                {kWhite, kBlack, kWhite},
                3},
        DibCase{"palette4",
                dib(2, 1, 4, {0xFF0000, 0x00FF00, 0x0000FF}, bytes({0x21, 0, 0, 0})),
                {kBlue, kGreen},
                2},
        DibCase{
            "palette8", dib(2, 1, 8, {0xFF0000, 0x00FF00}, bytes({1, 0, 0, 0})), {kGreen, kRed}, 2},
        DibCase{"rgb555", dib(2, 1, 16, {}, bytes({0x00, 0x7C, 0x1F, 0x00})), {kRed, kBlue}, 2},
        DibCase{"bitfields565",
                dib(1, 1, 16, {}, bytes({0xE0, 0x07, 0, 0}), 3, {0xF800, 0x07E0, 0x001F}),
                {kGreen},
                1},
        DibCase{"rgb32", dib(1, 1, 32, {}, bytes({255, 0, 0, 0})), {kBlue}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DibDecode, RejectsDamagedHeadersAndShortData) {
  std::string good = dib(2, 2, 24, {}, std::string(16, '\0'));
  const std::string cases[] = {
      "",
      good.substr(0, 30),                             // header cut off
      good.substr(0, good.size() - 1),                // last row short
      dib(0, 2, 24, {}, std::string(16, '\0')),       // no width
      dib(100000, 1, 24, {}, std::string(16, '\0')),  // absurd width, few bytes
      dib(2, 2, 7, {}, std::string(16, '\0')),        // no such depth
  };
  for (const std::string& c : cases) EXPECT_TRUE(DibImage::decode(c).isNull()) << c.size();
  std::string header = good;
  header[1] = '\x7F';  // header size larger than the data
  EXPECT_TRUE(DibImage::decode(header).isNull());
  std::string palette = good;
  palette[35] = '\x10';  // a colour table far past the end
  EXPECT_TRUE(DibImage::decode(palette).isNull());
}

TEST(DibDecode, EveryCutOfABitmapIsRejectedOrComplete) {
  std::string whole = dib(3, 2, 8, {0xFF0000, 0x00FF00, 0x0000FF}, bytes({0, 1, 2, 0, 2, 1, 0, 0}));
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    EXPECT_TRUE(DibImage::decode(std::string_view(whole).substr(0, cut)).isNull()) << cut;
  }
  EXPECT_FALSE(DibImage::decode(whole).isNull());
}

TEST(DibDecode, DeviceBitmapDepthFollowsTheByteCount) {
  // 2x1 at 24 bits: rows padded to 16 bits give 6 bytes.
  QImage colour = DibImage::decodeDeviceBitmap(bytes({0, 0, 255, 255, 0, 0}), 2, 1);
  ASSERT_FALSE(colour.isNull());
  EXPECT_EQ(colour.pixel(0, 0) & 0xFFFFFF, kRed & 0xFFFFFF);
  EXPECT_EQ(colour.pixel(1, 0) & 0xFFFFFF, kBlue & 0xFFFFFF);
  QImage mono = DibImage::decodeDeviceBitmap(bytes({0x80, 0}), 2, 1);
  ASSERT_FALSE(mono.isNull());
  EXPECT_EQ(mono.pixel(0, 0) & 0xFFFFFF, kWhite & 0xFFFFFF);
  EXPECT_TRUE(DibImage::decodeDeviceBitmap(bytes({1, 2, 3}), 2, 1).isNull());
  EXPECT_TRUE(DibImage::decodeDeviceBitmap("", 0, 0).isNull());
}

}  // namespace
}  // namespace mzws::platform
