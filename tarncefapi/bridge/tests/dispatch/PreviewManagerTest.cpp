// Material and texture previews driven by requests, against the stand-in SDK: swatch choice,
// which changes re-render, the host's synchronous event before the render, one commit per
// preview, the pictures as actions, shutdown and retirement. The preview manager and the event
// registry are the process's, so each test expects a process of its own (as ctest runs them).
#include "DispatchFixture.h"
#include "HeldUiClient.h"
#include "MessagePrinting.h"
#include "rendersdk/testing/StandInSdk.h"
#include "TarnCef.h"
#include "bridge/BridgeState.h"
#include "bridge/PreviewImageTarget.h"
#include "bridge/PreviewManager.h"
#include "plat/Time.h"
#include "rendersdk/TarnRenderer.h"
#include "scene/ModuleFolder.h"
#include "scene/SceneManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dispatch_testing::BridgeDispatchTest;
using dispatch_testing::onEvent;
using dispatch_testing::request;
using TarnCef::Message;
using TarnCef::PreviewManager;

constexpr uint64_t kWaitMs = 60000;
// The Base64 text of every PNG file starts with the signature's letters.
const std::string kPngBase64Start = "iVBORw0KGgo";
const std::vector<std::string> kSixNumbers = {"400", "300", "1", "2", "0.5", "3"};

struct BeforePreview {
  std::vector<std::string> args;
  bool synchronous = false;
  uint64_t commitsSoFar = 0;
};

class BridgePreviewTest : public BridgeDispatchTest {
 protected:
  BridgePreviewTest() {
    rendersdk_testing::standIn();
    manager().setActionsClient(TarnCef::currentActionsClient());
  }
  // As a host does before it goes: the renderers are released and their render threads joined,
  // so that none is left behind when the process ends.
  ~BridgePreviewTest() override { TarnCef_previewShutdown(); }

  static PreviewManager& manager() { return PreviewManager::instance(); }

  // Records the host's event with what the renderer had done by then (once per process).
  static std::vector<BeforePreview>& beforePreviews() {
    static auto* seen = new std::vector<BeforePreview>;
    static bool registered = [] {
      onEvent("beforePreviewStarted", [](const std::vector<std::string>& args, bool sync) {
        BeforePreview b{args, sync, 0};
        if (Tarn::TarnRenderer* r = manager().getRenderer(args.at(0)))
          b.commitsSoFar = rendersdk_testing::standIn().TarnSdkTest_commitCount(r->handle());
        seen->push_back(b);
      });
      return true;
    }();
    (void)registered;
    return *seen;
  }

  uint64_t commits(const char* kind) {
    Tarn::TarnRenderer* r = manager().getRenderer(kind);
    return r ? rendersdk_testing::standIn().TarnSdkTest_commitCount(r->handle()) : 0;
  }
  std::string dump(const char* kind) {
    Tarn::TarnRenderer* r = manager().getRenderer(kind);
    return r ? rendersdk_testing::dumpPlugins(r) : std::string();
  }

  // Waits until the UI's queue holds a finished picture of the action (its Base64 text, then the
  // same action without arguments); the queue is emptied.
  bool waitForFinishedPicture(const std::string& action) {
    return waitForFinishedPicture(action, ui_);
  }
  bool waitForFinishedPicture(const std::string& action, TarnCef::testing::HeldUiClient& ui) {
    const uint64_t deadline = plat::tickCount() + kWaitMs;
    while (plat::tickCount() < deadline) {
      std::vector<Message> queued = ui.queued();
      for (size_t i = 0; i + 1 < queued.size(); ++i) {
        if (queued[i].name == action && queued[i].args.size() == 1 &&
            queued[i + 1] == Message{action, {}}) {
          EXPECT_EQ(queued[i].args[0].substr(0, kPngBase64Start.size()), kPngBase64Start);
          ui.drain();
          return true;
        }
      }
      plat::sleepMs(5);
    }
    return false;
  }

  TarnCef::testing::HeldUiClient ui_;
};

