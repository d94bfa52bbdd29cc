// The focal length of a camera from its field of view, by bisection over the thin-lens model.
#pragma once

namespace TarnCef {

// The film is 36 × filmFactor wide. For a focal length f the image distance is
// v = d × f / (d − f) and the field of view 2 × atan(W / (2 × v)); the search halves the range
// 0.0001 .. 500 at most 24 times after the first probe (its middle, 250.00005) until the field of
// view is within 0.00001 of the wanted one, and returns f / filmFactor. A field of view that is
// not a number stops the search at the first probe.
double estimateFocalLength(double fieldOfView, double focusDistance, double filmFactor);

// The field of view (radians) that a focal length gives, as the search computes it.
double fieldOfViewOf(double focalLength, double focusDistance, double filmWidth);

}  // namespace TarnCef
