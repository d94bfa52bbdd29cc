// Fuzzer of the XML reader's stream loading, the road every script and saved-answers file takes:
// the bytes of a file read from a stream in blocks of any size, then converted to UTF-8 by what the
// file says of its encoding (a byte-order mark, or a declaration naming ISO-8859-1 or a Windows
// code page) and parsed. The first input byte picks how the rest becomes the file, the second the
// stream's block size:
//
//   0  the bytes as they are: a document whose elements are linked in index order
//   1  the rest as UTF-8 text, written as UTF-16 little-endian after its mark
//   2  the same, big-endian
//   3  the same, as UTF-8 after its mark
//   4  any bytes after a declaration naming ISO-8859-1
//   5  any bytes after a declaration naming a single-byte Windows code page
//   6  any bytes after a declaration naming a double-byte Windows code page
//
// In 1-3 the file loads into the very document the text parses into; in 4 and 5 into the document
// of the declaration and the bytes converted by the fuzzer's own reading (each byte its code point;
// the C library's iconv, a byte it refuses U+FFFD); in 6 every name, text and value is UTF-8 (a
// lone surrogate in its three-byte form). Never a crash, a leak or a read outside the input.
#include <iconv.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "SamePairs.h"
#include "tutils/PMemStream.h"
#include "tutils/PXML.h"

