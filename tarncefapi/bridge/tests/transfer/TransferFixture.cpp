/*
 * Builds a named scene through the scene manager, fills it with plugins and reads the results back
 * from the renderer by plugin name. Tests add plugins first, run a transfer, then ask for the
 * rendered values.
 */
#include "TransferFixture.h"

#include "scene/SceneManager.h"

#include "rendersdk/RenderPlugin.h"
#include "rendersdk/TarnSdkApi.h"

namespace transfer_testing {

// A scene of the scene manager, as a host's scenes are: the exports refuse any other.
BridgeTransferTest::BridgeTransferTest()
    : scene_(TarnCef::getSceneManager().createScene("transfer", false)) {}

// This body runs before the members are destroyed, so the manager gives up the scene while scene_
// and renderer_ still exist.
BridgeTransferTest::~BridgeTransferTest() { TarnCef::getSceneManager().deleteScene("transfer"); }

TarnCef::Plugin* BridgeTransferTest::add(
    const std::string& cls, const std::string& name, const std::string& type,
    std::initializer_list<std::pair<const char*, const char*>> params) {
  TarnCef::Plugin* plugin = scene_->newPlugin(cls, name, type, false);
  // EXPECT rather than ASSERT, because ASSERT returns without a value and this method has to
  // return a pointer.
  EXPECT_NE(plugin, nullptr) << name;
  for (const auto& [key, value] : params)
    EXPECT_TRUE(scene_->setParam(name, key, value)) << name << "::" << key << " = " << value;
  return plugin;
}

std::string BridgeTransferTest::dump() { return rendersdk_testing::dumpPlugins(renderer_.get()); }

std::string BridgeTransferTest::rendered(const std::string& plugin, const std::string& property) {
  const int64_t id = TarnSdkApi.Tarn_TarnRenderer_getPluginID(renderer_->handle(), plugin.c_str());
  return Tarn::RenderPlugin(renderer_.get(), id).getPropertyText(property);
}

}  // namespace transfer_testing
