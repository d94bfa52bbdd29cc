/*
 * Finds or creates the plugin that receives a bitmap, then writes the bitmap into it property by
 * property. The caller passes the id from rawBitmapBuffer on to writeRawBitmap, and should test it
 * first, since both 0 and -1 mean that there is no plugin.
 */
#include "pim/RawBitmapBuffer.h"

#include "rendersdk/RenderPlugin.h"
#include "rendersdk/TarnRenderer.h"
#include "rendersdk/TarnSdkApi.h"
#include "rendersdk/Value.h"

namespace pim {

namespace {

constexpr const char* kBitmapClass = "RawBitmapBuffer";

bool namesPlugin(int64_t id) { return id != 0 && id != -1; }

}  // namespace

int64_t rawBitmapBuffer(Tarn::TarnRenderer& renderer, const std::string& name) {
  TarnSdkRenderer* handle = renderer.handle();
  if (!handle) return -1;
  const int autoCommit = renderer.autoCommitFlag();
  int64_t id = -1;
  if (!name.empty()) {
    TarnSdkApi.Tarn_TarnRenderer_newPlugin(handle, name.c_str(), kBitmapClass, autoCommit, &id);
    return id;
  }
  size_t count = 0;
  int64_t* ids = TarnSdkApi.Tarn_TarnRenderer_getPluginIDsOfType(handle, kBitmapClass, &count);
  // The list is freed even when its count is 0; ids 5, 8, 12 would give 12.
  if (ids) {
    if (count > 0) id = ids[count - 1];
    TarnSdkApi.C_memory_free(ids);
  }
  if (namesPlugin(id)) return id;
  // A last id of 0 is set back to -1, so a creation that writes no id reports -1.
  id = -1;
  TarnSdkApi.Tarn_TarnRenderer_newPlugin(handle, nullptr, kBitmapClass, autoCommit, &id);
  return id;
}

void writeRawBitmap(Tarn::TarnRenderer& renderer, int64_t id, size_t width, size_t height,
                    const std::vector<int32_t>& pixels) {
  const Tarn::RenderPlugin plugin(&renderer, id);
  plugin.setPropertyValue("width", Tarn::Value::integer(int32_t(width)));
  plugin.setPropertyValue("height", Tarn::Value::integer(int32_t(height)));
  plugin.setPropertyValue("pixels", Tarn::Value::integerList(pixels));
  plugin.setPropertyValue("pixels_type", Tarn::Value::integer(0));
  // Gamma goes straight to the SDK as text, so the handle needs its own check here.
  if (renderer.handle()) {
    TarnSdkApi.Tarn_TarnRenderer_setPropertyValueByID(renderer.handle(), id, "gamma", kBitmapGamma,
                                                      renderer.autoCommitFlag());
  }
}

}  // namespace pim
