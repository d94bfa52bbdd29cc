/*
 * Brings pictures from different sources into one form, rows of RGBA bytes, so that a decoder's
 * result can be compared byte by byte with what an outside tool makes of the same file. Tools run
 * through a shell and their standard output is the data, so paths must be quoted before they go
 * into a command. Failures here are reported to the running test, but most helpers still return
 * what they have.
 */
#include "ImageTestTools.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace images_test {

std::string runTool(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot start: " << command;
    return out;
  }
  // The output is often binary, so blocks are appended by the count fread returns and not up to a
  // zero byte.
  char block[65536];
  size_t n;
  while ((n = fread(block, 1, sizeof block, pipe)) > 0) out.append(block, n);
  const int status = pclose(pipe);
  EXPECT_EQ(status, 0) << command;
  return out;
}

std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

std::string shellQuoted(const std::string& path) {
  std::string q = "'";
  // Nothing can be escaped inside single quotes, so each quote closes the string, adds an escaped
  // quote and opens it again: a'b becomes 'a'\''b'.
  for (char c : path) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string fixturePath(const std::string& name) {
  return std::string(IMAGES_FIXTURES) + "/" + name;
}

Pixels readPnm(const std::string& bytes) {
  Pixels p;
  std::istringstream in(bytes);
  std::string magic;
  int maxval = 0;
  in >> magic >> p.width >> p.height >> maxval;
  // Takes exactly one whitespace byte after maxval. Skipping more would eat pixels whose value
  // happens to be that of a space or newline.
  in.get();
  EXPECT_TRUE((magic == "P5" || magic == "P6") && maxval == 255) << magic << " " << maxval;
  const int channels = magic == "P5" ? 1 : 3;
  const size_t offset = static_cast<size_t>(in.tellg());
  EXPECT_EQ(bytes.size(), offset + static_cast<size_t>(p.width) * p.height * channels);
  p.rgba.resize(static_cast<size_t>(p.width) * p.height * 4);
  for (size_t i = 0; i < p.rgba.size() / 4 && offset + i * channels < bytes.size(); ++i) {
    const uint8_t* s = reinterpret_cast<const uint8_t*>(bytes.data()) + offset + i * channels;
    p.rgba[4 * i] = s[0];
    p.rgba[4 * i + 1] = s[channels == 1 ? 0 : 1];
    p.rgba[4 * i + 2] = s[channels == 1 ? 0 : 2];
    p.rgba[4 * i + 3] = 255;
  }
  return p;
}

Pixels magickPixels(const std::string& path) {
  Pixels p;
  // The rgba output below is bare pixels without a header, so the size has to come from a separate
  // call.
  std::istringstream size(runTool("identify -format '%w %h' " + shellQuoted(path)));
  size >> p.width >> p.height;
  const std::string bytes = runTool("convert " + shellQuoted(path) + " -depth 8 rgba:-");
  p.rgba.assign(bytes.begin(), bytes.end());
  EXPECT_EQ(p.rgba.size(), static_cast<size_t>(p.width) * p.height * 4) << path;
  return p;
}

Pixels imagePixels(const wxImage& image) {
  Pixels p;
  // An invalid image gives an empty 0 x 0 grid, which differs in size from any real reference.
  if (!image.IsOk()) return p;
  p.width = image.GetWidth();
  p.height = image.GetHeight();
  const unsigned char* rgb = image.GetData();
  const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
  p.rgba.resize(static_cast<size_t>(p.width) * p.height * 4);
  for (size_t i = 0; i < p.rgba.size() / 4; ++i) {
    p.rgba[4 * i] = rgb[3 * i];
    p.rgba[4 * i + 1] = rgb[3 * i + 1];
    p.rgba[4 * i + 2] = rgb[3 * i + 2];
    p.rgba[4 * i + 3] = alpha != nullptr ? alpha[i] : 255;
  }
  return p;
}

int largestDifference(const Pixels& a, const Pixels& b) {
  // The array lengths are compared too, since the loop indexes both by the length of a. The result
  // -1 keeps a size mismatch apart from 0, which means identical.
  if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size()) return -1;
  int worst = 0;
  for (size_t i = 0; i < a.rgba.size(); ++i) {
    const int d = a.rgba[i] > b.rgba[i] ? a.rgba[i] - b.rgba[i] : b.rgba[i] - a.rgba[i];
    if (d > worst) worst = d;
  }
  return worst;
}

namespace {

// A gradient plus up to 47 of noise from a hash of position and channel, so the same picture comes
// out on every run. For (1, 0, 0) the gradient is 255 / 40 = 6 and the noise (73856093 >> 13) % 48
// = 39, giving 45. The hash is unsigned so that its products may wrap.
uint8_t noisy(int x, int y, int c) {
  const uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
                     static_cast<uint32_t>(c) * 83492791u;
  const int smooth = (x * 255 / 40 + y * 3 + c * 60) % 256;
  return static_cast<uint8_t>((smooth + (h >> 13) % 48) % 256);
}

}  // namespace

std::string samplePpm(int width, int height) {
  std::string out = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < 3; ++c) out += static_cast<char>(noisy(x, y, c));
    }
  }
  return out;
}

std::string samplePam(int width, int height) {
  std::string out = "P7\nWIDTH " + std::to_string(width) + "\nHEIGHT " + std::to_string(height) +
                    "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < 3; ++c) out += static_cast<char>(noisy(x, y, c));
      // Alpha rises across the row and each row starts 7 higher: at width 4, row 0 has 0, 64, 128,
      // 192 and row 1 has 7, 71, 135, 199.
      out += static_cast<char>((x * 256 / width + y * 7) % 256);
    }
  }
  return out;
}

}  // namespace images_test
