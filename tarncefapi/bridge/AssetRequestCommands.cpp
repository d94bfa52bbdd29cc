// The requests that rename, copy, read and write whole assets of the active scene.
#include "bridge/PreviewManager.h"
#include "bridge/RequestCommands.h"
#include "scene/PluginNames.h"
#include "scene/PluginsJsonText.h"
#include "scene/Scene.h"
#include "scene/SystemErrorText.h"

#include <optional>

namespace TarnCef {

namespace {

const char* kDoesNotExist = " does not exist in this scene. ";

std::optional<std::string> previewArgument(const RequestContext& c) {
  if (c.args().size() > 2) return c.arg(2);
  return std::nullopt;
}

void failToSave(RequestContext& c, const std::string& path) {
  c.fail("Unable to save to " + path + "\r\n" + systemErrorText());
}

// Answers the main name of a load, or fails with the reader's text.
void answerLoad(RequestContext& c, bool loaded, const std::string& text) {
  if (loaded) {
    c.answer(text);
  } else {
    c.fail(text);
  }
}

}  // namespace

void commandRenameAsset(RequestContext& c) {
  const std::string& oldName = c.arg(0);
  const std::string& newName = c.arg(1);
  const bool oldMissing = !c.scene->hasPlugin(oldName);
  const bool newTaken = c.scene->hasPlugin(newName);
  if (oldMissing || newTaken) {
    std::string text;
    if (oldMissing) text += oldName + kDoesNotExist;
    if (newTaken) text += newName + " already exists in this scene, can not rename to it";
    c.fail(text);
    return;
  }
  if (c.scene->renamePlugin(oldName, newName, true)) {
    // The scene stores the name sanitised, and the host's handlers got it so: the UI gets the
    // name it can address the asset by.
    c.answer(sanitizePluginName(newName).value_or(newName));
  } else {
    c.fail("Unknown error when trying to rename asset");
  }
}

void commandDuplicateAsset(RequestContext& c) {
  if (!c.scene->hasPlugin(c.arg(0))) {
    c.fail(c.arg(0) + kDoesNotExist);
    return;
  }
  std::string made;
  if (c.scene->duplicatePlugin(c.arg(0), c.arg(1), made, true)) {
    c.answer(made);
  } else {
    c.fail("Unknown error when trying to duplicate asset");
  }
}

void commandOverwriteAsset(RequestContext& c) {
  const std::string& target = c.arg(0);
  const std::string& source = c.arg(1);
  if (!c.scene->hasPlugin(target)) {
    c.fail(target + kDoesNotExist);
    return;
  }
  if (!c.scene->hasPlugin(source)) {
    c.fail(source + kDoesNotExist);
    return;
  }
  // The target goes with its children before the copy is made: a source that is the target or one
  // of its children would go with it, and both would be lost.
  if (source == target) {
    c.answer(target);
    return;
  }
  if (source.size() > target.size() && source.compare(0, target.size(), target) == 0 &&
      source[target.size()] == '/') {
    c.fail(source + " is part of " + target + ", can not overwrite " + target + " with it");
    return;
  }
  if (!c.scene->deletePlugin(target, false, false, true)) {
    c.fail("Unknown error when trying to delete plugin to overwrite it");
    return;
  }
  std::string made;
  if (c.scene->duplicatePlugin(source, target, made, true)) {
    c.answer(made);
  } else {
    c.fail("Unknown error when trying to duplicate plugin to overwrite it");
  }
}

void commandCreatePluginFromJson(RequestContext& c) {
  std::string name;
  answerLoad(c, c.scene->loadJson(c.arg(0), name, false, true), name);
}

void commandUpdatePluginFromJson(RequestContext& c) {
  std::string name;
  const bool updated = c.scene->updateJson(c.arg(0), name, false, false, true);
  if (updated) PreviewManager::instance().previewPlugin(name);
  answerLoad(c, updated, name);
}

void commandLoadTNMat(RequestContext& c) {
  std::string name;
  answerLoad(c, c.scene->loadXmlFile(c.arg(0), name, true), name);
}

void commandSaveTNMat(RequestContext& c) {
  if (!c.scene->hasPlugin(c.arg(0))) {
    c.fail(c.arg(0) + " does not exist");
    return;
  }
  if (!c.scene->saveTNmat(c.arg(0), c.arg(1), previewArgument(c), std::nullopt))
    failToSave(c, c.arg(1));
}

void commandPackTNMat(RequestContext& c) {
  if (!c.scene->hasPlugin(c.arg(0))) {
    c.fail(c.arg(0) + " does not exist");
    return;
  }
  if (!c.scene->saveTNmatWithMaps(c.arg(0), c.arg(1), previewArgument(c))) failToSave(c, c.arg(1));
}

void commandSaveTNOpt(RequestContext& c) {
  if (c.scene && !c.scene->saveTNopt(c.arg(0))) failToSave(c, c.arg(0));
}

void commandLoadTNOpt(RequestContext& c) {
  if (c.scene && !c.scene->loadTNopt(c.arg(0), true))
    c.fail("Failed to load tnopt \"" + c.arg(0) + "\"");
}

void commandLoadTNMatXML(RequestContext& c) {
  std::string name;
  answerLoad(c, c.scene->loadXml(c.arg(0), name, true), name);
}

void commandGetPluginsJSON(RequestContext& c) {
  std::string text;
  if (loadPluginsJsonText(text)) {
    c.answer(text);
  } else {
    c.fail("");
  }
}

}  // namespace TarnCef
