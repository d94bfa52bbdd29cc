// The commands of the UI program's requests, one function each, as the dispatcher's table
// (DispatchRequest.cpp) calls them: with the request, the active scene (held by a counted
// reference for the whole request, or null) and the reply being built.
//
// A command that needs a scene is only called with one; the others get null when there is none.
// Success appends the reply's texts; failure turns the reply into ":error" with its texts.
#pragma once

#include "bridge/Message.h"

#include <string>
#include <vector>

namespace TarnCef {

class Scene;

struct RequestContext {
  const Message& request;
  Scene* scene;
  Message& reply;

  const std::vector<std::string>& args() const { return request.args; }
  const std::string& arg(size_t i) const { return request.args[i]; }
  void answer(std::string text) { reply.args.push_back(std::move(text)); }
  void fail(std::string text) {
    reply.name = ":error";
    reply.args.push_back(std::move(text));
  }
};

using RequestCommand = void (*)(RequestContext&);

// Plugins and their values (SceneRequestCommands.cpp).
void commandSetParam(RequestContext& c);
void commandGetParam(RequestContext& c);
void commandSetUserData(RequestContext& c);
void commandSetViewParam(RequestContext& c);
void commandSetViewActivated(RequestContext& c);
void commandNewPlugin(RequestContext& c);
void commandGetPlugin(RequestContext& c);
void commandDeletePlugin(RequestContext& c);
void commandPurgeUnused(RequestContext& c);
void commandHasPlugin(RequestContext& c);
void commandGetPlugins(RequestContext& c);
void commandFindPluginsByType(RequestContext& c);
void commandFindPluginsByClass(RequestContext& c);
void commandClear(RequestContext& c);
void commandCreatePlugin(RequestContext& c);
void commandGetViews(RequestContext& c);
void commandGetPluginPrototype(RequestContext& c);

// Assets as a whole: renaming, copying, JSON and files (AssetRequestCommands.cpp).
void commandRenameAsset(RequestContext& c);
void commandDuplicateAsset(RequestContext& c);
void commandOverwriteAsset(RequestContext& c);
void commandCreatePluginFromJson(RequestContext& c);
void commandUpdatePluginFromJson(RequestContext& c);
void commandLoadTNMat(RequestContext& c);
void commandSaveTNMat(RequestContext& c);
void commandPackTNMat(RequestContext& c);
void commandSaveTNOpt(RequestContext& c);
void commandLoadTNOpt(RequestContext& c);
void commandLoadTNMatXML(RequestContext& c);
void commandGetPluginsJSON(RequestContext& c);

// The bridge itself: previews, the UI program, scenes, distributed rendering, windows
// (BridgeRequestCommands.cpp).
void commandAssetSelected(RequestContext& c);
void commandQuery(RequestContext& c);
void commandCancelPreview(RequestContext& c);
void commandTarncefLaunched(RequestContext& c);
void commandGetSceneId(RequestContext& c);
void commandNewScene(RequestContext& c);
void commandGetAllDRHosts(RequestContext& c);
void commandGetDRMode(RequestContext& c);
void commandSetDRMode(RequestContext& c);
void commandAddDRHost(RequestContext& c);
void commandUpdateDRHost(RequestContext& c);
void commandRemoveDRHost(RequestContext& c);
void commandInitTexturePreviewHandler(RequestContext& c);
void commandInitMaterialPreviewHandler(RequestContext& c);
void commandParentBrowserWindow(RequestContext& c);

}  // namespace TarnCef
