// Renderer-wide queries of the SDK.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Tarn {

class TarnRenderer;

// The ids of the renderer's plugins of a class, or of all its plugins for null.
std::vector<int64_t> listPluginIds(TarnRenderer* renderer, const char* className);

// The property names of a class ("" class or unknown: none).
std::vector<std::string> getClassPropertyNames(TarnRenderer* renderer,
                                               const std::string& className);

}  // namespace Tarn
