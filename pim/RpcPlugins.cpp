/*
 * Asks the renderer for a plugin and packs the answer with a success flag. A failure raises
 * nothing: the result's set calls then do nothing.
 */
#include "pim/RpcPlugins.h"

#include "rendersdk/TarnRenderer.h"
#include "rendersdk/TarnSdkApi.h"

namespace pim {

RpcPlugin newRpcPlugin(Tarn::TarnRenderer& renderer, const std::string& name,
                       const char* className) {
  RpcPlugin out;
  // Stays -1 without a handle, since no creation is tried then.
  int64_t id = -1;
  TarnSdkRenderer* handle = renderer.handle();
  if (handle) {
    out.made = TarnSdkApi.Tarn_TarnRenderer_newPlugin(handle, name.c_str(), className,
                                                      renderer.autoCommitFlag(), &id) == 0;
  }
  out.plugin = Tarn::RenderPlugin(&renderer, id);
  return out;
}

}  // namespace pim
