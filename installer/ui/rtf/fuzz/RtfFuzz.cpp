// Fuzzer of the RTF reader: any bytes, in either mode, with or without re-wrapping and a sink,
// give a text or null without a crash, a leak or a read outside the input. Whether a text comes
// back depends on the RTF alone, not on the mode, the width or the sink, and the sink hears
// "finish" once exactly when it does. The text is valid UTF-8; without ANSI codes it holds no
// control character but TAB and line feed. Re-wrapping only moves blanks and line breaks within a
// paragraph (the other bytes stay, in order, each paragraph's in its own lines), ends every line
// with a line feed, and lays every line out in at most the width's terminal columns, unless the
// line is one word (or one run of blanks) too wide to be cut.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tutils/TerminalColumns.h"
#include "tutils/Utf8Decode.h"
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

// Valid UTF-8; with controlsAllowed false, no control character but TAB and line feed either.
bool validText(const std::string& text, bool controlsAllowed) {
  for (size_t i = 0; i < text.size();) {
    unsigned c = 0;
    const int n = TUtils::utf8Decode(text.data() + i, text.size() - i, &c);
    if (n == 0) return false;
    if (!controlsAllowed && c != '\t' && c != '\n' && (c < 0x20 || (c >= 0x7F && c < 0xA0)))
      return false;
    i += static_cast<size_t>(n);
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

// Columns as the re-wrap counts them: a TAB eight, other characters as a terminal shows them.
long columnsOf(const std::string& line) {
  long columns = 0;
  for (char c : line) columns += c == '\t' ? 8 : 0;
  return columns + TUtils::utf8TerminalColumns(line.data(), line.size());
}

bool oneRun(const std::string& line) {
  for (size_t i = 1; i < line.size(); ++i)
    if (isBlank(line[i]) != isBlank(line[0])) return false;
  return true;
}

std::vector<std::string> splitAtLineFeeds(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

// Every line of the re-wrapped text fits the width or is one run. Each line of the unwrapped text
// (a paragraph) becomes lines of the re-wrapped text that hold its bytes but blanks: the lines
// with other bytes are followed paragraph by paragraph, and none is shared by two paragraphs.
bool wrappedWithin(const std::string& wrapped, const std::string& unwrapped, int width) {
  std::vector<std::string> lines;
  for (const std::string& line : splitAtLineFeeds(wrapped)) {
    if (columnsOf(line) > width && !oneRun(line)) return false;
    if (!withoutBlanks(line).empty()) lines.push_back(line);
  }
  size_t next = 0;
  for (const std::string& paragraph : splitAtLineFeeds(unwrapped)) {
    const std::string content = withoutBlanks(paragraph);
    std::string taken;
    while (taken.size() < content.size()) {
      if (next == lines.size()) return false;
      taken += withoutBlanks(lines[next++]);
    }
    if (taken != content) return false;
  }
  return next == lines.size();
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

  // The same text unwrapped, with a sink the other way round, and in the other mode.
  TouchingSink other;
  RTFReader plain;
  if (!(data[0] & 0x80)) plain.setCallback(&other);
  const char* unwrapped = plain.convert(text.c_str(), mode, 0);
  check((unwrapped != nullptr) == (out != nullptr));
  RTFReader otherMode;
  check((otherMode.convert(text.c_str(), mode == 0 ? 2 : 0, width) != nullptr) == (out != nullptr));
  if (!out) {
    // A text not read whole keeps what was read, converted and laid out as a whole one is.
    if (const char* read = reader.textRead()) {
      const std::string part = read;
      check(validText(part, mode == 0));
      check(plain.textRead() != nullptr);
      if (width >= 1) check(withoutBlanks(part) == withoutBlanks(plain.textRead()));
    }
    return 0;
  }
  check(reader.textRead() == nullptr);

  check(validText(converted, mode == 0));
  if (width >= 1) {
    check(!converted.empty() && converted.back() == '\n');  // every line ends in a line feed
    check(withoutBlanks(converted) == withoutBlanks(unwrapped));
    check(wrappedWithin(converted, unwrapped, width));
  }
  return 0;
}
