// What the tests of the request dispatcher and the previews share: a machine root, an active scene
// "ui" of the fixture metadata (this folder's TarnPlugins.json, beside the test program) with a
// material, its BRDF and a texture, and host handlers that count the calls of every event name.
#pragma once

#include "bridge/EventHandler.h"
#include "bridge/Message.h"
#include "plat/testing/ScopedMachineRoot.h"
#include "plat/testing/ScopedTempFolder.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace dispatch_testing {

// A handler that calls a function with the arguments of every event it gets.
class FunctionHandler : public kesto::EventHandler {
 public:
  using Body = std::function<void(const std::vector<std::string>& args, bool synchronous)>;
  explicit FunctionHandler(Body body);
  ~FunctionHandler() override;
  int handle(TarnCefStringList& args, bool synchronous) override;
  void respond() override;
  // The body is not called any more (the registry keeps the handler for the rest of the process).
  void retire() { retired_ = true; }

 private:
  Body body_;
  std::atomic<bool> retired_{false};
};

// Registers a handler for the event (once in the process; handlers are never removed) and returns
// how often events of that name reached handlers so far.
int handlerCalls(const std::string& event);

// Registers a handler that runs the body for the event until the test ends (BridgeDispatchTest
// retires it then: the body may hold the test's locals).
void onEvent(const std::string& event, FunctionHandler::Body body);

// Retires every handler onEvent registered so far.
void retireEventHandlers();

class BridgeDispatchTest : public ::testing::Test {
 protected:
  BridgeDispatchTest();
  ~BridgeDispatchTest() override;

  // The active scene "ui": /Mat (MtlSingleBRDF, brdf /Mat/Brdf), /Mat/Brdf (BRDFTarnMtl, diffuse
  // red) and /Tex (TexChecker).
  void makeScene();
  // No active scene.
  void dropScene();

  plat::testing::ScopedMachineRoot machine_;
  plat::testing::ScopedTempFolder folder_{"dispatch"};
  TarnCef::SceneRef scene_;
};

// The request, handled by the dispatcher.
TarnCef::Message request(const std::string& name, std::vector<std::string> args = {});

}  // namespace dispatch_testing
