// Fuzzer of the RTF reader: any bytes, in either mode, with or without re-wrapping and a sink,
// give a text or null without a crash, a leak or a read outside the input. Whether a text comes
// back depends on the RTF alone, not on the mode, the width or the sink, and the sink hears
// "finish" once exactly when it does. The text is valid UTF-8. Re-wrapping only moves blanks and
// line breaks (the other bytes stay, in order), and lays every line out in at most the width's
// columns, unless the line is one run too wide to be cut.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ui/rtf/RTFReader.h"
#include "ui/rtf/RichTextCallback.h"

namespace {

// Ends the run on a broken promise, naming the check's line (stderr is open when an input is
// replayed).
void check(bool ok, int line = __builtin_LINE()) {
  if (ok) return;
  std::fprintf(stderr, "check failed at line %d\n", line);
  std::abort();
}

// A sink that looks at everything it is given.
class TouchingSink : public RichTextCallback {
 public:
  size_t seen = 0;
  int finished = 0;
  void addText(const char* text) override { seen += std::string(text).size(); }
  void endParagraph() override { ++seen; }
  void setStyle(int kind, bool on) override { seen += static_cast<size_t>(kind + on); }
  void setFontSize(int points) override { seen += static_cast<size_t>(points != 0); }
  void setAlignment(int alignment) override { seen += static_cast<size_t>(alignment != 0); }
  void resetFormatting() override { ++seen; }
  void setLeftIndent(int t) override { seen += static_cast<size_t>(t != 0); }
  void finish() override { ++finished; }
};

bool validUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t more = 0;
    unsigned point = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      more = 1;
      point = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2;
      point = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3;
      point = c & 0x07;
    } else {
      return false;
    }
    if (i + more >= text.size()) return false;  // cut short
    for (size_t k = 1; k <= more; ++k) {
      const unsigned char d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      point = point << 6 | (d & 0x3F);
    }
    if ((more == 2 && (point < 0x800 || (point >= 0xD800 && point <= 0xDFFF))) ||
        (more == 3 && (point < 0x10000 || point > 0x10FFFF)))
      return false;
    i += more + 1;
  }
  return true;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string withoutBlanks(const std::string& text) {
  std::string out;
  for (char c : text)
    if (!isBlank(c) && c != '\n') out += c;
  return out;
}

// Every line of a re-wrapped text fits the width (a space one column, a TAB eight, a character
// one), or is one run of blanks or of other bytes.
bool fitsTheWidth(const std::string& text, int width) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    int columns = 0;
    bool oneRun = true;
    for (size_t i = start; i < end; ++i) {
      const char c = text[i];
      columns += c == '\t' ? 8 : (static_cast<unsigned char>(c) & 0xC0) == 0x80 ? 0 : 1;
      if (i > start && isBlank(c) != isBlank(text[i - 1])) oneRun = false;
    }
    if (columns > width && !oneRun) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte picks the mode, the width and whether a sink listens; the rest is the text.
  const int mode = data[0] & 1 ? 0 : 2;
  const int width = (data[0] >> 1) & 0x3F;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  TouchingSink sink;
  RTFReader reader;
  if (data[0] & 0x80) reader.setCallback(&sink);
  const char* out = reader.convert(text.c_str(), mode, width);
  check(sink.finished == (out && (data[0] & 0x80) ? 1 : 0));
  const std::string converted = out ? out : "";

  // The same text unwrapped, in the other mode, with a sink the other way round.
  TouchingSink other;
  RTFReader plain;
  if (!(data[0] & 0x80)) plain.setCallback(&other);
  const char* unwrapped = plain.convert(text.c_str(), mode, 0);
  check((unwrapped != nullptr) == (out != nullptr));
  RTFReader otherMode;
  check((otherMode.convert(text.c_str(), mode == 0 ? 2 : 0, width) != nullptr) == (out != nullptr));
  if (!out) return 0;

  check(validUtf8(converted));
  if (width >= 1) {
    check(withoutBlanks(converted) == withoutBlanks(unwrapped));
    check(fitsTheWidth(converted, width));
  }
  return 0;
}
