// The preview mesh of a loaded proxy mesh file, read through the renderer SDK.
#pragma once

#include "pim/TableRecords.h"

#include "rendersdk/RenderPlugin.h"

#include <array>
#include <cstdint>
#include <vector>

namespace pim {

using Triangle = std::array<int32_t, 3>;

// The most vertices or triangles a preview may report; larger counts are refused unread.
constexpr int64_t kMaxPreviewElements = int64_t(1) << 24;

// Tarn_TarnRenderer_readProxyPreview (handle, 0, the plugin's id, ..., flag): on success (a
// non-zero result) the vertices and triangles are copied out; both SDK buffers are freed with
// C_memory_free on every way. False when the SDK refuses, a count is negative or above
// kMaxPreviewElements, or a buffer is missing for a non-zero count (outputs emptied). Triangle
// indices are copied as the SDK gives them.
bool readProxyPreviewMesh(const Tarn::RenderPlugin& plugin, std::vector<Vector3f>& vertices,
                          std::vector<Triangle>& triangles, int flag);

}  // namespace pim
