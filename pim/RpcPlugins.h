// Plugin creation and references for the RPC content export.
#pragma once

#include "rendersdk/RenderPlugin.h"
#include "rendersdk/Value.h"

#include <string>

namespace pim {

// A plugin asked of the renderer (Tarn_TarnRenderer_newPlugin with the renderer's auto-commit
// flag) and whether its creation succeeded (result 0); properties go only to a made plugin.
struct RpcPlugin {
  Tarn::RenderPlugin plugin;
  bool made = false;

  // setPropertyValue on a made plugin; nothing otherwise.
  void set(const char* property, const Tarn::Value& value) const {
    if (made) plugin.setPropertyValue(property, value);
  }
  // A reference value (code 10) to this plugin.
  Tarn::Value reference() const { return Tarn::Value::plugin(plugin); }
};

RpcPlugin newRpcPlugin(Tarn::TarnRenderer& renderer, const std::string& name,
                       const char* className);

}  // namespace pim
