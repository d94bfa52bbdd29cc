// decodeImageBlob dispatches by kind: PNG and JPEG blobs go to their decoders, and a decoder's
// error leaves no picture (not a half-filled one).
#include <gtest/gtest.h>

#include <string>

#include "ImageTestTools.h"
#include "plat/testing/ScopedTempFolder.h"
#include "ui/images/DecodeImageBlob.h"

namespace {

wxImage decodeBytes(const std::string& bytes) {
  std::vector<unsigned char> exact(bytes.begin(), bytes.end());
  return decodeImageBlob(exact.data(), static_cast<int>(exact.size()));
}

TEST(ImagesBlob, PngAndJpegBlobsDecodeAndDamagedOnesGiveNoPicture) {
  const std::string png =
      images_test::readBytes(images_test::fixturePath("png/palette8-trns-partial-15x8.png"));
  const wxImage fromPng = decodeBytes(png);
  ASSERT_TRUE(fromPng.IsOk());
  EXPECT_EQ(fromPng.GetWidth(), 15);
  EXPECT_TRUE(fromPng.HasAlpha());
  EXPECT_EQ(images_test::largestDifference(images_test::imagePixels(fromPng),
                                           images_test::magickPixels(images_test::fixturePath(
                                               "png/palette8-trns-partial-15x8.png"))),
            0);

  plat::testing::ScopedTempFolder folder("images-blob");
  const std::string source = folder.file("source.ppm");
  images_test::writeBytes(source, images_test::samplePpm(21, 9));
  const std::string jpeg = images_test::runTool("cjpeg " + images_test::shellQuoted(source));
  const wxImage fromJpeg = decodeBytes(jpeg);
  ASSERT_TRUE(fromJpeg.IsOk());
  EXPECT_EQ(fromJpeg.GetWidth(), 21);
  EXPECT_FALSE(fromJpeg.HasAlpha());

  // Cut after the first rows' data: the decoders have filled part of the buffer when they fail.
  EXPECT_FALSE(decodeBytes(png.substr(0, png.size() - 20)).IsOk());
  EXPECT_FALSE(decodeBytes(jpeg.substr(0, jpeg.size() - 40)).IsOk());
  // Refused colour layout (grey with alpha).
  EXPECT_FALSE(decodeBytes(images_test::readBytes(
                               images_test::fixturePath("png/refused/greyalpha8-5x4.png")))
                   .IsOk());
}

}  // namespace
