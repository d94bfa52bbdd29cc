/*
 * Adds a font element around the body that the base translator writes, opening it after the base
 * header and closing it before the base footer, and only if a colour or size flag is set.
 */
#include "ui/markup/InstallerHTMLTranslator.h"

InstallerHTMLTranslator::InstallerHTMLTranslator(const InstallerHTMLTranslatorOptions& options)
    : BasicHTMLTranslator(options.html),
      flags_(options.flags),
      colour_(options.colour),
      fontSize_(options.fontSize) {}

void InstallerHTMLTranslator::beginDocument() {
  BasicHTMLTranslator::beginDocument();
  if (!fontOpen()) return;
  TUtils::TextBuilder& out = output();
  out.appendText("<font");
  if (flags_ & kHtmlFontColour) {
    out.appendText(" color=\"").appendString(htmlColourText(colour_)).appendChar('"');
  }
  if (flags_ & kHtmlFontSize) {
    // One decimal digit; a negative size counts from the top of the digits.
    fontSize_ = ((fontSize_ % 10) + 10) % 10;
    // Size 12 writes 2 and -3 writes 7; reducing the stored value again changes nothing.
    out.appendText(" size=\"").appendChar(static_cast<char>('0' + fontSize_)).appendChar('"');
  }
  out.appendChar('>');
  endLine();
}

void InstallerHTMLTranslator::endDocument() {
  if (fontOpen()) {
    endLine();
    output().appendText("</font>");
  }
  BasicHTMLTranslator::endDocument();
}
