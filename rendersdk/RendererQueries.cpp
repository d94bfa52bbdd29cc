/*
 * Fetches renderer-wide lists from the SDK, plugin ids and property names of a class, and copies
 * them into standard vectors, so callers never hold SDK memory.
 */
#include "rendersdk/RendererQueries.h"

#include "rendersdk/SdkText.h"
#include "rendersdk/TarnRenderer.h"
#include "rendersdk/TarnSdkApi.h"

namespace Tarn {

std::vector<int64_t> listPluginIds(TarnRenderer* renderer, const char* className) {
  if (!renderer || !renderer->handle()) return {};
  size_t count = 0;
  SdkBuffer<int64_t> ids(
      TarnSdkApi.Tarn_TarnRenderer_getPluginIDsOfType(renderer->handle(), className, &count));
  if (!ids) return {};
  return std::vector<int64_t>(ids.get(), ids.get() + count);
}

std::vector<std::string> getClassPropertyNames(TarnRenderer* renderer,
                                               const std::string& className) {
  std::vector<std::string> names;
  if (!renderer || !renderer->handle()) return names;
  TarnSdkStringVector* vector =
      TarnSdkApi.Tarn_TarnRenderer_getClassPropertyNames(renderer->handle(), className.c_str());
  if (!vector) return names;
  // Gives the SDK's vector back on every exit, also when a string copy throws. It is released only
  // after the loop, which still reads from it.
  struct Release {
    TarnSdkStringVector* v;
    ~Release() { TarnSdkApi.releaseVector(v); }
  } release{vector};
  const size_t size = TarnSdkApi.getVectorSize(vector);
  names.reserve(size);
  for (size_t i = 0; i < size; ++i) {
    const char* item = TarnSdkApi.getVectorElement(vector, i);
    // A null entry becomes "" rather than being skipped, so positions match the SDK's.
    names.emplace_back(item ? item : "");
  }
  return names;
}

}  // namespace Tarn
