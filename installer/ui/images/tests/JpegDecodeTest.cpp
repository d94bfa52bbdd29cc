// The JPEG decoder against the JPEG library's own djpeg: files written by cjpeg, jpegtran and
// ImageMagick must give exactly djpeg's pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ImageTestTools.h"
#include "plat/testing/ScopedTempFolder.h"
#include "ui/images/ImageLoader.h"

namespace {

using images_test::imagePixels;
using images_test::largestDifference;
using images_test::Pixels;
using images_test::readBytes;
using images_test::readPnm;
using images_test::runTool;
using images_test::shellQuoted;

struct Decoded {
  int code = -1;
  wxImage image;
};

Decoded decode(const std::string& bytes) {
  // An exact heap copy, so a read past the end is caught by the address sanitizer.
  std::vector<unsigned char> exact(bytes.begin(), bytes.end());
  wxImageBuffer buffer;
  Decoded d;
  TUtils::ErrorChain chain =
      ImageLoader::LoadJPGArray(exact.data(), static_cast<int>(exact.size()), &buffer);
  d.code = chain.codeAt(0);
  if (d.code == 0) d.image = buffer.toImage();
  return d;
}

class ImagesJpeg : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = folder_.file("source.ppm");
    images_test::writeBytes(source_, images_test::samplePpm(45, 29));
  }
  // Runs a shell command with SRC naming the source picture; the JPEG comes on its output.
  std::string make(const std::string& command) {
    return runTool("SRC=" + shellQuoted(source_) + "; " + command);
  }
  Pixels djpeg(const std::string& jpeg) {
    const std::string path = folder_.file("reference.jpg");
    images_test::writeBytes(path, jpeg);
    return readPnm(runTool("djpeg -pnm " + shellQuoted(path)));
  }

  plat::testing::ScopedTempFolder folder_{"images-jpeg"};
  std::string source_;
};

TEST_F(ImagesJpeg, GivesExactlyThePixelsOfDjpeg) {
  struct Case {
    const char* name;
    const char* command;
    bool alpha;  // four components come with alpha bytes (all opaque)
  };
  const Case cases[] = {
      {"baseline", "cjpeg -quality 85 \"$SRC\"", false},
      {"progressive", "cjpeg -progressive \"$SRC\"", false},
      {"greyscale", "cjpeg -grayscale \"$SRC\"", false},
      {"restart marker every row", "cjpeg -restart 1 \"$SRC\"", false},
      {"restart marker every block", "cjpeg -restart 1B -sample 1x1 \"$SRC\"", false},
      {"arithmetic coding", "cjpeg -arithmetic \"$SRC\"", false},
      {"progressive arithmetic greyscale", "cjpeg -progressive -arithmetic -grayscale \"$SRC\"",
       false},
      {"optimised Huffman tables, 4:2:2", "cjpeg -optimize -sample 2x1 -quality 30 \"$SRC\"",
       false},
      {"jpegtran: rotated, progressive", "cjpeg \"$SRC\" | jpegtran -rotate 90 -progressive",
       false},
      {"jpegtran: transposed, arithmetic", "cjpeg \"$SRC\" | jpegtran -transpose -arithmetic",
       false},
      {"ImageMagick: CMYK", "convert \"$SRC\" -colorspace CMYK -quality 90 jpg:-", true},
      {"ImageMagick: CMYK progressive",
       "convert \"$SRC\" -colorspace CMYK -interlace JPEG -sampling-factor 2x2 jpg:-", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string jpeg = make(c.command);
    ASSERT_GT(jpeg.size(), 100u);
    const Pixels reference = djpeg(jpeg);
    const Decoded d = decode(jpeg);
    ASSERT_EQ(d.code, 0);
    EXPECT_EQ(d.image.HasAlpha(), c.alpha);
    EXPECT_EQ(largestDifference(imagePixels(d.image), reference), 0);
  }
}

// Offset of the first frame header (SOF0/SOF2) in a JPEG, after its marker.
size_t frameHeader(const std::string& jpeg) {
  for (size_t i = 2; i + 1 < jpeg.size(); ++i) {
    if (static_cast<unsigned char>(jpeg[i]) == 0xFF &&
        (static_cast<unsigned char>(jpeg[i + 1]) == 0xC0 ||
         static_cast<unsigned char>(jpeg[i + 1]) == 0xC2)) {
      return i + 2;
    }
  }
  ADD_FAILURE() << "no frame header";
  return 0;
}

// The JPEG with the frame header claiming another size.
std::string withSize(std::string jpeg, int width, int height) {
  const size_t at = frameHeader(jpeg) + 3;  // length (2), precision (1), then height, width
  jpeg[at] = static_cast<char>(height >> 8);
  jpeg[at + 1] = static_cast<char>(height);
  jpeg[at + 2] = static_cast<char>(width >> 8);
  jpeg[at + 3] = static_cast<char>(width);
  return jpeg;
}

TEST_F(ImagesJpeg, DamagedOrRefusedDataFailsWithItsCode) {
  const std::string good = make("cjpeg \"$SRC\"");
  const std::string soi("\xFF\xD8", 2);
  struct Case {
    const char* name;
    std::string bytes;
    int code;
  };
  const Case cases[] = {
      {"cut in the middle", good.substr(0, good.size() / 2), 3},
      {"cut after the headers", good.substr(0, frameHeader(good) + 40), 3},
      {"start of image only", soi, 3},
      {"garbage after the start", soi + std::string(64, '\x55'), 3},
      // A segment longer than the data: the skip stops at the end instead of running past it.
      {"segment longer than the data", soi + std::string("\xFF\xE1\x7F\xFF\x01\x02", 6), 3},
      {"zero height", withSize(good, 45, 0), 3},
      {"60000 x 60000", withSize(good, 60000, 60000), 5},
      {"6400 wide", withSize(good, 6400, 29), 5},
      {"6400 high", withSize(good, 45, 6400), 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(c.bytes).code, c.code);
  }
}

TEST(ImagesJpegNull, NoDataIsATaggedAllocationError) {
  wxImageBuffer buffer;
  const char data[] = "\xFF\xD8";
  for (int size : {0, -5}) {
    const TUtils::ErrorChain chain =
        ImageLoader::LoadJPGArray(size ? data : nullptr, size, &buffer);
    ASSERT_NE(chain.newest(), nullptr);
    EXPECT_EQ(chain.codeAt(0), 4);
    EXPECT_STREQ(chain.newest()->tag, "ImageLoader::LoadJPGArray");
    EXPECT_EQ(chain.newest()->message, "Can't read NULL JPEG data");
  }
  const TUtils::ErrorChain chain = ImageLoader::LoadJPGArray(nullptr, 10, &buffer);
  EXPECT_EQ(chain.codeAt(0), 4);
  // A format error carries the code's name and no tag.
  const TUtils::ErrorChain bad = ImageLoader::LoadJPGArray(data, 2, &buffer);
  ASSERT_NE(bad.newest(), nullptr);
  EXPECT_EQ(bad.newest()->tag, nullptr);
  EXPECT_EQ(bad.newest()->message, "error in file format");
}

}  // namespace
