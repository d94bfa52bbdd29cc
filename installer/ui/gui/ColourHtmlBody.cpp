/*
 * Pairs the opening and closing body tags, in both letter cases, with their coloured forms and
 * passes them with the page to a single replacement call.
 */
#include "ui/gui/ColourHtmlBody.h"

#include "engine/TextCut.h"
#include "tutils/PArray.h"
#include "tutils/StringRecords.h"
#include "tutils/TextReplace.h"
#include "ui/markup/BasicHTMLTranslator.h"

namespace {

constexpr int kPrefixLength = 127;

}  // namespace

std::string colourHtmlBody(const std::string& page, int colour) {
  const TUtils::CharString hex = htmlColourText(colour);
  const std::string prefix =
      cutText(std::string("<body><font color=\"") + hex.text() + "\">", kPrefixLength);
  PArray<TUtils::StringPair> pairs(4);
  pairs.append(TUtils::StringPair("<BODY>", prefix.c_str()));
  pairs.append(TUtils::StringPair("<body>", prefix.c_str()));
  pairs.append(TUtils::StringPair("</BODY>", "</font></body>"));
  pairs.append(TUtils::StringPair("</body>", "</font></body>"));
  const TUtils::CharString replaced = TUtils::replaceAll(page.c_str(), pairs);
  // A null result becomes an empty string, because building std::string from a null pointer is
  // undefined.
  return replaced.isNull() ? std::string() : std::string(replaced.text());
}
