/*
 * Converts raw registry data to text according to its type. Strings are first bounded by the data
 * size, then converted to UTF-8 and cut to the destination, while binary and numeric data are
 * encoded straight from their bytes.
 */
#include "engine/ConvertRegistryValue.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/TextCut.h"
#include "plat/Registry.h"
#include "plat/RegistryExpand.h"
#include "tutils/HexText.h"
#include "tutils/NumberText.h"
#include "tutils/UnicodeText.h"

namespace {

// The string of the data: up to its first NUL or the end of the data (a last odd byte is dropped).
std::u16string stringOfData(const char16_t* data, int dataSize) {
  // Rounds down to whole units, so 7 bytes give 3.
  size_t units = static_cast<size_t>(dataSize) / sizeof(char16_t);
  size_t length = 0;
  while (length < units && data[length] != u'\0') ++length;
  // The copy supplies the terminating NUL that the data may lack and that the callers' c_str()
  // uses rely on.
  return std::u16string(data, length);
}

void copyUtf8(char* dest, int size, const std::u16string& text) {
  TUtils::UnicodeText unicode(text.c_str());
  copyCut(dest, unicode.utf8(), size);
}

}  // namespace

int convertRegistryValue(char* dest, int size, const char16_t* data, int dataSize, uint32_t type) {
  if (!dest || size < 1 || !data || dataSize < 1) return -1;
  switch (type) {
    case plat::REG_SZ:
      copyUtf8(dest, size, stringOfData(data, dataSize));
      return 0;
    case plat::REG_EXPAND_SZ: {
      std::u16string text = stringOfData(data, dataSize);
      std::vector<char16_t> expanded(static_cast<size_t>(size), u'\0');
      uint32_t needed = plat::expandEnvironmentStrings(text.c_str(), expanded.data(),
                                                       static_cast<uint32_t>(size));
      // The limit here is in UTF-16 units, but the destination counts bytes. With size 4, three
      // "é" and the NUL fit as units, yet need 7 bytes in UTF-8, so copyUtf8 still cuts them.
      if (needed == 0 || needed > static_cast<uint32_t>(size)) {
        dest[0] = '\0';
        return -1;
      }
      copyUtf8(dest, size, expanded.data());
      return 0;
    }
    case plat::REG_BINARY:
      if (TUtils::hexEncode(dest, size, reinterpret_cast<const unsigned char*>(data), dataSize) !=
          0) {
        dest[0] = '\0';
        return -1;
      }
      return 0;
    case plat::REG_DWORD: {
      // The four bytes as stored (little-endian); a shorter value counts what it has.
      unsigned char bytes[4] = {};
      // Bytes not supplied stay zero: the two bytes 34 12 give 0x1234.
      std::memcpy(bytes, data, static_cast<size_t>(dataSize < 4 ? dataSize : 4));
      // The top byte is made unsigned before the shift, since as an int a byte of 0x80 or more
      // would reach the sign bit.
      unsigned value =
          bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<unsigned>(bytes[3]) << 24);
      TUtils::uintToText(value, dest, 16, size);
      return 0;
    }
    default:
      return -1;
  }
}
