/*
 * Recognises a byte-order mark at the start of a buffer and turns the bytes behind it into UTF-8.
 * UTF-8 text only loses its mark; UTF-16 text is assembled into 16-bit units in the marked byte
 * order and then converted. Both public functions use the same prefix test, which compares only
 * when enough bytes are there.
 */
#include "tutils/TextFileUtf8.h"

#include <string_view>

#include "plat/RegistryText.h"

namespace TUtils {

namespace {

bool startsWith(const char* bytes, size_t size, std::string_view mark) {
  return size >= mark.size() && std::string_view(bytes, mark.size()) == mark;
}

const std::string_view kUtf8Mark("\xEF\xBB\xBF", 3);
const std::string_view kUtf16LeMark("\xFF\xFE", 2);
const std::string_view kUtf16BeMark("\xFE\xFF", 2);

std::string utf16Text(const char* bytes, size_t size, bool bigEndian) {
  std::u16string units;
  units.reserve(size / 2);
  for (size_t i = 0; i + 1 < size; i += 2) {
    // The unsigned casts keep bytes from 0x80 up from being sign-extended into the other half:
    // little-endian AC 20 gives 0x20AC.
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    const auto unit = static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
    if (unit != 0) units += unit;
  }
  return plat::utf8FromUtf16(units);
}

}  // namespace

bool hasByteOrderMark(const char* bytes, size_t size) {
  return bytes && (startsWith(bytes, size, kUtf8Mark) || startsWith(bytes, size, kUtf16LeMark) ||
                   startsWith(bytes, size, kUtf16BeMark));
}

std::string textFileUtf8(const char* bytes, size_t size) {
  if (!bytes) return std::string();
  if (startsWith(bytes, size, kUtf8Mark)) return std::string(bytes + 3, size - 3);
  if (startsWith(bytes, size, kUtf16LeMark)) return utf16Text(bytes + 2, size - 2, false);
  if (startsWith(bytes, size, kUtf16BeMark)) return utf16Text(bytes + 2, size - 2, true);
  return std::string(bytes, size);
}

}  // namespace TUtils
