// The PNG decoder against ImageMagick: files of every colour type and depth written by ImageMagick,
// and the committed set of varied files in fixtures/png, must give ImageMagick's pixels (within 1
// on 16-bit samples, which the two round differently).
#include <gtest/gtest.h>
#include <zlib.h>

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ImageTestTools.h"
#include "plat/testing/ScopedTempFolder.h"
#include "ui/images/ImageLoader.h"

namespace {

using images_test::imagePixels;
using images_test::largestDifference;
using images_test::readBytes;
using images_test::shellQuoted;

// Result of one decoding. The image is set only when code is 0; the initial -1 is none of the
// codes the tests expect.
struct Decoded {
  int code = -1;
  wxImage image;
};

// Runs the loader on a byte string and reduces its error chain to the first code, 0 meaning
// success. The tests below compare that code before they look at the image.
Decoded decode(const std::string& bytes) {
  // An exact heap copy, so a read past the end is caught by the address sanitizer.
  std::vector<unsigned char> exact(bytes.begin(), bytes.end());
  wxImageBuffer buffer;
  Decoded d;
  // An empty vector's data() need not be null, so null is passed explicitly for empty input.
  d.code = ImageLoader::LoadPNGArray(exact.empty() ? nullptr : exact.data(),
                                     static_cast<int>(exact.size()), &buffer)
               .codeAt(0);
  if (d.code == 0) d.image = buffer.toImage();
  return d;
}

// Lists the names, without the folder, of the .png files directly in a folder. A folder that can't
// be opened gives an empty list, which is why the callers check the size before looping.
std::vector<std::string> pngFilesIn(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    // The length test comes first because the subtraction would wrap for names shorter than four
    // characters.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) names.push_back(name);
  }
  closedir(dir);
  // readdir returns entries in no particular order; sorting makes runs repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

// Converts one generated picture into each PNG variant, confirms from the file's own bytes that
// the variant was really produced, then compares the decoded pixels with ImageMagick's reading of
// the same file.
TEST(ImagesPng, EveryColourTypeAndDepthWrittenByImageMagick) {
  plat::testing::ScopedTempFolder folder("images-png");
  const std::string source = folder.file("source.pam");
  images_test::writeBytes(source, images_test::samplePam(45, 29));
  struct Case {
    const char* name;
    const char* options;
    int colourType, depth;
    bool transparency;  // a tRNS chunk
    // The expected loader code. Grey with alpha is refused with 5 at both depths; the other
    // variants decode with 0.
    int code;
  };
  const Case cases[] = {
      {"grey 1", "-alpha off -colorspace Gray -define png:color-type=0 -define png:bit-depth=1", 0,
       1, false, 0},
      {"grey 2", "-alpha off -colorspace Gray -define png:color-type=0 -define png:bit-depth=2", 0,
       2, false, 0},
      {"grey 4", "-alpha off -colorspace Gray -define png:color-type=0 -define png:bit-depth=4", 0,
       4, false, 0},
      {"grey 8, interlaced",
       "-alpha off -colorspace Gray -interlace PNG -define png:color-type=0 "
       "-define png:bit-depth=8",
       0, 8, false, 0},
      {"grey 16",
       "-alpha off -colorspace Gray -depth 16 -define png:color-type=0 -define png:bit-depth=16", 0,
       16, false, 0},
      {"RGB 8", "-alpha off -define png:color-type=2 -define png:bit-depth=8", 2, 8, false, 0},
      {"RGB 16, interlaced",
       "-alpha off -depth 16 -interlace PNG -define png:color-type=2 -define png:bit-depth=16", 2,
       16, false, 0},
      {"palette 1", "-alpha off -monochrome -define png:color-type=3", 3, 1, false, 0},
      {"palette 2", "-alpha off +dither -colors 3 -define png:color-type=3 -define png:bit-depth=2",
       3, 2, false, 0},
      {"palette 4, interlaced",
       "-alpha off +dither -colors 12 -interlace PNG -define png:color-type=3 "
       "-define png:bit-depth=4",
       3, 4, false, 0},
      {"palette 8",
       "-alpha off +dither -colors 200 -define png:color-type=3 -define png:bit-depth=8", 3, 8,
       false, 0},
      {"palette 8 with transparency",
       "-channel A -threshold 50% +channel +dither -colors 60 -define png:format=png8", 3, 8, true,
       0},
      {"RGBA 8", "-define png:color-type=6 -define png:bit-depth=8", 6, 8, false, 0},
      {"RGBA 16, interlaced",
       "-depth 16 -interlace PNG -define png:color-type=6 -define png:bit-depth=16", 6, 16, false,
       0},
      {"grey with alpha 8", "-colorspace Gray -define png:color-type=4 -define png:bit-depth=8", 4,
       8, false, 5},
      {"grey with alpha 16",
       "-colorspace Gray -depth 16 -define png:color-type=4 -define png:bit-depth=16", 4, 16, false,
       5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.file("case.png");
    // Each case overwrites the same file, so the bytes must be read back before the next
    // conversion.
    images_test::runTool("convert " + shellQuoted(source) + " " + c.options + " " +
                         shellQuoted(path));
    const std::string png = readBytes(path);
    // The file is what the case says it is (ImageMagick chooses freely where it is not pinned).
    ASSERT_GT(png.size(), 33u);
    // The signature takes 8 bytes, the chunk length and type 8 more, width and height another 8:
    // depth is therefore byte 24 and colour type byte 25. The size check above covers both, as the
    // header chunk ends at byte 33.
    EXPECT_EQ(static_cast<unsigned char>(png[25]), c.colourType);
    EXPECT_EQ(static_cast<unsigned char>(png[24]), c.depth);
    EXPECT_EQ(png.find("tRNS") != std::string::npos, c.transparency);

    const Decoded d = decode(png);
    ASSERT_EQ(d.code, c.code);
    // A refused file leaves no image to compare.
    if (c.code != 0) continue;
    // Alpha must appear for RGBA and for a palette with a transparency chunk, and must be absent
    // otherwise.
    EXPECT_EQ(d.image.HasAlpha(), c.colourType == 6 || c.transparency);
    EXPECT_LE(largestDifference(imagePixels(d.image), images_test::magickPixels(path)),
              c.depth == 16 ? 1 : 0);
  }
}

TEST(ImagesPng, TheCommittedSetMatchesImageMagick) {
  const std::string folder = images_test::fixturePath("png");
  const std::vector<std::string> names = pngFilesIn(folder);
  // Without this minimum an unreadable or empty folder would pass, since the loop would have
  // nothing to check.
  ASSERT_GE(names.size(), 30u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string path = folder + "/" + name;
    const Decoded d = decode(readBytes(path));
    ASSERT_EQ(d.code, 0);
    // The tolerance follows the file name: one that contains "16" may differ by 1, the others must
    // match exactly. New fixtures have to be named accordingly.
    const bool sixteen = name.find("16") != std::string::npos;
    EXPECT_LE(largestDifference(imagePixels(d.image), images_test::magickPixels(path)),
              sixteen ? 1 : 0);
  }
  // Grey with alpha, stored so or made by a transparency chunk on grey, is refused.
  const std::vector<std::string> refused = pngFilesIn(folder + "/refused");
  ASSERT_GE(refused.size(), 3u);
  for (const std::string& name : refused) {
    SCOPED_TRACE(name);
    EXPECT_EQ(decode(readBytes(folder + "/refused/" + name)).code, 5);
  }
}

// A PNG of the committed set with one chunk's bytes changed; the chunk's CRC is recomputed when
// fixCrc, so only the content is wrong.
std::string patched(std::string png, const char* chunk, size_t offset, const std::string& bytes,
                    bool fixCrc) {
  // Finds the first place where the type name occurs. The chunk's data starts 4 bytes later, so
  // offset 0 means the first data byte.
  const size_t type = png.find(chunk);
  EXPECT_NE(type, std::string::npos);
  // Replaces as many bytes as it inserts, which keeps the chunk's length field and the positions
  // after it valid.
  png.replace(type + 4 + offset, bytes.size(), bytes);
  if (fixCrc) {
    // The big-endian length stands in the 4 bytes before the type. Only its low two bytes are
    // read, so the chunk must hold fewer than 65536 bytes.
    const size_t length = (static_cast<unsigned char>(png[type - 2]) << 8) |
                          static_cast<unsigned char>(png[type - 1]);
    // A PNG chunk's CRC covers the type and the data but not the length field, hence the start at
    // the type and the 4 extra bytes.
    const uLong crc =
        crc32(0, reinterpret_cast<const Bytef*>(png.data() + type), static_cast<uInt>(length + 4));
    // Stores the CRC right after the data, highest byte first: the shifts are 24, 16, 8 and 0.
    for (int i = 0; i < 4; ++i) png[type + 4 + length + i] = static_cast<char>(crc >> (24 - 8 * i));
  }
  return png;
}

// The byte order of PNG header fields: 6400 = 0x1900 becomes 00 00 19 00.
std::string bigEndian32(uint32_t v) {
  return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 8), static_cast<char>(v)};
}

