// The distributed-rendering mode in a renderer's options and host list.
#pragma once

struct TarnRendererOptions;
namespace Tarn {
class TarnRenderer;
}  // namespace Tarn

namespace pim {

// The mode of the distributed-rendering manager (0 off, 1 and 2 on) in the options: flag byte A
// bit 2 set unless the mode is 2, bits 4 and 5 set when the mode is above 0; flag byte B bit 0 set
// when the mode is 0; other bits stay. With the mode on, the renderer's hosts are replaced by the
// enabled hosts; true when adding them succeeded (always true with the mode off).
bool applyDrSettings(Tarn::TarnRenderer& renderer, TarnRendererOptions& options);

}  // namespace pim
