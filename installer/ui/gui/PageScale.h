// The page scale of the graphical front end: one process-wide factor, 1.0 or more, by which every
// script coordinate and size of a page is multiplied (and truncated toward zero).
//
// It is calibrated once at start from the default GUI font: the sample sentence measured in that
// font, divided by its width at scale 1.0 (237 pixels), when it is wider; 1.0 otherwise. Tests set
// it directly.
#pragma once

// The sentence that is measured, and its width in pixels at scale 1.0.
constexpr const char* kPageScaleSample = "The quick brown fox jumps over the lazy dog";
constexpr int kPageScaleReferenceWidth = 237;

// The current page scale (1.0 until calibrated or set).
double pageScale();
void setPageScale(double scale);
// int(value × page scale), truncated toward zero.
int scaled(int value);
// The scale for a sample sentence of that width: width / 237.0 above 237, else 1.0.
double pageScaleForSampleWidth(int width);
// Measures the sample sentence in wxSYS_DEFAULT_GUI_FONT on a 512 × 512 memory bitmap and sets
// the page scale from it; returns it. Needs a running wxWidgets.
double calibratePageScale();
