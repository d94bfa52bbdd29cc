/*
 * Turns plugin handles into filled records of render elements, and lists or adds elements by type.
 * Listing and adding both go through RenderPlugin::fromId and then RenderElement::fromHandle,
 * which asks the SDK for a description and throws when it gets none. ensureRenderElement joins the
 * two: it lists first and adds only when the list is empty.
 */
#include "rendersdk/RenderElement.h"

#include "rendersdk/SdkText.h"
#include "rendersdk/TarnException.h"
#include "rendersdk/TarnRenderer.h"
#include "rendersdk/TarnSdkApi.h"

namespace Tarn {

int32_t formatCodeOfKind(int32_t kind) {
  switch (kind) {
    case 1:
      return 104;
    case 2:
    case 3:
    case 5:
      return 203;
    case 4:
      return 102;
    default:
      return 303;
  }
}

RenderElement RenderElement::fromHandle(const RenderPlugin& handle) {
  TarnSdkRenderElementInfo info{};
  // The empty handle has no renderer, so h stays null and the throw is reached without an SDK
  // call.
  TarnSdkRenderer* h = handle.renderer ? handle.renderer->handle() : nullptr;
  if (!h || TarnSdkApi.Tarn_getRenderElementInfo(h, handle.id, &info) == 0)
    throw InvalidRenderElementErr("Invalid Render element.");
  RenderElement element;
  element.renderer = handle.renderer;
  element.pluginId = handle.id;
  element.name = info.name ? info.name : "";
  element.secondCode = info.secondCode;
  element.kind = info.kind;
  element.formatCode = formatCodeOfKind(info.kind);
  return element;
}

std::vector<RenderElement> listRenderElements(TarnRenderer* renderer, int elementType) {
  std::vector<RenderElement> elements;
  if (!renderer || !renderer->handle()) return elements;
  size_t count = 0;
  // The holder frees the array also when fromHandle throws in the loop; one element that cannot be
  // described ends the whole listing.
  SdkBuffer<int64_t> ids(
      TarnSdkApi.Tarn_getRenderElementPluginsList(renderer->handle(), elementType, &count));
  if (!ids) return elements;
  for (size_t i = 0; i < count; ++i)
    elements.push_back(RenderElement::fromHandle(RenderPlugin::fromId(renderer, ids.get()[i])));
  return elements;
}

RenderElement addRenderElement(TarnRenderer* renderer, int elementType, const char* text1,
                               const char* text2) {
  RenderPlugin handle;
  // Used only after result 0; otherwise the handle stays empty and fromHandle throws.
  int64_t id = -1;
  if (renderer && renderer->handle() &&
      TarnSdkApi.Tarn_newRenderElementPlugin(renderer->handle(), elementType, text1, text2, &id) ==
          0)
    handle = RenderPlugin::fromId(renderer, id);
  return RenderElement::fromHandle(handle);
}

void ensureRenderElement(int elementType, TarnRenderer* renderer) {
  if (listRenderElements(renderer, elementType).empty()) addRenderElement(renderer, elementType);
}

}  // namespace Tarn
