// The text colour of a theme given to a native HTML page: the body wrapped in a font element.
//
// "<BODY>" and "<body>" become "<body><font color=\"#rrggbb\">" (at most 127 characters), "</BODY>"
// and "</body>" become "</font></body>", in one pass; matching is exact, so a body tag with
// attributes or in mixed letter case keeps its colour.
#pragma once

#include <string>

// colour: 0x00BBGGRR.
std::string colourHtmlBody(const std::string& page, int colour);
