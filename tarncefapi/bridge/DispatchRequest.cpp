/*
 * Carries one request from its name to its reply. A table gives each command its accepted argument
 * counts, its need for a scene and the function to run, and handleRequest applies them in that
 * order. The command writes into the reply through its RequestContext, the host's handlers are
 * fired with the same request, and the no-scene error is added last so that it overrides the
 * reply's name. dispatchRequest wraps this and sends the result.
 */
#include "bridge/DispatchRequest.h"

#include "bridge/BridgeState.h"
#include "bridge/EventRegistry.h"
#include "bridge/MessageSocket.h"
#include "bridge/RequestCommands.h"
#include "scene/DebugOutput.h"
#include "scene/SceneManager.h"

#include <cstring>
#include <exception>
#include <limits>
#include <string>

namespace TarnCef {

namespace {

// What a command does without an active scene: nothing, with the no-scene error (Needed); run and
// answer for itself (Free); run and still answer the no-scene error (Kept).
enum class SceneUse { Needed, Free, Kept };

// The accepted argument counts, and the condition and line the assertion text names.
struct CountCheck {
  // Both bounds are inclusive, so {2, 3} takes two or three arguments and refuses one or four.
  size_t least;
  size_t most;
  const char* condition;
  int line;
};

constexpr size_t kAny = std::numeric_limits<size_t>::max();
constexpr CountCheck exactly(size_t n, const char* condition, int line) {
  return {n, n, condition, line};
}
// The range from 0 to kAny admits every count, so the null condition never reaches assertionText,
// where joining it to a std::string would be undefined.
constexpr CountCheck kUnchecked{0, kAny, nullptr, 0};

// One row of the table. The function runs only with an accepted count, so a command may index its
// arguments up to the lower bound of its row; a kUnchecked row gives no such promise.
struct Command {
  const char* name;
  CountCheck count;
  SceneUse scene;
  RequestCommand run;
};

// These texts are only reported, not evaluated, so they must be changed together with the bounds
// of the rows that use them.
const char* const kTwoOrThree = "msg.args.size() == 2 || msg.args.size() == 3";
const char* const kAtLeastOne = "msg.args.size() >= 1";

// clang-format off
const Command kCommands[] = {
    {"setParam", exactly(3, "msg.args.size() == 3", 194), SceneUse::Needed, commandSetParam},
    {"getParam", exactly(2, "msg.args.size() == 2", 207), SceneUse::Needed, commandGetParam},
    {"setUserData", exactly(3, "msg.args.size() == 3", 220), SceneUse::Needed, commandSetUserData},
    {"assetSelected", exactly(1, "msg.args.size() == 1", 232), SceneUse::Kept, commandAssetSelected},
    {"setViewParam", exactly(4, "msg.args.size() == 4", 236), SceneUse::Needed, commandSetViewParam},
    {"setViewActivated", exactly(2, "msg.args.size() == 2", 249), SceneUse::Needed,
     commandSetViewActivated},
    {"newPlugin", exactly(3, "msg.args.size() == 3", 262), SceneUse::Needed, commandNewPlugin},
    {"getPlugin", exactly(1, "msg.args.size() == 1", 269), SceneUse::Needed, commandGetPlugin},
    {"deletePlugin", exactly(1, "msg.args.size() == 1", 282), SceneUse::Needed, commandDeletePlugin},
    {"purgeUnused", kUnchecked, SceneUse::Needed, commandPurgeUnused},
    {"hasPlugin", exactly(1, "msg.args.size() == 1", 297), SceneUse::Needed, commandHasPlugin},
    {"renameAsset", exactly(2, "msg.args.size() == 2", 304), SceneUse::Needed, commandRenameAsset},
    {"duplicateAsset", exactly(2, "msg.args.size() == 2", 326), SceneUse::Needed,
     commandDuplicateAsset},
    {"overwriteAsset", exactly(2, "msg.args.size() == 2", 348), SceneUse::Needed,
     commandOverwriteAsset},
    {"getPlugins", kUnchecked, SceneUse::Needed, commandGetPlugins},
    {"findPluginsByType", exactly(1, "msg.args.size() == 1", 383), SceneUse::Needed,
     commandFindPluginsByType},
    {"findPluginsByClass", exactly(1, "msg.args.size() == 1", 390), SceneUse::Needed,
     commandFindPluginsByClass},
    {"query", {1, kAny, kAtLeastOne, 396}, SceneUse::Kept, commandQuery},
    {"clear", kUnchecked, SceneUse::Needed, commandClear},
    {"createPlugin", exactly(2, "msg.args.size() == 2", 403), SceneUse::Needed, commandCreatePlugin},
    {"createPluginFromJson", exactly(1, "msg.args.size() == 1", 414), SceneUse::Needed,
     commandCreatePluginFromJson},
    {"updatePluginFromJson", exactly(1, "msg.args.size() == 1", 425), SceneUse::Needed,
     commandUpdatePluginFromJson},
    {"getViews", kUnchecked, SceneUse::Needed, commandGetViews},
    {"getPluginPrototype", exactly(1, "msg.args.size() == 1", 443), SceneUse::Needed,
     commandGetPluginPrototype},
    {"loadTNMat", exactly(1, "msg.args.size() == 1", 454), SceneUse::Needed, commandLoadTNMat},
    {"saveTNMat", {2, 3, kTwoOrThree, 466}, SceneUse::Needed, commandSaveTNMat},
    {"packTNMat", {2, 3, kTwoOrThree, 477}, SceneUse::Needed, commandPackTNMat},
    {"saveTNOpt", exactly(1, "msg.args.size() == 1", 487), SceneUse::Kept, commandSaveTNOpt},
    {"loadTNOpt", exactly(1, "msg.args.size() == 1", 491), SceneUse::Kept, commandLoadTNOpt},
    {"loadTNMatXML", exactly(1, "msg.args.size() == 1", 501), SceneUse::Needed,
     commandLoadTNMatXML},
    {"getPluginsJSON", kUnchecked, SceneUse::Free, commandGetPluginsJSON},
    {"cancelPreview", kUnchecked, SceneUse::Kept, commandCancelPreview},
    {"tarncefLaunched", {1, kAny, kAtLeastOne, 530}, SceneUse::Kept, commandTarncefLaunched},
    {"getSceneId", kUnchecked, SceneUse::Free, commandGetSceneId},
    {"newScene", exactly(1, "msg.args.size() == 1", 537), SceneUse::Free, commandNewScene},
    {"getAllDRHosts", kUnchecked, SceneUse::Free, commandGetAllDRHosts},
    {"getDRMode", kUnchecked, SceneUse::Free, commandGetDRMode},
    {"setDRMode", exactly(1, "msg.args.size() == 1", 552), SceneUse::Free, commandSetDRMode},
    {"addDRHost", exactly(3, "msg.args.size() == 3", 560), SceneUse::Free, commandAddDRHost},
    {"updateDRHost", exactly(4, "msg.args.size() == 4", 571), SceneUse::Free, commandUpdateDRHost},
    {"removeDRHost", exactly(1, "msg.args.size() == 1", 580), SceneUse::Free, commandRemoveDRHost},
    {"initTexturePreviewHandler", kUnchecked, SceneUse::Free, commandInitTexturePreviewHandler},
    {"initMaterialPreviewHandler", kUnchecked, SceneUse::Free, commandInitMaterialPreviewHandler},
    {"parentBrowserWindow", exactly(1, "msg.args.size() == 1", 596), SceneUse::Free,
     commandParentBrowserWindow},
};
// clang-format on

constexpr const char* kSourceName = "tarncefzmq";

const Command* findCommand(const std::string& name) {
  for (const Command& command : kCommands) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

// A setParam with two arguments gives: Failed assertion: "msg.args.size() == 3" at:
// tarncefzmq:194. The number comes from the table row, so edits to this source do not move it.
std::string assertionText(const CountCheck& check) {
  return std::string("Failed assertion: \"") + check.condition + "\" at: " + kSourceName + ":" +
         std::to_string(check.line);
}

}  // namespace

size_t requestCommandCount() { return sizeof(kCommands) / sizeof(kCommands[0]); }

Message handleRequest(const Message& request) {
  Message reply{":resp", {}};
  SceneRef scene = getSceneManager().acquireActive();
  bool noScene = !scene;

  if (const Command* command = findCommand(request.name)) {
    const size_t count = request.args.size();
    // Checked before the scene rule, so a wrong count is reported as such even when no scene is
    // active.
    if (count < command->count.least || count > command->count.most) {
      const std::string text = assertionText(command->count);
      debugOutput(text);
      return Message{":error", {text}};
    }
    // Only a Needed command without a scene is skipped. Free and Kept commands can therefore find
    // a null scene pointer in their context and must cope with it.
    if (command->scene != SceneUse::Needed || scene) {
      RequestContext context{request, scene.get(), reply};
      try {
        command->run(context);
      } catch (const std::exception& e) {
        context.fail(e.what());
      }
    }
    // A Free command has answered for itself, so its reply goes out unchanged; Needed and Kept
    // leave the flag as it was taken before the command ran.
    if (command->scene == SceneUse::Free) noScene = false;
  } else {
    // An unknown name has no scene rule to break, so it keeps the empty :resp even without a
    // scene.
    noScene = false;
  }

  // Fired after the command, so the handlers are called once it has run, and for unknown names
  // too, which lets the host act on requests the table does not have. The two false values mean
  // not a query and not synchronous.
  eventRegistry().fireEventHandlers(request, false, false);
  // The text is appended, not substituted: values or errors that a Kept command already put in the
  // reply stay in front of it.
  if (noScene) {
    reply.name = ":error";
    reply.args.push_back("No active scene");
  }
  return reply;
}

void dispatchRequest(const Message& request) {
  const Message reply = handleRequest(request);
  // With no socket set the reply is dropped, though the command and the handlers have already run.
  if (zmq::socket_t* socket = bridgeState().replySocket.load(std::memory_order_acquire))
    sendMessage(*socket, reply);
}

}  // namespace TarnCef
