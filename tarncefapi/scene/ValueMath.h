// Small numeric helpers of the value texts.
#pragma once

namespace TarnCef {

// True when tolerance >= |a - b|, the difference taken in single precision.
bool floatNear(float a, float b, float tolerance);

// ln(x) / ln(2), the factor 1/ln 2 computed once per process.
float log2Cached(float x);

// A camera's ISO from an exposure value, the shutter speed and the f-number:
// 100 / 2^(ev - log2(N*N) - log2(s)), in single precision.
float isoFromExposure(float exposureValue, float shutterSpeed, float fNumber);

// A version number of a file read as an int: truncated towards zero, held within the range of an
// int (NaN gives the lowest int).
int truncatedVersion(double version);

}  // namespace TarnCef
