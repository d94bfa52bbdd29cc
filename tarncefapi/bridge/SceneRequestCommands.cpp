// The requests that read and change the plugins of the active scene.
#include "bridge/PreviewManager.h"
#include "bridge/RequestCommands.h"
#include "scene/Scene.h"
#include "scene/TexFrames.h"

#include <set>

namespace TarnCef {

namespace {

// Turns requests about plugins into calls on the active scene and their results into reply texts.
// Parameter and user data changes share afterValueChange, which reports a failure or brings the
// texture frames and the preview up to date. The queries append JSON or a value, and some commands
// express a negative result as a text or as silence rather than an error. The commands use the
// scene without testing it, so the dispatcher must supply one; only the prototype query does
// without.
const char* kNoView = "No view with the name \"";
const char* kNoViewEnd = "\" existings in the active scene";

// A value changed by a request: the plugin's texture frames follow it and its preview is rendered
// again; otherwise the failure text.
void afterValueChange(RequestContext& c, bool changed, const char* failure) {
  const std::string& plugin = c.arg(0);
  if (!changed) {
    // With the arguments "/mat", "gloss" and "1", a failed setParam gives "Failed to setParam
    // /mat::gloss=1" and a line break.
    c.fail(failure + plugin + "::" + c.arg(1) + "=" + c.arg(2) + "\n");
    return;
  }
  // The frames are refreshed before the preview, which works from the scene's records.
  refreshTexFrames(*c.scene, plugin);
  PreviewManager::instance().previewPlugin(plugin);
}

}  // namespace

void commandSetParam(RequestContext& c) {
  // The change is made while the arguments are evaluated, so afterValueChange only sees its
  // outcome.
  afterValueChange(c, c.scene->setParam(c.arg(0), c.arg(1), c.arg(2)), "Failed to setParam ");
}

void commandGetParam(RequestContext& c) {
  std::string value;
  if (c.scene->getParam(c.arg(0), c.arg(1), value)) {
    c.answer(value);
  } else {
    c.fail("Plugin: " + c.arg(0) + " Param:" + c.arg(1) + " -- NOT FOUND" + "\n");
  }
}

void commandSetUserData(RequestContext& c) {
  afterValueChange(c, c.scene->setUserData(c.arg(0), c.arg(1), c.arg(2)), "Failed to setUserData ");
}

void commandSetViewParam(RequestContext& c) {
  PluginContainer* view = c.scene->getView(c.arg(0));
  if (!view) {
    c.fail(kNoView + c.arg(0) + kNoViewEnd);
    return;
  }
  // The first argument chose the view; the other three are the plugin, the parameter and the value
  // within it.
  view->setParam(c.arg(1), c.arg(2), c.arg(3));
}

void commandSetViewActivated(RequestContext& c) {
  // Views are never made, so there is no view to mark.
  if (!c.scene->getView(c.arg(0))) c.fail(kNoView + c.arg(0) + kNoViewEnd);
}

void commandNewPlugin(RequestContext& c) {
  // When no plugin is made, the reply stays without a text and is not turned into an error.
  if (Plugin* made = c.scene->newPlugin(c.arg(0), c.arg(1), c.arg(2), false))
    c.answer(made->name());
}

void commandGetPlugin(RequestContext& c) {
  std::string json;
  if (c.scene->getPluginJson(c.arg(0), json)) {
    c.answer(json);
  } else {
    c.fail("Could not find plugin by name \"" + c.arg(0) + "\"" + "\n");
  }
}

void commandDeletePlugin(RequestContext& c) {
  // A deletion that did not happen is answered with "0", not with an error.
  c.answer(c.scene->deletePlugin(c.arg(0), true, true, true) ? "1" : "0");
}

void commandPurgeUnused(RequestContext& c) {
  // All arguments are names; the set drops duplicates.
  const std::set<std::string> names(c.args().begin(), c.args().end());
  c.answer(c.scene->purgeByNames(names, true) ? "1" : "0");
}

void commandHasPlugin(RequestContext& c) {
  // A missing plugin adds no text, so the caller must read an empty reply as no.
  if (c.scene->hasPlugin(c.arg(0))) c.answer("true");
}

void commandGetPlugins(RequestContext& c) {
  std::string json;
  c.scene->getPluginsJson(json);
  c.answer(json);
}

void commandFindPluginsByType(RequestContext& c) {
  std::string json;
  c.scene->findByTypeJson(c.arg(0), json);
  c.answer(json);
}

void commandFindPluginsByClass(RequestContext& c) {
  std::string json;
  c.scene->findByClassJson(c.arg(0), json);
  c.answer(json);
}

void commandClear(RequestContext& c) { c.scene->clear(); }

void commandCreatePlugin(RequestContext& c) {
  std::string name;
  // The output string serves both outcomes: the new plugin's name on success, the failure text
  // otherwise.
  if (c.scene->createPlugin(c.arg(0), c.arg(1), name, false, true, false)) {
    c.answer(name);
  } else {
    c.fail(name);
  }
}

void commandGetViews(RequestContext& c) {
  std::string json;
  c.scene->getViewsJson(json);
  c.answer(json);
}

void commandGetPluginPrototype(RequestContext& c) {
  std::string json;
  // A static lookup by class that needs no scene; on failure the same string carries the error
  // text.
  if (PluginContainer::getPluginPrototype(c.arg(0), json)) {
    c.answer(json);
  } else {
    c.fail(json);
  }
}

}  // namespace TarnCef
