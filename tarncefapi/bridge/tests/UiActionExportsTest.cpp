// The exports that only queue an action for the UI program.
#include "HeldUiClient.h"
#include "TarnCef.h"
#include "scene/SceneManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace TarnCef {
namespace {

using testing::HeldUiClient;

// Gives each test a scene with one plugin, "/Mat/A" of type "material", for the select calls to
// find.
class BridgeUiActionExportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scene* scene = getSceneManager().newScene("actionsScene", true);
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->newPlugin("MtlSingleBRDF", "/Mat/A", "material", false), nullptr);
  }
  // The scene manager outlives the test, so the scene goes before the next SetUp makes one of the
  // same name.
  void TearDown() override { getSceneManager().deleteScene("actionsScene"); }
};

// The results tell whether the arguments were good, not whether a UI got the action: "/Mat/A"
// gives 1 and "/Missing" 0.
TEST_F(BridgeUiActionExportsTest, WithoutAUiEverythingIsDroppedAndTheResultsStay) {
  TarnCef_windowShow("assetEditor");
  TarnCef_refreshUI();
  EXPECT_EQ(TarnCef_launchRender("rt"), 1);
  EXPECT_EQ(TarnCef_sceneSelectPlugin("/Mat/A"), 1);
  EXPECT_EQ(TarnCef_sceneSelectPlugin("/Missing"), 0);
  // Connected only now, to show that the earlier actions were not kept for a later UI.
  HeldUiClient ui;
  EXPECT_TRUE(ui.queued().empty());
}

TEST_F(BridgeUiActionExportsTest, ActionsQueueInOrderAndRefreshAndLaunchReplaceWaitingOnes) {
  HeldUiClient ui;
  TarnCef_windowLoadURL("assetEditor", "file:///index.html");
  TarnCef_refreshUI();
  TarnCef_launchRender("rt");
  TarnCef_windowShow("assetEditor");
  TarnCef_refreshUI();
  TarnCef_refreshUI();
  TarnCef_windowShowInactive("progressWindow");
  TarnCef_windowSendMessage("progressWindow", "updateProgress", "{\"p\":1}");
  TarnCef_windowHide("assetEditor");
  TarnCef_windowShowDevTools("assetEditor");
  EXPECT_EQ(TarnCef_launchRender("production"), 1);
  EXPECT_EQ(TarnCef_sceneSelectPlugin("/Mat/A"), 1);
  // "/Mat" is only the beginning of a plugin's path, so it selects nothing and queues nothing.
  EXPECT_EQ(TarnCef_sceneSelectPlugin("/Mat"), 0);

  // A null text anywhere sends nothing.
  TarnCef_windowSendMessage("progressWindow", "updateProgress", nullptr);
  TarnCef_windowSendMessage(nullptr, "updateProgress", "x");
  TarnCef_windowLoadURL("assetEditor", nullptr);
  TarnCef_windowShow(nullptr);
  TarnCef_windowShowInactive(nullptr);
  TarnCef_windowHide(nullptr);
  TarnCef_windowShowDevTools(nullptr);
  EXPECT_EQ(TarnCef_launchRender(nullptr), 0);
  EXPECT_EQ(TarnCef_sceneSelectPlugin(nullptr), 0);

  // A replaced action loses its place and the new one joins at the end: refreshUI was first called
  // before windowShow but stands after it, and "production" stands after showDevTools with "rt"
  // gone.
  const std::vector<Message> expected = {
      {"windowLoadURL", {"assetEditor", "file:///index.html"}},
      {"windowShow", {"assetEditor"}},
      {"refreshUI", {}},
      {"windowShowInactive", {"progressWindow"}},
      {"windowSendMessage", {"progressWindow", "updateProgress", "{\"p\":1}"}},
      {"windowHide", {"assetEditor"}},
      {"showDevTools", {"assetEditor"}},
      {"launchRender", {"production"}},
      {"selectPlugin", {"/Mat/A", "material"}},
  };
  // Looking at the queue takes nothing out, so the drain below still yields the full list.
  EXPECT_EQ(ui.queued(), expected);
  // They reach the UI one per reply, in that order.
  EXPECT_EQ(ui.drain(), expected);
}

TEST_F(BridgeUiActionExportsTest, SelectingNeedsAnActiveScene) {
  HeldUiClient ui;
  // An unknown name leaves no scene active, so "/Mat/A" is not found although its scene still
  // exists.
  getSceneManager().setActive("no such scene");
  EXPECT_EQ(TarnCef_sceneSelectPlugin("/Mat/A"), 0);
  EXPECT_TRUE(ui.queued().empty());
}

}  // namespace
}  // namespace TarnCef
