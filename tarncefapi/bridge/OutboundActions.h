// Putting actions for the UI program on the queue of the actions client. Before the UI program has
// announced itself there is no client and every action is dropped without a report. Queueing
// never waits for the UI program; it may be called from any thread.
#pragma once

#include "bridge/Message.h"

#include <string>

namespace TarnCef {

// Appends the action.
void queueAction(const Message& action);

// Appends the action after removing the waiting actions of the same name (refreshUI,
// launchRender).
void queueReplacingAction(const Message& action);

// Queues selectPlugin [name, type] of the active scene's plugin of that name; false when there is
// no active scene or no such plugin (true also when the action is dropped for want of a client).
bool selectPluginInUi(const std::string& pluginName);

}  // namespace TarnCef