TEST_F(BridgePreviewTest, MaterialPreviewsFollowTheMaterialAndItsChildren) {
  beforePreviews().clear();
  TarnCef_previewStartup();
  ASSERT_EQ(request("initMaterialPreviewHandler", kSixNumbers), Message({":resp", {}}));
  ASSERT_EQ(request("assetSelected", {"/Mat"}), Message({":resp", {}}));

  // The generic swatch (no swatch_type), the material and its BRDF in the renderer, one commit.
  EXPECT_EQ(manager().currentSwatchPath(), TarnCef::genericSwatchPath());
  EXPECT_NE(dump("material").find("/Swatch/Ball"), std::string::npos);
  EXPECT_NE(dump("material").find("/Mat/Brdf"), std::string::npos);
  EXPECT_EQ(commits("material"), 1u);
  ASSERT_EQ(beforePreviews().size(), 1u);
  EXPECT_EQ(beforePreviews()[0].args, (std::vector<std::string>{"material", "/Mat"}));
  EXPECT_TRUE(beforePreviews()[0].synchronous);
  EXPECT_EQ(beforePreviews()[0].commitsSoFar, 0u) << "the host ran before the commit";
  EXPECT_TRUE(waitForFinishedPicture("updatePreviewImage"));

  // A swatch type of another case chooses its folder in lower case: a new swatch.
  EXPECT_EQ(request("setUserData", {"/Mat", "swatch_type", "Cloth"}), Message({":resp", {}}));
  EXPECT_EQ(manager().currentSwatchPath(),
            TarnCef::moduleFolder() + "/scenes/preview_swatches/cloth/main.tnscene");
  EXPECT_NE(dump("material").find("/Swatch/Cloth"), std::string::npos);
  EXPECT_EQ(dump("material").find("/Swatch/Ball"), std::string::npos);
  EXPECT_EQ(commits("material"), 2u);

  // A child of the material renders it again; a name that only begins the same does not.
  EXPECT_EQ(request("setParam", {"/Mat/Brdf", "diffuse", "AColor(0, 1, 0, 1)"}),
            Message({":resp", {}}));
  EXPECT_EQ(commits("material"), 3u);
  ASSERT_TRUE(scene_->newPlugin("BRDFTarnMtl", "/MatX", "brdf", false));
  EXPECT_EQ(request("setParam", {"/MatX", "fresnel", "0"}), Message({":resp", {}}));
  EXPECT_EQ(commits("material"), 3u);
  EXPECT_EQ(beforePreviews().size(), 3u);
  EXPECT_TRUE(waitForFinishedPicture("updatePreviewImage"));

  // A rename moves the preview to the new name.
  EXPECT_EQ(request("renameAsset", {"/Mat", "/Renamed"}), Message({":resp", {"/Renamed"}}));
  EXPECT_EQ(manager().handler("material")->currentPluginName(), "/Renamed");
}

TEST_F(BridgePreviewTest, TexturePreviewShowsTheTextureOnTheFixedPlane) {
  TarnCef_previewStartup();
  ASSERT_EQ(request("initTexturePreviewHandler", kSixNumbers), Message({":resp", {}}));
  ASSERT_EQ(request("assetSelected", {"/Tex"}), Message({":resp", {}}));
  const std::string plugins = dump("texture");
  for (const char* name :
       {"/RenderView", "/TextureBRDF", "GeomStaticMesh", "SettingsColorMapping", "/Tex"})
    EXPECT_NE(plugins.find(name), std::string::npos) << name << " in\n" << plugins;
  EXPECT_EQ(commits("texture"), 1u);
  EXPECT_TRUE(waitForFinishedPicture("updateTexturePreviewImage"));
  EXPECT_EQ(manager().currentSwatchPath(), "") << "textures have no swatch";
}

