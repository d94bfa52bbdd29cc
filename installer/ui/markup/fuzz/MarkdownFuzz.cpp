// Fuzzer of the markup parser and its translators, with any option bits and wrap width. Any text
// parses to a tree or to error flags (an empty text to the flag and no tree), the place of a first
// error lying within the text; a tree has the document at its root only, list items exactly
// inside lists, and no line-only kinds. The HTML translator writes the tree's texts, escaped, in
// tags that open and close in order; the plain-text translator loses none of the tree's text
// (it may add markers, bold codes, spaces and line breaks), never a crash, a leak or a read
// outside the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ui/markup/BasicHTMLTranslator.h"
#include "ui/markup/InstallerPlainTextTranslator.h"
#include "ui/markup/MarkdownParser.h"

namespace {

// Ends the run on a broken promise, naming the check's line (stderr is open when an input is
// replayed).
void check(bool ok, int line = __builtin_LINE()) {
  if (ok) return;
  std::fprintf(stderr, "check failed at line %d\n", line);
  std::abort();
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string withoutSpace(const std::string& text) {
  std::string out;
  for (char c : text)
    if (!isSpace(c)) out += c;
  return out;
}

// The tree's shape; the node texts in the order the walk gives them to a translator.
void checkTree(const MarkdownNode& node, bool root, bool inList, std::string& texts) {
  check((node.type == kMarkdownDocument) == root);
  check(node.type != kMarkdownNone && node.type != kMarkdownBlank);
  check((node.type == kMarkdownListItem) == inList);
  if (!node.text.isEmpty()) texts += node.text.text();
  for (int i = 0; i < node.childCount(); ++i)
    checkTree(*node.child(i), false, isMarkdownListType(node.type), texts);
}

// Tags that open and close in order; the text between them with the four escapes undone.
bool balancedHtml(const std::string& html, std::string& text) {
  static const char* const kNames[] = {"h1", "h2", "h3",     "h4", "h5",         "h6", "ul",
                                       "ol", "li", "strong", "em", "blockquote", "p"};
  std::vector<std::string> open;
  for (size_t i = 0; i < html.size();) {
    if (html[i] == '<') {
      const size_t end = html.find('>', i);
      if (end == std::string::npos) return false;
      std::string tag = html.substr(i + 1, end - i - 1);
      i = end + 1;
      const bool closing = !tag.empty() && tag[0] == '/';
      if (closing) tag.erase(0, 1);
      if (tag == "ol type=\"a\"") tag = "ol";
      bool known = false;
      for (const char* name : kNames) known = known || tag == name;
      if (!known) return false;
      if (!closing) {
        open.push_back(tag);
      } else {
        if (open.empty() || open.back() != tag) return false;
        open.pop_back();
      }
    } else if (html[i] == '&') {
      static const struct {
        const char* entity;
        char c;
      } kEscapes[] = {{"&amp;", '&'}, {"&quot;", '"'}, {"&lt;", '<'}, {"&gt;", '>'}};
      bool found = false;
      for (const auto& e : kEscapes) {
        if (html.compare(i, std::strlen(e.entity), e.entity) == 0) {
          text += e.c;
          i += std::strlen(e.entity);
          found = true;
          break;
        }
      }
      if (!found) return false;
    } else {
      if (html[i] == '>' || html[i] == '"') return false;  // escaped in texts
      text += html[i++];
    }
  }
  return open.empty();
}

bool isSubsequence(const std::string& part, const std::string& whole) {
  size_t at = 0;
  for (char c : whole)
    if (at < part.size() && part[at] == c) ++at;
  return at == part.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first byte picks the options, the second the wrap width and the HTML layout; the rest is
  // the text.
  MarkdownParserOptions options;
  options.flags = data[0] & 0x0F;
  options.tabWidth = 1 + (data[0] >> 4);
  options.joinChar = ' ';
  const int width = data[1];
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  MarkdownParser parser(options);
  const MarkdownParseResult result = parser.parse(text.c_str());

  const size_t length = std::strlen(text.c_str());
  if (length == 0) {
    check((result.errors & kMarkdownErrorEmpty) != 0 && parser.root() == nullptr);
    return 0;
  }
  check(parser.root() != nullptr);
  if (result.line >= 0) {
    check(result.errors != 0 && result.line < parser.lines().count());
    check(result.column >= -1 && result.column <= parser.lines().at(result.line).raw.length());
  }
  std::string texts;
  checkTree(*parser.root(), true, false, texts);
  texts = withoutSpace(texts);

  BasicHTMLTranslatorOptions htmlOptions;
  htmlOptions.flags = static_cast<unsigned char>(data[1] & (kHtmlIndentLines | kHtmlEndLines));
  BasicHTMLTranslator html(htmlOptions);
  parser.translate(html);
  std::string htmlText;
  check(balancedHtml(html.result(), htmlText));
  check(withoutSpace(htmlText) == texts);

  // The translator as the console uses it, with the header and footer.
  BasicHTMLTranslator page{BasicHTMLTranslatorOptions{}};
  parser.translate(page);

  PlainTextTranslatorOptions plain;
  plain.flags = kPlainAnsiBold | kPlainIndentItems | kPlainWordWrap | kPlainCollectRuns;
  plain.wrapWidth = width - 20;
  plain.indentWidth = 2;
  InstallerPlainTextTranslator console(plain);
  parser.translate(console);
  check(isSubsequence(texts, withoutSpace(console.result())));
  return 0;
}
