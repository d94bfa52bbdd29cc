/*
 * Hands each event fired by tarncefapi to the scene-event poller as a work item and, for a
 * synchronous event from another thread, blocks that thread until the item is gone.
 */
#include "pim/SceneEventCallback.h"

#include "pim/GcProtect.h"
#include "pim/RubyProcCallback.h"
#include "pim/SceneEventPoller.h"
#include "pim/TarnCefApi.h"

#include "plat/Threads.h"

SceneEventCallback::SceneEventCallback(VALUE callback) : callback_(callback) {
  name = TarnCefApi.TarnCef_stringNew("");
  response = TarnCefApi.TarnCef_stringListNew();
  pim::pinForever(callback_);
}

SceneEventCallback::~SceneEventCallback() {
  TarnCefApi.TarnCef_stringListDelete(response);
  TarnCefApi.TarnCef_stringDelete(name);
}

int SceneEventCallback::handle(TarnCefStringList& args, bool synchronous) {
  SceneEventPoller& poller = sceneEventPoller();
  auto item = std::make_unique<RubyProcCallback>(callback_, args);
  // Fetched before post, which takes the item over and may already have destroyed it on return.
  std::shared_ptr<plat::Event> done = item->completion();
  const bool onOwnerThread = plat::currentThreadId() == poller.ownerThread();
  poller.post(std::move(item));
  if (synchronous && !onOwnerThread) done->wait(plat::INFINITE);
  return 0;
}

void SceneEventCallback::respond() { TarnCefApi.TarnCef_eventRespond(this); }
