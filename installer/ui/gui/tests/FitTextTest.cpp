// Texts laid out in a box: wrapped at blanks, long words broken, and what the box cannot hold cut
// with an ellipsis. Every character measures 10 pixels here.
#include <gtest/gtest.h>

#include "ui/gui/FitText.h"

namespace {

int tenPixelsEach(const wxString& line) { return static_cast<int>(line.length()) * 10; }

TEST(GuiFitText, TextsWrapInTheirBoxAndEndInAnEllipsisWhenTheBoxIsFull) {
  struct Case {
    const char* text;
    int width;
    int lines;
    const char* shown;
    bool cut;
  };
  const Case cases[] = {
      {"Hello world", 200, 1, "Hello world", false},
      {"", 50, 1, "", false},
      {"Installing Tarn for SketchUp", 120, 3, "Installing\nTarn for\nSketchUp", false},
      {"Installing Tarn for SketchUp", 120, 2, "Installing\nTarn for...", true},
      // A button's label: one line, cut inside its first word when "..." needs the room.
      {"Continue to the next page", 100, 1, "Continu...", true},
      {"Continue to the next page", 120, 1, "Continue...", true},
      {"abcdefghij", 40, 3, "abcd\nefgh\nij", false},
      {"Two\nlines", 200, 2, "Two\nlines", false},
      {"Two\nlines", 200, 1, "Two...", true},
      {"a  b", 30, 2, "a\nb", false},
      {"Fits", 40, 0, "Fits", false},  // a box lower than a line still shows one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.width) + " x " +
                 std::to_string(c.lines));
    const FittedText fitted = fitText(wxString::FromUTF8(c.text), c.width, c.lines, tenPixelsEach);
    EXPECT_EQ(fitted.text.utf8_string(), c.shown);
    EXPECT_EQ(fitted.cut, c.cut);
  }
}

}  // namespace
