// Value data in the Windows layout from UTF-8 texts and numbers, and back: a convenience for
// callers that hold UTF-8 and for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// REG_SZ / REG_EXPAND_SZ data: UTF-16LE with a terminating NUL.
std::vector<uint8_t> regSzData(std::string_view utf8);
// REG_MULTI_SZ data: each text with its NUL, then one more NUL.
std::vector<uint8_t> regMultiSzData(const std::vector<std::string>& texts);
// REG_DWORD and REG_QWORD data, little-endian.
std::vector<uint8_t> regDwordData(uint32_t value);
std::vector<uint8_t> regQwordData(uint64_t value);

// The text of string data, up to its first NUL or the end of the data (a last odd byte is
// ignored), as UTF-8.
std::string regSzText(const uint8_t* data, size_t size);
// The texts of REG_MULTI_SZ data (up to the empty text that ends the list, or the end of the data).
std::vector<std::string> regMultiSzTexts(const uint8_t* data, size_t size);

}  // namespace plat
