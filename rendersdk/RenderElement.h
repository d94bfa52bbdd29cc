// Render elements (extra output channels of a render) as the SDK describes them.
#pragma once

#include "rendersdk/RenderPlugin.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tarn {

class TarnRenderer;

struct RenderElement {
  TarnRenderer* renderer = nullptr;
  int64_t pluginId = -1;
  std::string name;
  int32_t secondCode = 0;
  int32_t kind = 0;
  int32_t formatCode = 0;

  // The record of the element a handle names, from the SDK's description of it. Throws
  // Tarn::InvalidRenderElementErr "Invalid Render element." when the SDK cannot describe it (the
  // empty handle included).
  static RenderElement fromHandle(const RenderPlugin& handle);
};

// The format code of a kind: 1 gives 104; 2, 3 and 5 give 203; 4 gives 102; any other 303.
int32_t formatCodeOfKind(int32_t kind);

// The render elements of a type in the renderer. Throws as RenderElement::fromHandle.
std::vector<RenderElement> listRenderElements(TarnRenderer* renderer, int elementType);

// Adds an element of the type (the texts may be null); a refusal leaves the empty handle, so the
// record's building throws Tarn::InvalidRenderElementErr.
RenderElement addRenderElement(TarnRenderer* renderer, int elementType, const char* text1 = nullptr,
                               const char* text2 = nullptr);

// Adds an element of the type only when the renderer has none.
void ensureRenderElement(int elementType, TarnRenderer* renderer);

}  // namespace Tarn
