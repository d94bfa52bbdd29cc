// Shared helpers of the picture tests: outside tools (ImageMagick, the JPEG library's programs) as
// independent references, pixel grids to compare, and small sample pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <wx/image.h>

namespace images_test {

// Pixels as red, green, blue, alpha bytes, rows from the top.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  uint8_t at(int x, int y, int channel) const { return rgba[(y * width + x) * 4 + channel]; }
};

// Runs a shell command line and returns its standard output; a non-zero status fails the test.
std::string runTool(const std::string& command);
std::string readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::string& bytes);
// A path quoted for the shell.
std::string shellQuoted(const std::string& path);

// Folder of the committed fixtures.
std::string fixturePath(const std::string& name);

// The pixels of a binary PGM (P5) or PPM (P6) of maxval 255; grey is spread over red, green and
// blue; alpha 255.
Pixels readPnm(const std::string& bytes);
// ImageMagick's reading of a file, 8 bits a channel.
Pixels magickPixels(const std::string& path);
// The pixels of a wxImage; alpha 255 when it has none.
Pixels imagePixels(const wxImage& image);
// The largest difference of any channel; -1 when the sizes differ.
int largestDifference(const Pixels& a, const Pixels& b);

// A colourful, noisy test picture of the given size: binary PPM bytes, and PAM bytes with an alpha
// channel that runs through all values.
std::string samplePpm(int width, int height);
std::string samplePam(int width, int height);

}  // namespace images_test