// A UI that announces itself again (a new actions client) gets the pictures of the renderers
// made before; the earlier client gets none of them.
TEST_F(BridgePreviewTest, PicturesFollowAUiThatAnnouncesItselfAgain) {
  TarnCef_previewStartup();
  ASSERT_EQ(request("initMaterialPreviewHandler", kSixNumbers), Message({":resp", {}}));
  ASSERT_EQ(request("initTexturePreviewHandler", kSixNumbers), Message({":resp", {}}));
  ASSERT_EQ(request("assetSelected", {"/Mat"}), Message({":resp", {}}));
  ASSERT_TRUE(waitForFinishedPicture("updatePreviewImage"));

  TarnCef::testing::HeldUiClient later;
  manager().setActionsClient(TarnCef::currentActionsClient());
  struct Case {
    const char* kind;
    std::vector<std::string> select;
    const char* action;
  };
  const Case cases[] = {
      {"material", {"/Mat/Brdf", "fresnel", "0"}, "updatePreviewImage"},
      {"texture", {}, "updateTexturePreviewImage"},
  };
  for (const Case& c : cases) {
    if (c.select.empty()) {
      ASSERT_EQ(request("assetSelected", {"/Tex"}), Message({":resp", {}})) << c.kind;
    } else {
      ASSERT_EQ(request("setParam", c.select), Message({":resp", {}})) << c.kind;
    }
    EXPECT_TRUE(waitForFinishedPicture(c.action, later)) << c.kind;
    for (const Message& action : ui_.queued())
      EXPECT_NE(action.name, c.action) << c.kind << ": a picture went to the earlier UI";
  }
}

TEST_F(BridgePreviewTest, HandlersKeepTheirFirstOptions) {
  ASSERT_EQ(request("initMaterialPreviewHandler", kSixNumbers), Message({":resp", {}}));
  ASSERT_EQ(request("initMaterialPreviewHandler", {"1", "1", "1", "1", "1", "1"}),
            Message({":resp", {}}));
  const TarnRendererOptions& options = manager().handler("material")->options();
  EXPECT_EQ(options.firstNumber, 400);
  EXPECT_EQ(options.secondNumber, 300);
  EXPECT_EQ(options.thirdNumber, 1);
  EXPECT_EQ(options.fourthNumber, 2);
  EXPECT_FLOAT_EQ(options.realNumber, 0.5f);
  EXPECT_EQ(options.fifthNumber, 3);
  EXPECT_EQ(options.flagsA, 14);
  EXPECT_EQ(options.flagsB, 3);
}

TEST_F(BridgePreviewTest, NothingRendersBeforeStartupOrForOtherPlugins) {
  const int made = rendersdk_testing::standIn().TarnSdkTest_createdRenderers();
  ASSERT_EQ(request("initMaterialPreviewHandler", kSixNumbers), Message({":resp", {}}));
  EXPECT_EQ(request("assetSelected", {"/Mat"}), Message({":resp", {}}));
  EXPECT_EQ(manager().getRenderer("material"), nullptr) << "not enabled";
  TarnCef_previewStartup();
  // A plugin of a kind without a handler, and one that does not exist.
  EXPECT_EQ(request("assetSelected", {"/Tex"}), Message({":resp", {}}));
  EXPECT_EQ(request("assetSelected", {"/Nobody"}), Message({":resp", {}}));
  EXPECT_EQ(rendersdk_testing::standIn().TarnSdkTest_createdRenderers(), made);
}

