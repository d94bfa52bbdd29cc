// A scene of the transfer tests' metadata and a renderer of the stand-in SDK, in a machine root of
// the test's own.
#pragma once

#include "rendersdk/testing/StandInSdk.h"
#include "plat/testing/ScopedMachineRoot.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace transfer_testing {

class BridgeTransferTest : public ::testing::Test {
 protected:
  BridgeTransferTest();
  ~BridgeTransferTest() override;

  // A plugin of the class with the parameters set through the scene (each must be accepted).
  TarnCef::Plugin* add(const std::string& cls, const std::string& name, const std::string& type,
                       std::initializer_list<std::pair<const char*, const char*>> params = {});
  // The renderer's plugins as the stand-in dumps them.
  std::string dump();
  // A property of a renderer plugin as text ("" when absent).
  std::string rendered(const std::string& plugin, const std::string& property);

  plat::testing::ScopedMachineRoot machine_;  // drive paths of the tests map into it
  TarnCef::SceneRef scene_;
  rendersdk_testing::RendererHolder renderer_;
};

}  // namespace transfer_testing