TEST(ImagesPng, DamagedOrRefusedDataFailsWithItsCode) {
  const std::string good = readBytes(images_test::fixturePath("png/rgb8-split-idat-31x17.png"));
  // The unchanged file must decode, or the failures below would prove nothing about the damage.
  ASSERT_EQ(decode(good).code, 0);
  const size_t firstData = good.find("IDAT");
  struct Case {
    const char* name;
    std::string bytes;
    int code;
  };
  // Damage gives 3 and an excessive size 5. In the header data, width is at offset 0, height at 4
  // and bit depth at 8. The size cases carry a correct CRC and must give 5 although the compressed
  // rows still belong to the small picture. The end chunk has no data, so it is 12 bytes: length,
  // type and CRC.
  const Case cases[] = {
      {"signature byte changed", std::string(good).replace(1, 1, "p"), 3},
      {"signature only", good.substr(0, 8), 3},
      {"shorter than the signature", good.substr(0, 7), 3},
      {"header CRC wrong", patched(good, "IHDR", 0, std::string("\0\0\0\x20", 4), false), 3},
      {"data CRC wrong", patched(good, "IDAT", 3, "x", false), 3},
      {"compressed data damaged, CRC right", patched(good, "IDAT", 2, "\xFF\xFF\xFF", true), 3},
      {"cut inside the header", good.substr(0, 20), 3},
      {"cut inside the data", good.substr(0, firstData + 6), 3},
      {"cut before the end chunk", good.substr(0, good.size() - 12), 3},
      {"unknown bit depth", patched(good, "IHDR", 8, "\x03", true), 3},
      {"60000 x 60000", patched(good, "IHDR", 0, bigEndian32(60000) + bigEndian32(60000), true), 5},
      {"6400 wide", patched(good, "IHDR", 0, bigEndian32(6400), true), 5},
      {"6400 high", patched(good, "IHDR", 4, bigEndian32(6400), true), 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(c.bytes).code, c.code);
  }
}

TEST(ImagesPng, NoDataIsATaggedAllocationError) {
  wxImageBuffer buffer;
  for (int size : {0, -1}) {
    // Size 0 goes with a null pointer and size -1 with a valid one, so the negative size has to be
    // refused by itself.
    const TUtils::ErrorChain chain = ImageLoader::LoadPNGArray(size ? "x" : nullptr, size, &buffer);
    // Stops the test before the newest entry is dereferenced below.
    ASSERT_NE(chain.newest(), nullptr);
    EXPECT_EQ(chain.codeAt(0), 4);
    EXPECT_STREQ(chain.newest()->tag, "ImageLoader::LoadPNGArray");
    EXPECT_EQ(chain.newest()->message, "Can't read NULL PNG data");
  }
  // A null pointer is refused even when the size claims there is data.
  EXPECT_EQ(ImageLoader::LoadPNGArray(nullptr, 100, &buffer).codeAt(0), 4);
}

}  // namespace
