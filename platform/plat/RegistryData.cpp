/*
 * Turns UTF-8 texts and numbers into little-endian value data and back. Both string writers go
 * through appendUnits and both string readers through units, so byte order and NUL handling are
 * each settled in one place.
 */
#include "plat/RegistryData.h"

#include "plat/RegistryText.h"

namespace plat {

namespace {

void appendUnits(std::vector<uint8_t>& out, std::string_view utf8) {
  for (char16_t c : utf16FromUtf8(utf8)) {
    out.push_back(uint8_t(c & 0xFF));
    out.push_back(uint8_t(c >> 8));
  }
  out.push_back(0);
  out.push_back(0);
}

std::u16string units(const uint8_t* data, size_t size) {
  std::u16string w;
  if (!data) return w;
  w.reserve(size / 2);
  // Stops before an odd last byte, so data[i + 1] stays inside the buffer.
  for (size_t i = 0; i + 1 < size; i += 2) w += char16_t(data[i] | (data[i + 1] << 8));
  return w;
}

}  // namespace

std::vector<uint8_t> regSzData(std::string_view utf8) {
  std::vector<uint8_t> out;
  appendUnits(out, utf8);
  return out;
}

std::vector<uint8_t> regMultiSzData(const std::vector<std::string>& texts) {
  std::vector<uint8_t> out;
  for (const auto& t : texts) appendUnits(out, t);
  // {"a", "b"} gives 4 + 4 + 2 = 10 bytes; an empty list gives just these two.
  out.push_back(0);
  out.push_back(0);
  return out;
}

std::vector<uint8_t> regDwordData(uint32_t value) {
  std::vector<uint8_t> out(4);
  // Low byte first: 0x12345678 becomes 78 56 34 12.
  for (int i = 0; i < 4; ++i) out[size_t(i)] = uint8_t(value >> (8 * i));
  return out;
}

std::vector<uint8_t> regQwordData(uint64_t value) {
  std::vector<uint8_t> out(8);
  for (int i = 0; i < 8; ++i) out[size_t(i)] = uint8_t(value >> (8 * i));
  return out;
}

std::string regSzText(const uint8_t* data, size_t size) {
  std::u16string w = units(data, size);
  size_t nul = w.find(char16_t(0));
  if (nul != std::u16string::npos) w.resize(nul);
  return utf8FromUtf16(w);
}

std::vector<std::string> regMultiSzTexts(const uint8_t* data, size_t size) {
  std::u16string w = units(data, size);
  std::vector<std::string> out;
  size_t start = 0;
  while (start < w.size()) {
    size_t nul = w.find(char16_t(0), start);
    if (nul == start) break;
    // A last text without its NUL runs to the end of the data; start then passes w.size() and ends
    // the loop.
    if (nul == std::u16string::npos) nul = w.size();
    out.push_back(utf8FromUtf16(std::u16string_view(w).substr(start, nul - start)));
    start = nul + 1;
  }
  return out;
}

}  // namespace plat
