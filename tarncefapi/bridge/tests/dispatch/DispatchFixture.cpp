/*
 * Builds the scene that the fixture's tests start from and lets tests watch events through
 * registered handlers. Counting handlers stay for the whole process and add to one shared counter
 * per event name; handlers with a test's own body are listed, so that the fixture's destructor can
 * silence them before it takes the scene away. Requests go to the dispatcher by a direct call,
 * with no socket between.
 */
#include "DispatchFixture.h"

#include "TarnCef.h"
#include "bridge/DispatchRequest.h"
#include "bridge/EventRegistry.h"
#include "scene/SceneManager.h"
#include "scene/exports/HandleObjects.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace dispatch_testing {

FunctionHandler::FunctionHandler(Body body) : body_(std::move(body)) {
  name = TarnCef_stringNew("");
  response = TarnCef_stringListNew();
}

FunctionHandler::~FunctionHandler() {
  TarnCef_stringDelete(name);
  TarnCef_stringListDelete(response);
}

int FunctionHandler::handle(TarnCefStringList& args, bool synchronous) {
  // A retired handler stays registered and still answers 0, but leaves the body and the locals it
  // may hold alone.
  if (!retired_) body_(args->items, synchronous);
  return 0;
}

void FunctionHandler::respond() { TarnCef_eventRespond(this); }

namespace {

struct Counters {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<std::atomic<int>>> byEvent;
};

Counters& counters() {
  static auto* instance = new Counters;
  return *instance;
}

struct ScopedHandlers {
  std::mutex mutex;
  std::vector<FunctionHandler*> live;
};

ScopedHandlers& scopedHandlers() {
  static auto* instance = new ScopedHandlers;
  return *instance;
}

}  // namespace

int handlerCalls(const std::string& event) {
  Counters& c = counters();
  std::shared_ptr<std::atomic<int>> count;
  {
    std::lock_guard<std::mutex> guard(c.mutex);
    auto& slot = c.byEvent[event];
    if (!slot) {
      slot = std::make_shared<std::atomic<int>>(0);
      // Set before the lambda copies it, since the handler increments through its own copy of this
      // pointer.
      count = slot;
      TarnCef_registerEvent(
          event.c_str(),
          new FunctionHandler([count](const std::vector<std::string>&, bool) { ++*count; }));
    }
    count = slot;
  }
  // Counting begins with the first call for a name, so tests read it before the request.
  return count->load();
}

void onEvent(const std::string& event, FunctionHandler::Body body) {
  auto* handler = new FunctionHandler(std::move(body));
  {
    ScopedHandlers& s = scopedHandlers();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.live.push_back(handler);
  }
  TarnCef_registerEvent(event.c_str(), handler);
}

void retireEventHandlers() {
  ScopedHandlers& s = scopedHandlers();
  std::lock_guard<std::mutex> guard(s.mutex);
  for (FunctionHandler* handler : s.live) handler->retire();
  s.live.clear();
}

BridgeDispatchTest::BridgeDispatchTest() { makeScene(); }

BridgeDispatchTest::~BridgeDispatchTest() {
  // Comes first, so that events from removing the scene reach no body whose test has ended.
  retireEventHandlers();
  dropScene();
  TarnCef::getSceneManager().deleteScene("ui");
}

void BridgeDispatchTest::makeScene() {
  TarnCef::SceneManager& manager = TarnCef::getSceneManager();
  // Lets a test call this again and get a fresh scene in place of the one it changed.
  manager.deleteScene("ui");
  scene_ = manager.createScene("ui", true);
  ASSERT_TRUE(scene_);
  ASSERT_TRUE(scene_->newPlugin("MtlSingleBRDF", "/Mat", "material", false));
  ASSERT_TRUE(scene_->newPlugin("BRDFTarnMtl", "/Mat/Brdf", "brdf", false));
  ASSERT_TRUE(scene_->newPlugin("TexChecker", "/Tex", "texture", false));
  ASSERT_TRUE(scene_->setParam("/Mat", "brdf", "/Mat/Brdf"));
  ASSERT_TRUE(scene_->setParam("/Mat/Brdf", "diffuse", "AColor(1, 0, 0, 1)"));
  ASSERT_TRUE(scene_->setParam("/Tex", "color1", "AColor(0, 0, 1, 1)"));
}

void BridgeDispatchTest::dropScene() {
  TarnCef::getSceneManager().setActive("");
  scene_.reset();
}

TarnCef::Message request(const std::string& name, std::vector<std::string> args) {
  return TarnCef::handleRequest(TarnCef::Message{name, std::move(args)});
}

}  // namespace dispatch_testing
