// Where the controls of a page go: anchors, negative sizes, the page scale, and pictures inside
// their boxes; first as the geometry computes it, then on a real page.
#include <gtest/gtest.h>
#include <wx/button.h>

#include "GuiPageFixture.h"
#include "engine/DialogCodes.h"
#include "ui/gui/PageGeometry.h"
#include "ui/gui/PageScale.h"

namespace {

using gui_test::GuiPage;

// These tests check placement in two stages: the geometry functions are called with plain numbers
// first, then a dialog script is opened and its windows' rectangles are compared with the same
// arithmetic. Both stages depend on the page scale, which is global state set through
// setPageScale(), so a test that changes it has to put 1.0 back before the next one runs. Script
// coordinates are multiplied by the scale, while the client size handed to the geometry functions
// is already in pixels.
struct ScaleGuard {
  explicit ScaleGuard(double scale) { setPageScale(scale); }
  ~ScaleGuard() { setPageScale(1.0); }
};

TEST(GuiPageLayout, BoxesFollowAnchorsNegativeSizesAndTheScale) {
  struct Case {
    const char* name;
    double scale;
    int x, y, w, h, hAlign, vAlign;
    PageBox expected;
  };
  // An anchored coordinate counts back from the far edge: 500 - 20 = 480. A negative size names
  // the gap left at that edge: 500 - 10 - 30 = 460. Scaling comes first, so "scale 2 anchored"
  // gives x = 500 - 40 = 460 and then w = 500 - 20 - 460 = 20. In the last case -3 * 1.5 = -4.5
  // becomes -4, hence 390 - 4 - 7 = 379; rounding down would give 378.
  const Case cases[] = {
      {"plain", 1.0, 10, 20, 30, 40, kAlignNone, kAlignNone, {10, 20, 30, 40}},
      {"right anchor", 1.0, 20, 5, 10, 10, kAlignRight, kAlignNone, {480, 5, 10, 10}},
      {"bottom anchor", 1.0, 5, 50, 10, 10, kAlignNone, kAlignBottom, {5, 340, 10, 10}},
      {"negative width ends before the edge",
       1.0,
       30,
       0,
       -10,
       5,
       kAlignNone,
       kAlignNone,
       {30, 0, 460, 5}},
      {"negative height", 1.0, 0, 300, 80, -20, kAlignNone, kAlignNone, {0, 300, 80, 70}},
      {"negative width after a right anchor",
       1.0,
       300,
       0,
       -20,
       5,
       kAlignNone,
       kAlignNone,
       {300, 0, 180, 5}},
      {"centre moves nothing", 1.0, 7, 8, 9, 10, kAlignCenter, kAlignCenter, {7, 8, 9, 10}},
      {"scale 2 doubles", 2.0, 10, 20, 30, 40, kAlignNone, kAlignNone, {20, 40, 60, 80}},
      {"scale 2 anchored", 2.0, 20, 50, -10, -5, kAlignRight, kAlignBottom, {460, 290, 20, 90}},
      {"scale 1.5 truncates toward zero",
       1.5,
       3,
       5,
       7,
       -3,
       kAlignNone,
       kAlignNone,
       {4, 7, 10, 379}},
  };
  for (const Case& c : cases) {
    ScaleGuard scale(c.scale);
    const PageBox box = placeOnPage(c.x, c.y, c.w, c.h, c.hAlign, c.vAlign, wxSize(500, 390));
    EXPECT_EQ((std::vector<int>{box.x, box.y, box.w, box.h}),
              (std::vector<int>{c.expected.x, c.expected.y, c.expected.w, c.expected.h}))
        << c.name;
  }
}

TEST(GuiPageLayout, PicturesSitInsideTheirBoxes) {
  struct Case {
    const char* name;
    PageBox box;
    wxSize picture;
    // The vertical alignment comes before the horizontal one here, as in pictureOrigin(), whereas
    // placeOnPage() takes them the other way round. All are ints, so the compiler would not notice
    // a swap.
    int vAlign, hAlign;
    wxPoint expected;
  };
  // Right and bottom alignment stop one pixel short of the edge: 10 + 100 - 20 - 1 = 89. Alignment
  // applies only if the picture is smaller than its box in both directions: one that fills the
  // width is not centred vertically either. A negative box origin is also returned as it is.
  const Case cases[] = {
      {"no alignment", {10, 10, 100, 50}, {20, 10}, kAlignNone, kAlignNone, {10, 10}},
      {"centred", {10, 10, 100, 50}, {20, 10}, kAlignCenter, kAlignCenter, {50, 30}},
      {"bottom right", {10, 10, 100, 50}, {20, 10}, kAlignBottom, kAlignRight, {89, 49}},
      {"as wide as the box", {10, 10, 100, 50}, {100, 10}, kAlignCenter, kAlignCenter, {10, 10}},
      {"as high as the box", {10, 10, 100, 50}, {20, 50}, kAlignBottom, kAlignRight, {10, 10}},
      {"box outside the page", {-1, 10, 100, 50}, {20, 10}, kAlignCenter, kAlignCenter, {-1, 10}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pictureOrigin(c.box, c.picture, c.vAlign, c.hAlign), c.expected) << c.name;
  }
}

TEST(GuiPageLayout, ScaleComesFromTheSampleSentenceWidth) {
  // A sample 237 pixels wide means scale 1. Narrower ones do not shrink the page, so 200 still
  // gives 1.0.
  EXPECT_EQ(pageScaleForSampleWidth(200), 1.0);
  EXPECT_EQ(pageScaleForSampleWidth(237), 1.0);
  EXPECT_EQ(pageScaleForSampleWidth(474), 2.0);
  EXPECT_DOUBLE_EQ(pageScaleForSampleWidth(300), 300 / 237.0);
}

// A 500 × 390 dialog with anchored and stretched elements and buttons.
const char kLayoutDialog[] =
    "<Layout w=\"500\" h=\"390\">"
    "<Border Name=\"Frame\" x=\"30\" y=\"10\" w=\"-10\" h=\"-100\"/>"
    "<List Name=\"Log\" x=\"20\" y=\"60\" w=\"15\" h=\"40\" HAlign=\"right\" VAlign=\"bottom\"/>"
    "<Button x=\"300\" y=\"300\" w=\"-20\" h=\"-20\" Name=\"Next\">Next</Button>"
    "<Button x=\"100\" y=\"50\" HAlign=\"right\" VAlign=\"bottom\" Name=\"Back\">Back</Button>"
    "</Layout>";

// A text control the script gave no width or height takes the room its page leaves: to the right
// edge less the margin, down to the nearest box below that shares its columns less the gap, else to
// the bottom edge less the margin.
TEST(GuiPageLayout, TextsWithoutASizeTakeTheRoomOfTheirPage) {
  const wxSize client(500, 390);
  const std::vector<PageBox> others = {{10, 250, 80, 30}, {300, 100, 50, 20}, {600, 50, 10, 10}};
  struct Case {
    const char* name;
    PageBox box;
    bool widthGiven, heightGiven;
    PageBox expected;
  };
  // With margin 16 and gap 8, the first width is 500 - 16 - 10 = 474. Those columns reach the box
  // at x 300, so the height is 100 - 8 - 10 = 82. A width of 200 misses that box and runs down to
  // the one at y 250: 250 - 8 - 10 = 232. At y 249 the room would be -7, which is raised to 1.
  const Case cases[] = {
      {"both missing: down to the box below", {10, 10, 0, 0}, false, false, {10, 10, 474, 82}},
      {"a narrow one passes beside the box below",
       {10, 10, 200, 0},
       true,
       false,
       {10, 10, 200, 232}},
      {"below every box: to the bottom edge", {10, 290, 0, 0}, false, false, {10, 290, 474, 84}},
      {"a given height stays", {10, 10, 0, 30}, false, true, {10, 10, 474, 30}},
      {"never below a pixel", {10, 249, 0, 0}, false, false, {10, 249, 474, 1}},
      {"past the right edge", {495, 10, 0, 0}, false, false, {495, 10, 1, 364}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PageBox box = roomForText(c.box, c.widthGiven, c.heightGiven, others, client, 16, 8);
    EXPECT_EQ((std::vector<int>{box.x, box.y, box.w, box.h}),
              (std::vector<int>{c.expected.x, c.expected.y, c.expected.w, c.expected.h}));
  }
}

// On a page: a label without a size shows its text in the lines it needs, a list without a size
// ends above the field below it, and neither covers the page's button.
TEST(GuiPageLayout, TextControlsWithoutASizeShowOnTheirPage) {
  GuiPage page;
  page.load(
      "<Unsized w=\"500\" h=\"390\">"
      "<Text Name=\"Hello\" x=\"10\" y=\"10\">Welcome to the installation.</Text>"
      "<List Name=\"log\" x=\"10\" y=\"60\"/>"
      "<Field Type=\"CheckBox\" Label=\"Accept\" x=\"10\" y=\"250\">ACCEPTED</Field>"
      "<Button x=\"10\" y=\"300\" Name=\"Next\">Next</Button></Unsized>",
      "", "<Value Name=\"ACCEPTED\" DataType=\"value\">0</Value>");
  page.open();
  const wxRect hello = page.element("Hello")->GetRect();
  EXPECT_EQ(hello.GetLeft(), 10);
  EXPECT_EQ(hello.GetWidth(), 500 - 16 - 10);
  EXPECT_GT(hello.GetHeight(), 0);
  // The label keeps just the height of its lines, so it must end above the list at y 60.
  EXPECT_LT(hello.GetBottom(), 60);
  // The check box at y 250 is the nearest thing below, which leaves 250 - 8 - 60 = 182 pixels for
  // the list.
  EXPECT_EQ(page.element("log")->GetRect(), wxRect(10, 60, 474, 250 - 8 - 60));
}

TEST(GuiPageLayout, ElementsAndButtonsArePlacedOnTheClientArea) {
  for (double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    GuiPage page;
    page.load(kLayoutDialog);
    // The scale is set before open(), so the window and its controls are created with it.
    setPageScale(scale);
    MainFrame* frame = page.open();
    auto s = [scale](int v) { return static_cast<int>(v * scale); };
    EXPECT_EQ(frame->GetClientSize(), wxSize(s(500), s(390)));
    const int W = s(500);
    const int H = s(390);
    EXPECT_EQ(page.element("Frame")->GetRect(),
              wxRect(s(30), s(10), W - s(10) - s(30), H - s(100) - s(10)));
    EXPECT_EQ(page.element("log")->GetRect(), wxRect(W - s(20), H - s(60), s(15), s(40)));
    const auto& buttons = frame->buttons(false);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].id, 100);
    EXPECT_EQ(buttons[0].window->GetRect(),
              wxRect(s(300), s(300), W - s(20) - s(300), H - s(20) - s(300)));
    EXPECT_EQ(buttons[1].id, 101);
    // "Back" has no size in the script, so it gets the default of 80 by 30, scaled like any given
    // size.
    EXPECT_EQ(buttons[1].window->GetRect(), wxRect(W - s(100), H - s(50), s(80), s(30)));
    setPageScale(1.0);
  }
}

}  // namespace
