// Compact pictures of markup trees and translator calls for the tests.
#pragma once

#include <string>

#include "ui/markup/MarkdownNode.h"
#include "ui/markup/QGMTranslator.h"

// The tree as TYPE"text"[children...], the type names trimmed ("DOC", "LI", "H1"), children
// separated by single spaces; a null text is left out, an empty text shows as "".
std::string outline(const MarkdownNode* node);

// A translator that records every call as a word: "doc{", "}doc", "h1{", "list0{", "item{", "b{",
// "i{", "quote{", "par{", "comp{", their closing forms, and texts as 'text'.
class CallRecorder : public QGMTranslator {
 public:
  std::string calls;
  int reserved = 0;

  void beginDocument() override { add("doc{"); }
  void endDocument() override { add("}doc"); }
  void beginHeading(int level) override { add("h" + std::to_string(level) + "{"); }
  void endHeading(int level) override { add("}h" + std::to_string(level)); }
  void beginList(int kind) override { add("list" + std::to_string(kind) + "{"); }
  void endList(int kind) override { add("}list" + std::to_string(kind)); }
  void beginListItem() override { add("item{"); }
  void endListItem() override { add("}item"); }
  void beginBold() override { add("b{"); }
  void endBold() override { add("}b"); }
  void beginItalic() override { add("i{"); }
  void endItalic() override { add("}i"); }
  void beginBlockQuote() override { add("quote{"); }
  void endBlockQuote() override { add("}quote"); }
  void beginParagraph() override { add("par{"); }
  void endParagraph() override { add("}par"); }
  void beginComposite() override { add("comp{"); }
  void endComposite() override { add("}comp"); }
  void text(const char* t) override { add(std::string("'") + t + "'"); }
  void reserve(int n) override { reserved = n; }

 private:
  void add(const std::string& word) {
    if (!calls.empty()) calls += ' ';
    calls += word;
  }
};
