// The "RawBitmapBuffer" plugin that texture export writes: width and height (integers), pixels
// (an integer list, one packed pixel each), pixels_type 0 and gamma "0.45454545", each call passing
// the renderer's auto-commit flag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Tarn {
class TarnRenderer;
}  // namespace Tarn

namespace pim {

// The gamma text every exported bitmap gets.
constexpr const char* kBitmapGamma = "0.45454545";

// The plugin that receives a bitmap: a new "RawBitmapBuffer" of that name; for an empty name the
// renderer's last "RawBitmapBuffer" (the list of ids freed with C_memory_free), or a new one
// without a name when there is none. The id, or 0 / -1 when there is no plugin.
int64_t rawBitmapBuffer(Tarn::TarnRenderer& renderer, const std::string& name);

// Writes the bitmap's parameters into the plugin.
void writeRawBitmap(Tarn::TarnRenderer& renderer, int64_t id, size_t width, size_t height,
                    const std::vector<int32_t>& pixels);

}  // namespace pim
