// Whether a material of the active scene is used by a Node of the live renderer.
#pragma once

#include <string>

namespace Tarn {
class TarnRenderer;
}  // namespace Tarn

namespace pim {

// The names that count as the material: every material of the active scene that is it or refers
// to it; then every MtlSkp2Sided whose front and back texts both count; then every MtlMulti holding
// a plugin that counts. True when the "material" of any Node names one of them. Each step runs
// once, in that order.
bool materialUsed(Tarn::TarnRenderer& renderer, const std::string& name);

}  // namespace pim
