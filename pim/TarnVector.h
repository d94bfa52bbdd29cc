// Tarn::Vector: three single-precision numbers, the vector of the renderer's values.
#pragma once

namespace Tarn {

struct Vector {
  float x = 0;
  float y = 0;
  float z = 0;
};

}  // namespace Tarn