TEST_F(BridgePreviewTest, ShutdownReleasesTheRenderersUntilTheNextPreview) {
  TarnCef_previewStartup();
  ASSERT_EQ(request("initMaterialPreviewHandler", kSixNumbers), Message({":resp", {}}));
  ASSERT_EQ(request("assetSelected", {"/Mat"}), Message({":resp", {}}));
  const int live = rendersdk_testing::standIn().TarnSdkTest_liveRenderers();
  ASSERT_NE(TarnCef_getPreviewRenderer("material"), nullptr);

  TarnCef_previewShutdown();
  EXPECT_EQ(TarnCef_getPreviewRenderer("material"), nullptr);
  EXPECT_EQ(rendersdk_testing::standIn().TarnSdkTest_liveRenderers(), live - 1);
  EXPECT_EQ(manager().currentSwatchPath(), "");
  EXPECT_EQ(TarnCef::getSceneManager().get("material____dummy____scene"), nullptr);

  // The next change of the material makes them again, swatch included.
  EXPECT_EQ(request("setParam", {"/Mat/Brdf", "fresnel", "0"}), Message({":resp", {}}));
  ASSERT_NE(TarnCef_getPreviewRenderer("material"), nullptr);
  EXPECT_EQ(manager().currentSwatchPath(), TarnCef::genericSwatchPath());
  EXPECT_EQ(commits("material"), 1u);

  // Retired (the SDK is about to go): no renderer is made or used any more.
  manager().retire();
  const int made = rendersdk_testing::standIn().TarnSdkTest_createdRenderers();
  EXPECT_EQ(request("setParam", {"/Mat/Brdf", "fresnel", "1"}), Message({":resp", {}}));
  EXPECT_EQ(request("cancelPreview"), Message({":resp", {}}));
  EXPECT_EQ(TarnCef_getPreviewRenderer("material"), nullptr);
  EXPECT_EQ(rendersdk_testing::standIn().TarnSdkTest_createdRenderers(), made);
}

TEST_F(BridgePreviewTest, AnExceptionInAPreviewIsTheRequestsError) {
  TarnCef_previewStartup();
  ASSERT_EQ(request("initMaterialPreviewHandler", kSixNumbers), Message({":resp", {}}));
  static bool failing = false;
  onEvent("beforePreviewStarted", [](const std::vector<std::string>&, bool) {
    if (failing) throw std::runtime_error("the host refused the preview");
  });
  failing = true;
  EXPECT_EQ(request("assetSelected", {"/Mat"}),
            Message({":error", {"the host refused the preview"}}));
  failing = false;
  EXPECT_EQ(request("setParam", {"/Mat/Brdf", "fresnel", "0"}), Message({":resp", {}}));
  EXPECT_EQ(commits("material"), 1u) << "the failed preview committed nothing";
}

TEST(BridgePreviewImageTargetTest, PicturesWithoutAClientOrTargetAreDropped) {
  rendersdk_testing::RendererHolder renderer;
  const long allocations = rendersdk_testing::standIn().TarnSdkTest_liveAllocations();
  TarnCef::PreviewImageTarget target{{nullptr}, "updatePreviewImage"};
  TarnCef::onPreviewImageReady(renderer.get(), &target);  // no client: nothing, picture freed
  TarnCef::onPreviewImageReady(renderer.get(), nullptr);
  TarnCef::onPreviewImageUpdated(renderer.get(), nullptr, &target);
  EXPECT_EQ(rendersdk_testing::standIn().TarnSdkTest_liveAllocations(), allocations);
}

struct SwatchCase {
  const char* type;
  const char* folder;  // "generic" or the folder chosen
};

TEST(BridgeSwatchChoiceTest, TypesChooseTheirFolderOrTheGenericSwatch) {
  const SwatchCase cases[] = {
      {"cloth", "cloth"},    {"Cloth", "cloth"},      {"CLOTH", "cloth"},      {"", "generic"},
      {"velvet", "generic"}, {"../cloth", "generic"}, {"cloth/..", "generic"}, {"a/b", "generic"},
      {"a\\b", "generic"},   {"..", "generic"},
  };
  for (const SwatchCase& c : cases) {
    EXPECT_EQ(TarnCef::swatchPathFor(c.type),
              TarnCef::moduleFolder() + "/scenes/preview_swatches/" + c.folder + "/main.tnscene")
        << '"' << c.type << '"';
  }
}

TEST(BridgePreviewHandlerTest, TheCurrentPluginAndItsChildrenMatch) {
  TarnCef::PreviewHandler handler("material", TarnRendererOptions());
  handler.setCurrentPluginName("/Mat");
  const std::pair<const char*, bool> cases[] = {
      {"/Mat", true},   {"/Mat/Brdf", true}, {"/Mat/Brdf/x", true},
      {"/MatX", false}, {"/Ma", false},      {"/Mat#1", false},
      {"", false}};
  for (const auto& [name, matches] : cases)
    EXPECT_EQ(handler.matchesCurrent(name), matches) << name;
}

}  // namespace
