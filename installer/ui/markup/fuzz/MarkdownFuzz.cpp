// Fuzzer of the markup parser and its translators: any text, with any option bits, must parse to
// a tree or to error flags and translate without a crash, a leak or a read outside the input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ui/markup/BasicHTMLTranslator.h"
#include "ui/markup/InstallerPlainTextTranslator.h"
#include "ui/markup/MarkdownParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first byte picks the options, the second the wrap width; the rest is the text.
  MarkdownParserOptions options;
  options.flags = data[0] & 0x0F;
  options.tabWidth = 1 + (data[0] >> 4);
  options.joinChar = ' ';
  const int width = data[1];
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  MarkdownParser parser(options);
  parser.parse(text.c_str());

  BasicHTMLTranslator html{BasicHTMLTranslatorOptions{}};
  parser.translate(html);
  PlainTextTranslatorOptions plain;
  plain.flags = kPlainAnsiBold | kPlainIndentItems | kPlainWordWrap | kPlainCollectRuns;
  plain.wrapWidth = width - 20;
  plain.indentWidth = 2;
  InstallerPlainTextTranslator console(plain);
  parser.translate(console);
  return 0;
}
