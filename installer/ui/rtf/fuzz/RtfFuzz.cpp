// Fuzzer of the RTF reader: any bytes, in either mode, with or without re-wrapping and with a sink
// attached, must give a text or null without a crash, a leak or a read outside the input. Without
// ANSI codes the text is valid UTF-8 with no control character but TAB and line feed, and a
// re-wrapped line is wider than the width only when it is one word (or one run of blanks).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tutils/TerminalColumns.h"
#include "tutils/Utf8Decode.h"
#include "ui/rtf/RTFReader.h"
#include "ui/rtf/RichTextCallback.h"

namespace {

// A sink that looks at everything it is given.
class TouchingSink : public RichTextCallback {
 public:
  size_t seen = 0;
  void addText(const char* text) override { seen += std::string(text).size(); }
  void endParagraph() override { ++seen; }
  void setStyle(int kind, bool on) override { seen += static_cast<size_t>(kind + on); }
  void setFontSize(int points) override { seen += static_cast<size_t>(points != 0); }
  void setAlignment(int alignment) override { seen += static_cast<size_t>(alignment != 0); }
  void resetFormatting() override { ++seen; }
  void setLeftIndent(int t) override { seen += static_cast<size_t>(t != 0); }
  void finish() override { ++seen; }
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Valid UTF-8 without control characters but TAB and line feed.
void checkText(const std::string& out) {
  for (size_t i = 0; i < out.size();) {
    unsigned c = 0;
    const int n = TUtils::utf8Decode(out.data() + i, out.size() - i, &c);
    if (n == 0) std::abort();
    if (c != '\t' && c != '\n' && (c < 0x20 || (c >= 0x7F && c < 0xA0))) std::abort();
    i += static_cast<size_t>(n);
  }
}

// Columns as the re-wrap counts them: a TAB eight, other characters as a terminal shows them.
long columnsOf(const std::string& line) {
  long columns = 0;
  for (char c : line) columns += c == '\t' ? 8 : 0;
  return columns + TUtils::utf8TerminalColumns(line.data(), line.size());
}

void checkWidth(const std::string& out, int width) {
  for (size_t start = 0; start < out.size();) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(start, end - start);
    if (columnsOf(line) > width) {
      for (size_t i = 1; i < line.size(); ++i) {
        if (isBlank(line[i]) != isBlank(line[0])) std::abort();
      }
    }
    start = end + 1;
  }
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
  if (out) {
    const std::string plain(out);
    sink.seen += plain.size();
    if (mode != 0) {
      checkText(plain);
      if (width >= 1) checkWidth(plain, width);
    }
  }
  return 0;
}
