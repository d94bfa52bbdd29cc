// The HTML translator of the graphical front end's HTML view: the document's body wrapped in a font
// element that carries the text colour and size.
#pragma once

#include "ui/markup/BasicHTMLTranslator.h"

// Bits of InstallerHTMLTranslatorOptions::flags.
enum InstallerHTMLFlag : unsigned char {
  kHtmlFontColour = 1,
  kHtmlFontSize = 2,
};

struct InstallerHTMLTranslatorOptions {
  unsigned char flags = 0;
  int colour = 0;     // 0x00BBGGRR
  int fontSize = 12;  // written as size modulo 10
  BasicHTMLTranslatorOptions html;
};

class InstallerHTMLTranslator : public BasicHTMLTranslator {
 public:
  explicit InstallerHTMLTranslator(const InstallerHTMLTranslatorOptions& options);

  // The base document start, then the font element's opening tag on a line of its own.
  void beginDocument() override;
  // The font element's closing tag on a line of its own, then the base document end.
  void endDocument() override;

 private:
  bool fontOpen() const { return (flags_ & (kHtmlFontColour | kHtmlFontSize)) != 0; }

  unsigned char flags_;
  int colour_;
  int fontSize_;
};
