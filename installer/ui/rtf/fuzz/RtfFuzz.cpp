// Fuzzer of the RTF reader: any bytes, in either mode, with or without re-wrapping and with a sink
// attached, must give a text or null without a crash, a leak or a read outside the input.
#include <cstddef>
#include <cstdint>
#include <string>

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
  if (out) sink.seen += std::string(out).size();
  return 0;
}
