/*
 * Builds file names for numbered frames and expands or converts frame placeholders in patterns.
 * The functions that fill a caller's name buffer send their characters through Bounded, which
 * drops what does not fit and remembers that it did. The pattern functions collect their result in
 * a std::string and return a CharString, so no buffer size limits them. Both field formatters
 * reduce a number to sign and magnitude and leave width, fill and truncation to formatField.
 */
#include "tutils/FrameFileNames.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace TUtils {

namespace {

// Collects output for a buffer of `size` bytes: at most size - 1 characters, always terminated.
class Bounded {
 public:
  Bounded(char* buffer, int size) : buffer_(buffer), size_(size) {
    if (buffer_ && size_ > 0) buffer_[0] = '\0';
  }
  // One byte stays reserved for the terminator: with size 5, the fifth character finds length_ at
  // 4 and is refused.
  bool room() const { return length_ < size_ - 1; }
  bool cut() const { return cut_; }
  void put(char c) {
    if (!room()) {
      // Remembered for good, so replaceInName can report a shortened result after further calls.
      cut_ = true;
      return;
    }
    buffer_[length_++] = c;
    buffer_[length_] = '\0';
  }
  void put(const char* text, size_t n) {
    for (size_t i = 0; i < n; ++i) put(text[i]);
  }
  void put(const char* text) { put(text, std::strlen(text)); }
  int length() const { return length_; }
  // The last character written ('\0' when none).
  char last() const { return length_ > 0 ? buffer_[length_ - 1] : '\0'; }

 private:
  char* buffer_;
  int size_;
  int length_ = 0;
  bool cut_ = false;
};

// The digits of a magnitude, most significant first.
std::string digitsOf(uint64_t magnitude) {
  char tmp[24];
  std::snprintf(tmp, sizeof tmp, "%llu", static_cast<unsigned long long>(magnitude));
  return tmp;
}

// Works on the text of the digits. With width 5, -42 becomes "-0042" zero-filled and "  -42"
// otherwise; with width 4, -1234 keeps one position for the sign and becomes "-234".
int formatField(bool negative, uint64_t magnitude, char* buffer, int width, bool zero) {
  std::string digits = digitsOf(magnitude);
  std::string out;
  if (width < 1) {
    out = (negative ? "-" : "") + digits;
  } else {
    if (width > kFrameFieldMax) width = kFrameFieldMax;
    size_t w = static_cast<size_t>(width);
    size_t room = negative ? w - 1 : w;  // positions for digits
    // Keeps the low-order digits, so 12345 in a field of 3 gives "345". After this the fill length
    // below cannot go negative.
    if (digits.size() > room) digits = digits.substr(digits.size() - room);
    std::string fill(room - digits.size(), zero ? '0' : ' ');
    if (!negative) {
      out = fill + digits;
    } else if (zero) {
      out = "-" + fill + digits;
    } else {
      out = fill + "-" + digits;
    }
  }
  std::memcpy(buffer, out.c_str(), out.size() + 1);
  return static_cast<int>(out.size());
}

bool isPlaceholderLetter(char c) {
  return c == 'd' || c == 'D' || c == 'i' || c == 'I' || c == 'u' || c == 'U';
}

// Reads an optional "0" and a decimal width (limited to kFrameFieldMax).
const char* readField(const char* p, bool& zero, int& width) {
  zero = *p == '0';
  if (zero) ++p;
  width = 0;
  while (*p >= '0' && *p <= '9') {
    // Stops accumulating once the width passes the limit, so a long run of digits cannot overflow
    // the int; the remaining digits are still skipped.
    if (width <= kFrameFieldMax) width = width * 10 + (*p - '0');
    ++p;
  }
  if (width > kFrameFieldMax) width = kFrameFieldMax;
  return p;
}

}  // namespace

int formatSignedField(int value, char* buffer, int width, bool zero) {
  if (!buffer) return 0;
  bool negative = value < 0;
  // Widened before negating, because the magnitude of INT_MIN (2147483648) does not fit an int.
  uint64_t magnitude =
      negative ? static_cast<uint64_t>(-static_cast<int64_t>(value)) : static_cast<uint64_t>(value);
  return formatField(negative, magnitude, buffer, width, zero);
}

int formatUnsignedField(uint32_t value, char* buffer, int width, bool zero) {
  if (!buffer) return 0;
  return formatField(false, value, buffer, width, zero);
}

void insertBeforeExtension(const char* name, const char* text, char* buffer, int size, bool dot) {
  if (!buffer || size < 1) return;
  if (!name) name = "";
  if (!text) text = "";
  Bounded out(buffer, size);
  size_t n = std::strlen(name);
  size_t found = 0;
  bool isDot = false;
  // Whichever of dot, slash or backslash comes last decides. "dir.x/shot" stops at the slash and
  // has no extension, and ".profile" has none either, because index 0 is never examined.
  for (size_t i = n; i > 1; --i) {  // from the end, not looking at the first character
    char c = name[i - 1];
    if (c == '.' || c == '/' || c == '\\') {
      found = i - 1;
      isDot = c == '.';
      break;
    }
  }
  if (isDot && found > 0) {
    out.put(name, found);
    if (dot && out.room() && out.last() != '.') out.put('.');
    out.put(text);
    out.put(name + found);
  } else {
    out.put(name);
    out.put(text);
  }
}

