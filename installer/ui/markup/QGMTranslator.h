// The interface through which a markup tree becomes output.
//
// MarkdownParser::translate walks the tree depth-first and calls one operation per node: the
// node's begin operation, text with the node's text when it has one, its children, then its end
// operation. Every operation does nothing here; a translator overrides what it writes. The text
// translators also hand out what they wrote (result, copyResult).
#pragma once

#include "tutils/CharString.h"

class QGMTranslator {
 public:
  QGMTranslator() = default;
  QGMTranslator(const QGMTranslator&) = delete;
  QGMTranslator& operator=(const QGMTranslator&) = delete;
  virtual ~QGMTranslator();

  virtual void beginDocument() {}
  virtual void endDocument() {}
  // level 1 to 6.
  virtual void beginHeading(int level) { (void)level; }
  virtual void endHeading(int level) { (void)level; }
  // kind 0 bullet, 1 numbered, 2 alphabetic.
  virtual void beginList(int kind) { (void)kind; }
  virtual void endList(int kind) { (void)kind; }
  virtual void beginListItem() {}
  virtual void endListItem() {}
  virtual void beginBold() {}
  virtual void endBold() {}
  virtual void beginItalic() {}
  virtual void endItalic() {}
  virtual void beginBlockQuote() {}
  virtual void endBlockQuote() {}
  virtual void beginParagraph() {}
  virtual void endParagraph() {}
  virtual void beginComposite() {}
  virtual void endComposite() {}
  virtual void text(const char* text) { (void)text; }
  // The expected size of the output, announced before the walk.
  virtual void reserve(int sizeHint) { (void)sizeHint; }
  // The output so far, shared into out (the text translators); nothing here.
  virtual void copyResult(TUtils::CharString& out) { (void)out; }
  // The output text, valid while the translator lives; null here.
  virtual const char* result() { return nullptr; }
};

// The kinds of list a translator is told about.
enum MarkdownListKind { kListBullet = 0, kListNumbered = 1, kListAlphabetic = 2 };