namespace {

// Larger inputs make the checks slow, not the reader any different.
constexpr size_t kMaxInput = 16 * 1024;

void check(bool ok, int line = __builtin_LINE()) {
  if (ok) return;
  std::fprintf(stderr, "check failed at line %d\n", line);
  std::abort();
}

// The file loaded through a memory stream of the given block size.
void load(const std::string& file, int blockSize, PXML* document) {
  PMemStream stream(blockSize);
  check(stream.open() == 0);
  uint32_t written = 0;
  check(stream.write(file.data(), static_cast<uint32_t>(file.size()), &written) == 0);
  check(written == file.size());
  check(stream.close() == 0);
  check(document->loadStream(&stream) == 0);
}

std::string textOf(const char* text, int length) {
  return text ? std::string(text, static_cast<size_t>(length)) : std::string();
}

// Same elements, in the same order, with the same names, parents, texts and pairs.
bool sameDocument(const PXML& a, const PXML& b) {
  if (a.elementCount() != b.elementCount() || a.complete() != b.complete()) return false;
  for (int i = 0; i < a.elementCount(); ++i) {
    const PXMLElement& e = a.elementAt(i);
    const PXMLElement& f = b.elementAt(i);
    if (std::strcmp(e.name, f.name) != 0 || e.parent != f.parent) return false;
    if (textOf(e.text, e.textLength) != textOf(f.text, f.textLength)) return false;
    if (!samePairs(e, f)) return false;
  }
  return true;
}

// The code points of well-formed UTF-8 (no overlong form, nothing above U+10FFFF; surrogates only
// when allowed): false for anything else.
bool decodeUtf8(const std::string& text, bool surrogates, std::u32string* points) {
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    int more = 0;
    char32_t c = 0;
    if (b < 0x80) {
      c = b;
    } else if (b >= 0xC2 && b <= 0xDF) {
      more = 1, c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      more = 2, c = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      more = 3, c = b & 0x07;
    } else {
      return false;
    }
    if (i + size_t(more) >= text.size() && more > 0) return false;
    for (int k = 1; k <= more; ++k) {
      const auto t = static_cast<unsigned char>(text[i + size_t(k)]);
      if ((t & 0xC0) != 0x80) return false;
      c = (c << 6) | (t & 0x3F);
    }
    const char32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (c < least[more] || c > 0x10FFFF) return false;
    if (!surrogates && c >= 0xD800 && c <= 0xDFFF) return false;
    if (points) points->push_back(c);
    i += size_t(more) + 1;
  }
  return true;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The code points as UTF-16 after its mark, in either byte order.
std::string utf16File(const std::u32string& points, bool bigEndian) {
  std::string file;
  auto unit = [&](uint32_t u) {
    const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
    file += bigEndian ? high : low;
    file += bigEndian ? low : high;
  };
  unit(0xFEFF);
  for (char32_t c : points) {
    if (c < 0x10000) {
      unit(c);
    } else {
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  return file;
}

// The bytes read in a single-byte code page by iconv, one at a time (its state flushed after each):
// a byte it refuses, or turns into other than one character, is U+FFFD.
std::string iconvSingleByte(const std::string& bytes, unsigned page) {
  const iconv_t cd = iconv_open("UTF-32LE", ("CP" + std::to_string(page)).c_str());
  check(cd != reinterpret_cast<iconv_t>(-1));
  std::string out;
  for (char byte : bytes) {
    char in[1] = {byte};
    unsigned char unit[16];
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(unit);
    size_t inLeft = 1, outLeft = sizeof unit;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const bool read = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) &&
                      inLeft == 0 &&
                      iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != static_cast<size_t>(-1);
    const bool one = read && outLeft == sizeof unit - 4;
    const char32_t c = one ? char32_t(unit[0]) | char32_t(unit[1]) << 8 | char32_t(unit[2]) << 16 |
                                 char32_t(unit[3]) << 24
                           : 0;
    appendUtf8(out, c == 0 ? 0xFFFD : c);
  }
  iconv_close(cd);
  return out;
}

std::string declaration(const char* encoding) {
  return std::string("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>";
}

bool hasNul(const std::string& text) { return text.find('\0') != std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > kMaxInput) return 0;
  const int mode = data[0] % 7;
  const int blockSize = 1 + data[1];
  const std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);

  PXML loaded;
  PXML expected;
  switch (mode) {
    case 0: {
      load(rest, blockSize, &loaded);
      for (int i = 0; i < loaded.elementCount(); ++i) {
        const PXMLElement& e = loaded.elementAt(i);
        check(e.index == i && e.name != nullptr && e.parent >= -1 && e.parent < i);
      }
      return 0;
    }
    case 1:
    case 2:
    case 3: {
      std::u32string points;
      if (hasNul(rest) || !decodeUtf8(rest, false, &points)) return 0;
      const std::string file =
          mode == 3 ? "\xEF\xBB\xBF" + rest : utf16File(points, /*bigEndian=*/mode == 2);
      load(file, blockSize, &loaded);
      expected.parse(rest.c_str());
      break;
    }
    case 4: {
      if (hasNul(rest)) return 0;
      std::string text = declaration("ISO-8859-1");
      for (char byte : rest) appendUtf8(text, static_cast<unsigned char>(byte));
      load(declaration("ISO-8859-1") + rest, blockSize, &loaded);
      expected.parse(text.c_str());
      break;
    }
    case 5: {
      if (hasNul(rest) || rest.empty()) return 0;
      static const unsigned kPages[] = {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};
      const unsigned page = kPages[static_cast<unsigned char>(rest[0]) % 10];
      const std::string name = "windows-" + std::to_string(page);
      const std::string bytes = rest.substr(1);
      load(declaration(name.c_str()) + bytes, blockSize, &loaded);
      expected.parse((declaration(name.c_str()) + iconvSingleByte(bytes, page)).c_str());
      break;
    }
    default: {
      if (rest.empty()) return 0;
      static const char* const kPages[] = {"cp932", "cp936", "windows-949", "CP950"};
      load(declaration(kPages[static_cast<unsigned char>(rest[0]) % 4]) + rest.substr(1), blockSize,
           &loaded);
      for (int i = 0; i < loaded.elementCount(); ++i) {
        const PXMLElement& e = loaded.elementAt(i);
        check(decodeUtf8(e.name, true, nullptr));
        check(decodeUtf8(textOf(e.text, e.textLength), true, nullptr));
        for (int k = 0; k < e.attributes->count(); ++k) {
          const PXMLAttribute& p = e.attributes->pairs.at(k);
          check(decodeUtf8(p.name, true, nullptr));
          check(decodeUtf8(p.value ? p.value : "", true, nullptr));
        }
      }
      return 0;
    }
  }
  check(sameDocument(loaded, expected));
  return 0;
}
