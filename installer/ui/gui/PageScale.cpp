/*
 * Keeps the one process-wide scale factor and derives it from the width of a sample sentence in
 * the default GUI font.
 */
#include "ui/gui/PageScale.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

namespace {

double g_pageScale = 1.0;

}  // namespace

double pageScale() { return g_pageScale; }

void setPageScale(double scale) { g_pageScale = scale; }

int scaled(int value) { return static_cast<int>(value * g_pageScale); }

double pageScaleForSampleWidth(int width) {
  // A sample 474 pixels wide gives 2.0; one of 237 or less gives 1.0, so calibration never shrinks
  // a page.
  return width > kPageScaleReferenceWidth ? width / static_cast<double>(kPageScaleReferenceWidth)
                                          : 1.0;
}

double calibratePageScale() {
  wxBitmap bitmap(512, 512);
  wxMemoryDC dc(bitmap);
  dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  const wxSize extent = dc.GetTextExtent(kPageScaleSample);
  g_pageScale = pageScaleForSampleWidth(extent.GetWidth());
  return g_pageScale;
}
