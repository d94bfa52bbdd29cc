/*
 * Passes actions to the queue of the current client, whose shared pointer is held during each call
 * so that the client cannot vanish midway.
 */
#include "bridge/OutboundActions.h"

#include "bridge/ActionsClient.h"
#include "bridge/BridgeState.h"
#include "scene/CriticalSectionLock.h"
#include "scene/SceneManager.h"

namespace TarnCef {

void queueAction(const Message& action) {
  if (const auto client = currentActionsClient()) enqueueAction(client.get(), action, nullptr);
}

void queueReplacingAction(const Message& action) {
  if (const auto client = currentActionsClient()) {
    enqueueUniqueAction(client.get(), action, nullptr);
  }
}

bool selectPluginInUi(const std::string& pluginName) {
  SceneRef scene = getSceneManager().acquireActive();
  if (!scene) return false;
  std::string name;
  std::string type;
  {
    // The name and type are copied while the scene is locked; the plugin pointer is not used
    // afterwards, and the action is queued with the scene already released.
    CriticalSectionLock held(scene->criticalSection());
    Plugin* plugin = scene->getPlugin(pluginName);
    if (!plugin) return false;
    name = plugin->name();
    type = plugin->type();
  }
  queueAction(Message{"selectPlugin", {name, type}});
  return true;
}

}  // namespace TarnCef
