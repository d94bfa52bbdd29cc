/*
 * Checks that detectImageKind needs four bytes to name a PNG and two to name a JPEG, and calls
 * other data raw, even when it is cut short or empty. Only the null pointer gives no kind at all.
 */
#include <gtest/gtest.h>

#include <string>

#include "ui/images/DetectImageKind.h"

namespace {

TEST(ImagesKind, TellsTheFormatsApartReadingOnlyWhatIsThere) {
  struct Case {
    const char* name;
    std::string bytes;
    int size;  // -1: the whole text
    int kind;
  };
  // The lengths are passed to std::string explicitly because the raw case holds zero bytes, at the
  // first of which a plain literal would end.
  const Case cases[] = {
      {"PNG signature", std::string("\x89PNG\r\n\x1a\n", 8), -1, kImageKindPNG},
      {"PNG's first four bytes are enough", std::string("\x89PNG", 4), -1, kImageKindPNG},
      {"PNG cut to three bytes", std::string("\x89PNG", 4), 3, kImageKindRaw},
      {"JPEG start of image", std::string("\xFF\xD8\xFF\xE0", 4), -1, kImageKindJPEG},
      {"JPEG's two bytes are enough", std::string("\xFF\xD8", 2), -1, kImageKindJPEG},
      {"JPEG cut to one byte", std::string("\xFF\xD8", 2), 1, kImageKindRaw},
      {"raw width 16 x 16", std::string("\x10\0\0\0\x10\0\0\0", 8), -1, kImageKindRaw},
      {"0x89 without PNG", std::string("\x89PNx", 4), -1, kImageKindRaw},
      {"0xFF without 0xD8", std::string("\xFF\xD9", 2), -1, kImageKindRaw},
      {"empty", std::string(), -1, kImageKindRaw},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy of exactly `size` bytes, so a read beyond it is caught by the address sanitizer.
    const int size = c.size < 0 ? static_cast<int>(c.bytes.size()) : c.size;
    std::unique_ptr<unsigned char[]> exact(new unsigned char[size > 0 ? size : 1]);
    std::copy(c.bytes.begin(), c.bytes.begin() + size, exact.get());
    EXPECT_EQ(detectImageKind(exact.get(), size), c.kind);
  }
  // A null pointer must be recognised before the stated size is believed, or the 100 bytes would
  // be read from nowhere.
  EXPECT_EQ(detectImageKind(nullptr, 100), kImageKindNone);
}

}  // namespace
