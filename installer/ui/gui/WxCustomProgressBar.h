// The progress bar of themed pages: a track with curved, shaded ends in the bar's background
// colour and, inside it, a fill with curved ends and a vertical gradient in its foreground colour
// (ProgressBarImage). Both looks are rendered into a cached bitmap of W × 2H pixels, rebuilt only
// when the bar's colours or size change; a paint composes the bar from six slices of it.
//
// With W × H the bar's size, r the radius and span = W − 4r + 2 (the fill body's width), the fill
// is value × span / range pixels (unsigned division). A fill of at most 1 shows the whole empty
// track; otherwise, at x (width) from the source:
//   track left cap    0, r                    from (0, 0)
//   track body        3r − 2 + fill, span − fill from (r, 0)
//   track right cap   W − r, r                from (W − r, 0)
//   fill left cap     r − 1, r − 1            from (r − 1, H)
//   fill body         2r − 2, fill + 1        from (2r − 2, H)
//   fill right cap    2r − 1 + fill, r − 1    from (W − 2r + 1, H)
// Bars too small for the curved look (see hasCurvedLook) show the flat look: the fill is a
// rectangle of value × W / range pixels from the left.
//
// The bar draws only in its paint handler: setValue refreshes and updates it at once. The
// background is never erased separately. GUI thread only.
#pragma once

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/panel.h>

#include "ui/gui/ProgressBarImage.h"

class wxCustomProgressBar : public wxPanel {
 public:
  // range 0 (or less) becomes 100. The page builder passes range 100, style 0 and radius
  // trunc(4 × page scale).
  wxCustomProgressBar(wxWindow* parent, int id, int range, const wxPoint& position,
                      const wxSize& size, long style, int radius);
  ~wxCustomProgressBar() override;

  // Nothing when value equals the current one and is not 0; else value = min(range, value) and the
  // bar is redrawn at once.
  void setValue(unsigned value);
  // Draws the bar into dc, rebuilding the cached bitmap first when there is none or the bar's
  // colours or size changed since it was built.
  virtual void paint(wxDC& dc);

  unsigned value() const { return value_; }
  int range() const { return range_; }
  int radius() const { return radius_; }
  // How often the bitmap was built (it is built at the first paint).
  int bitmapBuilds() const { return builds_; }
  const ProgressBarSlices& slices() const { return slices_; }

 private:
  void rebuildBitmap();
  void onPaint(wxPaintEvent& event);
  void onEraseBackground(wxEraseEvent& event);

  ProgressBarSlices slices_;
  wxBitmap bitmap_;
  wxSize builtSize_;
  wxColour parentColour_;
  wxColour background_;
  wxColour foreground_;
  int radius_ = 0;
  int range_ = 100;
  unsigned value_ = 0;
  int builds_ = 0;
};
