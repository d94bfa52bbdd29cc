// The themed progress bar: painted into a memory bitmap, its columns must come from the slices of
// the rendered looks that the value selects; the bitmap is rebuilt only when colours or size
// change.
#include <gtest/gtest.h>

#include "GuiTestTools.h"
#include "ui/gui/ProgressBarImage.h"
#include "ui/gui/WxCustomProgressBar.h"

namespace {

using gui_test::pumpUntil;

const wxColour kTrack(0x30, 0x30, 0x40);   // the bar's background colour B
const wxColour kFill(0x20, 0xA0, 0xF0);    // the bar's foreground colour F
const wxColour kParent(0xE0, 0xE0, 0xE0);  // the page's colour P

class CountingBar : public wxCustomProgressBar {
 public:
  using wxCustomProgressBar::wxCustomProgressBar;
  void paint(wxDC& dc) override {
    ++paints;
    wxCustomProgressBar::paint(dc);
  }
  int paints = 0;
};

class GuiProgressBar : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_.panel()->SetBackgroundColour(kParent);
    bar_ = new CountingBar(frame_.panel(), 300, 100, wxPoint(10, 10), wxSize(200, 20), 0, 4);
    bar_->SetBackgroundColour(kTrack);
    bar_->SetForegroundColour(kFill);
    frame_.settle();
    // On screen once the window system asked for its first paint.
    ASSERT_TRUE(pumpUntil([this] { return bar_->paints > 0; }));
  }
  wxImage painted() {
    return gui_test::paintedImage(bar_, [this](wxDC& dc) { bar_->paint(dc); });
  }
  wxImage looks() { return renderProgressBarImage(200, 20, 4, kTrack, kFill, kParent); }

  gui_test::ShownFrame frame_;
  CountingBar* bar_;
};

bool sameColumn(const wxImage& a, int ax, int ay, const wxImage& b, int bx, int by, int height) {
  for (int y = 0; y < height; ++y) {
    if (a.GetRed(ax, ay + y) != b.GetRed(bx, by + y) ||
        a.GetGreen(ax, ay + y) != b.GetGreen(bx, by + y) ||
        a.GetBlue(ax, ay + y) != b.GetBlue(bx, by + y)) {
      return false;
    }
  }
  return true;
}

// Where each painted column comes from: [first, last] ← column source + (x − first) of the upper
// (track) or lower (fill) half of the looks.
struct Slice {
  const char* name;
  int first, last;
  bool fillHalf;
  int source;
};

void expectSlices(const wxImage& painted, const wxImage& looks, const std::vector<Slice>& slices) {
  ASSERT_EQ(painted.GetWidth(), 200);
  ASSERT_EQ(painted.GetHeight(), 20);
  for (const Slice& s : slices) {
    SCOPED_TRACE(s.name);
    for (int x = s.first; x <= s.last; ++x) {
      EXPECT_TRUE(sameColumn(painted, x, 0, looks, s.source + x - s.first, s.fillHalf ? 20 : 0, 20))
          << "column " << x;
    }
  }
}

TEST_F(GuiProgressBar, HalfFullComposesTheSlicesOfThePart) {
  bar_->setValue(50);  // span 186, fill 93
  expectSlices(painted(), looks(),
               {{"track left cap", 0, 2, false, 0},
                {"fill left cap", 3, 5, true, 3},
                {"fill body", 6, 99, true, 6},
                {"fill right cap", 100, 102, true, 193},
                {"track body", 103, 195, false, 4},
                {"track right cap", 196, 199, false, 196}});
  // The boundary between fill and track is visible in the middle row.
  const wxImage image = painted();
  EXPECT_EQ(image.GetRed(99, 10) == image.GetRed(103, 10) &&
                image.GetBlue(99, 10) == image.GetBlue(103, 10),
            false);
}

TEST_F(GuiProgressBar, EmptyOrAlmostEmptyShowsOnlyTheTrack) {
  for (unsigned value : {0u, 1u}) {  // fill 0 and 1
    SCOPED_TRACE(value);
    bar_->setValue(value);
    expectSlices(painted(), looks(), {{"whole track", 0, 199, false, 0}});
  }
  bar_->setValue(2);  // fill 3: the fill shows
  expectSlices(painted(), looks(),
               {{"fill body", 6, 9, true, 6}, {"track body", 13, 195, false, 4}});
}

TEST_F(GuiProgressBar, AValueAboveTheRangeDrawsAFullBar) {
  bar_->setValue(150);
  EXPECT_EQ(bar_->value(), 100u);
  expectSlices(painted(), looks(),
               {{"track left cap", 0, 2, false, 0},
                {"fill left cap", 3, 5, true, 3},
                {"fill body", 6, 192, true, 6},
                {"fill right cap", 193, 195, true, 193},
                {"track right cap", 196, 199, false, 196}});
}

TEST_F(GuiProgressBar, TheSameNonZeroValueDrawsOnceAndZeroAlwaysDraws) {
  const int before = bar_->paints;
  bar_->setValue(30);
  EXPECT_EQ(bar_->paints, before + 1);  // drawn at once
  bar_->setValue(30);
  pumpUntil([] { return false; }, 200);
  EXPECT_EQ(bar_->paints, before + 1);
  bar_->setValue(0);
  EXPECT_EQ(bar_->paints, before + 2);
  bar_->setValue(0);
  EXPECT_EQ(bar_->paints, before + 3);
}

