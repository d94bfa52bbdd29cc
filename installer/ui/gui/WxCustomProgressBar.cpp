/*
 * Draws a progress bar by copying slices of a cached bitmap, which holds the empty track in its
 * upper h rows and the full bar in the h rows below. setValue clamps the value and repaints at
 * once; paint renders the bitmap again only when it is invalid or the bar's size or colours
 * changed, then joins track and fill at the point the value gives.
 */
#include "ui/gui/WxCustomProgressBar.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>

#include <algorithm>
#include <cstdint>

namespace {

// Replaces a range of zero or less, so that paint has a positive divisor.
const int kDefaultRange = 100;

// Copies one slice of the source bitmap (rows sy to sy + h - 1) to row 0 of dc. A slice of no
// width draws nothing (the toolkit's blit would not stay harmless for it).
void blitSlice(wxDC& dc, int x, int width, int h, wxMemoryDC& source, int sx, int sy) {
  if (width <= 0) return;
  dc.Blit(x, 0, width, h, &source, sx, sy, wxCOPY, false);
}

}  // namespace

wxCustomProgressBar::wxCustomProgressBar(wxWindow* parent, int id, int range,
                                         const wxPoint& position, const wxSize& size, long style,
                                         int radius)
    : builtSize_(size), radius_(radius), range_(range > 0 ? range : kDefaultRange) {
  Create(parent, id, position, size, style, "panel");
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  parentColour_ = parent->GetBackgroundColour();
  background_ = GetBackgroundColour();
  foreground_ = GetForegroundColour();
  Bind(wxEVT_PAINT, &wxCustomProgressBar::onPaint, this);
  Bind(wxEVT_ERASE_BACKGROUND, &wxCustomProgressBar::onEraseBackground, this);
}

wxCustomProgressBar::~wxCustomProgressBar() = default;

void wxCustomProgressBar::onPaint(wxPaintEvent&) {
  wxBufferedPaintDC dc(this, wxBUFFER_CLIENT_AREA);
  paint(dc);
}

// Nothing is erased, because the buffered paint covers the whole client area; erasing first would
// flicker.
void wxCustomProgressBar::onEraseBackground(wxEraseEvent&) {}

void wxCustomProgressBar::setValue(unsigned value) {
  // Zero passes even when unchanged, so a reset repaints. The test comes before the clamp: with
  // range 100, a repeated 150 is compared with the stored 100 and repaints too.
  if (value == value_ && value != 0) return;
  value_ = std::min(static_cast<unsigned>(range_), value);
  Refresh(false);
  Update();
}

void wxCustomProgressBar::rebuildBitmap() {
  const int w = builtSize_.GetWidth();
  const int h = builtSize_.GetHeight();
  slices_ = progressBarSlices(w, h, radius_);
  const wxImage image =
      renderProgressBarImage(w, h, radius_, background_, foreground_, parentColour_);
  // A failed rendering leaves an invalid bitmap, so paint draws nothing and tries again next time.
  bitmap_ = image.IsOk() ? wxBitmap(image) : wxBitmap();
  ++builds_;
}

void wxCustomProgressBar::paint(wxDC& dc) {
  const wxSize size = GetSize();
  if (!bitmap_.IsOk() || GetBackgroundColour() != background_ ||
      GetForegroundColour() != foreground_ || size != builtSize_) {
    // These are stored first because rebuildBitmap reads them.
    background_ = GetBackgroundColour();
    foreground_ = GetForegroundColour();
    builtSize_ = size;
    rebuildBitmap();
  }
  if (!bitmap_.IsOk()) return;
  wxMemoryDC source(bitmap_);
  const int w = builtSize_.GetWidth();
  const int h = builtSize_.GetHeight();
  const int r = radius_;
  if (!hasCurvedLook(w, h, r)) {
    // The product is taken in 64 bits, as value times width could overflow 32.
    const int fill = static_cast<int>(static_cast<uint64_t>(value_) * w / range_);
    blitSlice(dc, 0, w, h, source, 0, 0);
    blitSlice(dc, 0, fill, h, source, 0, h);
    return;
  }
  // The columns the fill can grow through, leaving room for the caps: a width of 200 with radius
  // 10 gives 162, and half the range gives a fill of 81.
  const int span = w - 4 * r + 2;
  const int fill = static_cast<int>(static_cast<uint64_t>(value_) * span / range_);
  // A value of 1 in 100 gives a fill of 1 there, and only the track shows.
  if (fill <= 1) {
    blitSlice(dc, 0, w, h, source, 0, 0);
    return;
  }
  blitSlice(dc, 0, r, h, source, 0, 0);                                 // track left cap
  // In that example the track body covers 109 to 189. At full value its width is 0 and blitSlice
  // drops it.
  blitSlice(dc, 3 * r - 2 + fill, span - fill, h, source, r, 0);        // track body
  blitSlice(dc, w - r, r, h, source, w - r, 0);                         // track right cap
  // The fill goes over the track: its left cap covers 9 to 17, its body 18 to 99 and its right cap
  // 100 to 108, right up to the track body.
  blitSlice(dc, r - 1, r - 1, h, source, r - 1, h);                     // fill left cap
  blitSlice(dc, 2 * r - 2, fill + 1, h, source, 2 * r - 2, h);          // fill body
  blitSlice(dc, 2 * r - 1 + fill, r - 1, h, source, w - 2 * r + 1, h);  // fill right cap
}