void frameFileName(const char* pattern, int digits, int frame, char* buffer, int size, bool dot) {
  if (!buffer) return;
  // The buffer is emptied before the pattern is read, so the two must not overlap.
  if (size > 0) buffer[0] = '\0';
  if (!pattern || size < 1) return;
  Bounded out(buffer, size);
  if (digits < 1) {
    for (const char* p = pattern; *p; ++p) {
      if (*p != '#') out.put(*p);
    }
    return;
  }
  if (digits > kFrameDigitsMax) digits = kFrameDigitsMax;
  char format[16];
  // Builds the format at run time: 4 digits give "%04i". The sign counts towards the width, so
  // frame -5 then gives "-005".
  std::snprintf(format, sizeof format, "%%0%ii", digits);
  char number[kFrameDigitsMax + 8];
  std::snprintf(number, sizeof number, format, frame);
  if (!std::strchr(pattern, '#')) {
    // Nothing has gone through `out` yet, so insertBeforeExtension can start the same buffer
    // afresh.
    insertBeforeExtension(pattern, number, buffer, size, dot);
    return;
  }
  for (const char* p = pattern; *p; ++p) {
    if (*p == '#') {
      // Each mark receives the whole number, not one digit: "a##" with 4 digits and frame 42 gives
      // "a00420042".
      out.put(number);
    } else {
      out.put(*p);
    }
  }
}

bool replaceInName(char* buffer, int size, const char* source, const char* search,
                   const char* replacement, bool dot) {
  if (!buffer || size < 1) return false;
  if (!source) source = "";
  if (!replacement) replacement = "";
  Bounded out(buffer, size);
  size_t searchLength = search ? std::strlen(search) : 0;
  // An empty search would match everywhere without moving i, and the loop below would not end; the
  // source is copied instead, and the result only tells whether it was cut.
  if (searchLength == 0) {
    out.put(source);
    return out.cut();
  }
  bool replaced = false;
  size_t n = std::strlen(source);
  size_t i = 0;
  while (i < n) {
    if (n - i >= searchLength && std::memcmp(source + i, search, searchLength) == 0) {
      // Looks at the source, not at the output: "shot#.png" gets a dot before the number,
      // "shot.#.png" does not get a second one.
      if (dot && i > 0 && source[i - 1] != '.') out.put('.');
      out.put(replacement);
      replaced = true;
      // Continues after the match in the source, so the replacement text is not searched again.
      i += searchLength;
    } else {
      out.put(source[i]);
      ++i;
    }
  }
  return out.cut() || replaced;
}

CharString expandFramePattern(const char* pattern, int frame) {
  if (!pattern) return CharString("");
  std::string out;
  const char* p = pattern;
  while (*p) {
    if (*p == '%') {
      if (p[1] == '%') {
        // Both signs are consumed together; otherwise the second one would start a placeholder and
        // "%%d" would be expanded.
        out += "%%";
        p += 2;
        continue;
      }
      bool zero;
      int width;
      const char* q = readField(p + 1, zero, width);
      if (isPlaceholderLetter(*q)) {
        char field[16];
        // The unsigned letters show the frame's 32-bit pattern, so frame -1 gives 4294967295.
        if (*q == 'u' || *q == 'U') {
          formatUnsignedField(static_cast<uint32_t>(frame), field, width, zero);
        } else {
          formatSignedField(frame, field, width, zero);
        }
        out += field;
        p = q + 1;
        continue;
      }
      // Only the sign is copied; the digits and letter after it follow as ordinary text, so "%5x"
      // stays unchanged.
      out += *p++;  // not a placeholder: go on after the '%'
      continue;
    }
    if (*p == '<') {
      if (std::strncmp(p + 1, "frame", 5) == 0) {
        bool zero;
        int width;
        const char* q = readField(p + 6, zero, width);
        if (*q == '>') {
          char field[16];
          formatSignedField(frame, field, width, zero);
          out += field;
          p = q + 1;
          continue;
        }
        // An unclosed "<frame" loses its meaning only at the '<'; the rest is scanned again, so
        // the "%d" in "<frame%d" is still expanded.
        out += *p++;
        continue;
      }
      // The character after a '<' that does not begin "frame" is passed over unexamined.
      out += *p++;
      // This makes "<%d>" come out unchanged. The test keeps p from stepping over the terminator
      // when '<' is the last character.
      if (*p) out += *p++;
      continue;
    }
    out += *p++;
  }
  return CharString(out.c_str());
}

CharString toFramePattern(const char* pattern) {
  if (!pattern || !*pattern) return CharString();
  std::string out;
  const char* p = pattern;
  while (*p) {
    if (*p != '%') {
      out += *p++;
      continue;
    }
    const char* q = p + 1;
    while (*q >= '0' && *q <= '9') ++q;
    if (isPlaceholderLetter(*q)) {
      out += "<frame";
      // Copies just the digits, including a leading zero; the letter is not kept, so "%u" and "%d"
      // both become "<frame>".
      out.append(p + 1, static_cast<size_t>(q - p - 1));
      out += '>';
      p = q + 1;
    } else {
      // Not a placeholder: the '%', its digits and the character that ended it stay as they are.
      out.append(p, static_cast<size_t>(q - p));
      // Taking the ending character along keeps "%%d" intact, since its second '%' is not looked
      // at as a new start.
      if (*q) out += *q++;
      p = q;
    }
  }
  return CharString(out.c_str());
}

}  // namespace TUtils