TEST_F(GuiProgressBar, TheBitmapIsRebuiltOnlyForNewColoursOrSize) {
  bar_->setValue(40);
  const int built = bar_->bitmapBuilds();
  EXPECT_GE(built, 1);
  bar_->setValue(60);
  painted();
  EXPECT_EQ(bar_->bitmapBuilds(), built);

  const wxColour newTrack(0x60, 0x10, 0x10);
  bar_->SetBackgroundColour(newTrack);
  const wxImage image = painted();
  EXPECT_EQ(bar_->bitmapBuilds(), built + 1);
  EXPECT_EQ(image.GetRed(150, 10), newTrack.Red());
  EXPECT_EQ(image.GetGreen(150, 10), newTrack.Green());

  bar_->SetSize(wxSize(120, 16));
  painted();
  EXPECT_EQ(bar_->bitmapBuilds(), built + 2);
  EXPECT_EQ(bar_->slices().trackRight, wxRect(116, 0, 4, 16));
}

TEST_F(GuiProgressBar, RangeZeroMeansAHundred) {
  auto* bar =
      new wxCustomProgressBar(frame_.panel(), 301, 0, wxPoint(10, 40), wxSize(100, 12), 0, 4);
  EXPECT_EQ(bar->range(), 100);
  bar->setValue(1000);
  EXPECT_EQ(bar->value(), 100u);
}

TEST(GuiProgressBarLooks, TrackAndFillShapes) {
  const wxImage image = renderProgressBarImage(200, 20, 4, kTrack, kFill, kParent);
  ASSERT_TRUE(image.IsOk());
  ASSERT_EQ(image.GetWidth(), 200);
  ASSERT_EQ(image.GetHeight(), 40);
  auto distance = [&](int x, int y, const wxColour& c) {
    return std::abs(image.GetRed(x, y) - c.Red()) + std::abs(image.GetGreen(x, y) - c.Green()) +
           std::abs(image.GetBlue(x, y) - c.Blue());
  };
  // The track's body is B; its corners lie outside the curve and take the parent's colour.
  EXPECT_EQ(distance(100, 10, kTrack), 0);
  EXPECT_LT(distance(0, 0, kParent), distance(0, 0, kTrack));
  EXPECT_LT(distance(199, 0, kParent), distance(199, 0, kTrack));
  // The fill's body runs from F at its top row (y = H + r) down to the darker F, row by row.
  EXPECT_EQ(distance(100, 24, kFill), 0);
  int previous = 256;
  for (int y = 24; y <= 34; ++y) {
    EXPECT_LE(image.GetBlue(100, y), previous) << y;
    previous = image.GetBlue(100, y);
  }
  // G = F less a quarter of its largest channel (0xF0 / 4 = 60) in every channel.
  EXPECT_NEAR(image.GetBlue(100, 34), 0xF0 - 60, 6);
  EXPECT_NEAR(image.GetRed(100, 34), 0, 6);
  // The lower half keeps the track outside the fill.
  EXPECT_EQ(distance(100, 20 + 1, kTrack) < distance(100, 20 + 1, kFill), true);
  EXPECT_TRUE(image.GetRed(0, 20) == image.GetRed(0, 0) &&
              image.GetBlue(0, 20) == image.GetBlue(0, 0));
}

TEST(GuiProgressBarLooks, SmallBarsAreFlatAndNeverOutsideTheImage) {
  struct Case {
    int w, h, r;
  };
  const Case cases[] = {{6, 3, 1}, {15, 20, 4}, {200, 9, 4}, {1, 1, 0}, {40, 10, -3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " r " << c.r);
    EXPECT_FALSE(hasCurvedLook(c.w, c.h, c.r));
    const wxImage image = renderProgressBarImage(c.w, c.h, c.r, kTrack, kFill, kParent);
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(image.GetRed(0, 0), kTrack.Red());
    EXPECT_EQ(image.GetBlue(c.w - 1, 2 * c.h - 1), kFill.Blue());
  }
  EXPECT_TRUE(hasCurvedLook(16, 10, 4));
  EXPECT_FALSE(renderProgressBarImage(0, 10, 4, kTrack, kFill, kParent).IsOk());
}

TEST_F(GuiProgressBar, ASmallBarFillsInProportion) {
  auto* bar =
      new wxCustomProgressBar(frame_.panel(), 301, 100, wxPoint(10, 40), wxSize(20, 6), 0, 4);
  bar->SetBackgroundColour(kTrack);
  bar->SetForegroundColour(kFill);
  bar->setValue(50);
  const wxImage image = gui_test::paintedImage(bar, [bar](wxDC& dc) { bar->paint(dc); });
  EXPECT_EQ(image.GetBlue(9, 3), kFill.Blue());
  EXPECT_EQ(image.GetBlue(10, 3), kTrack.Blue());
}

}  // namespace
