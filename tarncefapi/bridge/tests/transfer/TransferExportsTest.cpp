// The transfer's functions of the C interface: present in tarncefapi.so, and their answers for the
// cases the exports decide themselves.
#include "TransferFixture.h"

#include "TarnCef.h"
#include "plat/DebugOutput.h"
#include "plat/testing/HostTool.h"
#include "plat/testing/ScopedTempFolder.h"
#include "rendersdk/RenderPlugin.h"
#include "rendersdk/TarnSdkApi.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>
#include <sstream>

namespace transfer_testing {
namespace {

TEST(BridgeTransferExports, TheSharedLibraryExportsThem) {
  // Defined symbols print as address, kind and name, which the loop below reads as triples split
  // on white space. Undefined symbols have no address and would shift the triples, so
  // --defined-only is needed.
  auto nm = plat::testing::runHostTool({"nm", "-D", "--defined-only", TARNCEF_LIBRARY});
  ASSERT_EQ(nm.exitCode, 0) << nm.err;
  std::set<std::string> defined;
  std::istringstream lines(nm.out);
  for (std::string address, kind, name; lines >> address >> kind >> name;) defined.insert(name);
  // The names are compared as nm prints them, without demangling, so a function that lost its C
  // linkage would be missing here.
  for (const char* name : {"TarnCef_sceneSetupRigkitRender", "TarnCef_sceneSetRenderParam",
                           "TarnCef_sceneSetRenderPlugin"})
    EXPECT_EQ(defined.count(name), 1u) << name;
}

TEST_F(BridgeTransferTest, ExportsTransferAndRefuseNulls) {
  add("MtlSingleBRDF", "/Mtl", "material", {{"brdf", "/Brdf"}});
  add("BRDFTarnMtl", "/Brdf", "brdf", {{"brdf_type", "2"}});
  // Transferring /Mtl also brings over /Brdf, which it refers to; the plugin lookup further down
  // relies on that, as /Brdf is not transferred by a call of its own.
  EXPECT_EQ(TarnCef_sceneSetRenderPlugin(scene_.get(), renderer_.get(), "/Mtl"), 1);
  EXPECT_EQ(rendered("/Mtl", "brdf"), "/Brdf");
  EXPECT_EQ(TarnCef_sceneSetRenderPlugin(scene_.get(), renderer_.get(), "/None"), 0);
  EXPECT_EQ(TarnCef_sceneSetRenderPlugin(nullptr, renderer_.get(), "/Mtl"), 0);
  EXPECT_EQ(TarnCef_sceneSetRenderPlugin(scene_.get(), nullptr, "/Mtl"), 0);
  EXPECT_EQ(TarnCef_sceneSetRenderPlugin(scene_.get(), renderer_.get(), nullptr), 0);

  const Tarn::RenderPlugin brdf(
      renderer_.get(), TarnSdkApi.Tarn_TarnRenderer_getPluginID(renderer_->handle(), "/Brdf"));
  EXPECT_EQ(TarnCef_sceneSetRenderParam(scene_.get(), renderer_.get(), &brdf, "brdf_type", "5"), 1);
  EXPECT_EQ(rendered("/Brdf", "brdf_type"), "5");
  // A property name the plugin does not have gives 0, the same answer as a null plugin.
  EXPECT_EQ(TarnCef_sceneSetRenderParam(scene_.get(), renderer_.get(), &brdf, "nothing", "5"), 0);
  EXPECT_EQ(TarnCef_sceneSetRenderParam(scene_.get(), renderer_.get(), nullptr, "brdf_type", "5"),
            0);
}

TEST_F(BridgeTransferTest, SetupSearchesTheFilesThenTransfersTheScene) {
  plat::testing::ScopedTempFolder maps("transfer-maps");
  // oak.png lies two folders below the search path and grain.png directly in it, so the two tell a
  // deep search from a shallow one.
  std::filesystem::create_directories(maps.file("wood/oak"));
  std::ofstream(maps.file("wood/oak/oak.png")) << "png";
  std::ofstream(maps.file("grain.png")) << "png";
  scene_->addSearchPath(maps.path());
  // The folders of this path do not occur under the search path; just the file name oak.png
  // matches something there.
  add("TexBitmap", "/Tex", "texture", {{"file", "C:\\old\\textures\\oak.png"}});
  add("TexChecker", "/Checker", "texture");

  EXPECT_EQ(TarnCef_sceneSetupRigkitRender(scene_.get(), renderer_.get()), 1);
  // The file value was searched three levels deep and now names the file found (the scene joins
  // the folders with the system's separator).
  const std::string oak = maps.path() + "\\wood\\oak\\oak.png";
  EXPECT_EQ(rendered("/Tex", "file"), oak);
  std::string inScene;
  // The set-up changes the scene too: the path it found replaces the old value there, not just in
  // the renderer.
  ASSERT_TRUE(scene_->getParam("/Tex", "file", inScene));
  EXPECT_EQ(inScene, oak);

  // A single text value goes through the scene's file search one level deep.
  const Tarn::RenderPlugin tex(
      renderer_.get(), TarnSdkApi.Tarn_TarnRenderer_getPluginID(renderer_->handle(), "/Tex"));
  EXPECT_EQ(TarnCef_sceneSetRenderParam(scene_.get(), renderer_.get(), &tex, "file", "grain.png"),
            1);
  EXPECT_EQ(rendered("/Tex", "file"), maps.path() + "\\grain.png");
  // The call still answers 1 when the search finds nothing, since the text is written as given.
  EXPECT_EQ(TarnCef_sceneSetRenderParam(scene_.get(), renderer_.get(), &tex, "file", "oak.png"), 1);
  EXPECT_EQ(rendered("/Tex", "file"), "oak.png");  // deeper than one level: the text itself

  EXPECT_EQ(TarnCef_sceneSetupRigkitRender(nullptr, renderer_.get()), 0);
  EXPECT_EQ(TarnCef_sceneSetupRigkitRender(scene_.get(), nullptr), 0);
}

TEST_F(BridgeTransferTest, ARefusedRenderElementTypeMakesTheSetupFalse) {
  add("SettingsTFBChannels", "/SettingsTFBChannels", "settings");
  ASSERT_TRUE(scene_->setUserData("/SettingsTFBChannels", "re_sss", "1"));
  add("BRDFTarnMtl", "/Brdf", "brdf", {{"brdf_type", "3"}});
  std::vector<std::string> debug;
  std::mutex mutex;
  // The callback holds debug and mutex by reference, so the capture has to be removed before this
  // test's locals go out of scope.
  plat::setDebugOutputCapture([&](std::string_view text) {
    std::lock_guard<std::mutex> lock(mutex);
    debug.emplace_back(text);
  });
  rendersdk_testing::standIn().TarnSdkTest_refuseRenderElementType(133);
  EXPECT_EQ(TarnCef_sceneSetupRigkitRender(scene_.get(), renderer_.get()), 0);
  // The refusal and the capture are both undone before the first ASSERT after them, because a
  // failing ASSERT leaves the test at once and would carry them into later tests.
  rendersdk_testing::standIn().TarnSdkTest_refuseRenderElementType(0);
  plat::setDebugOutputCapture({});
  ASSERT_FALSE(debug.empty());
  EXPECT_EQ(debug[0], "TarnCef_sceneSetupRigkitRender: Invalid Render element.");
  // The lock was left on the way out: another thread edits the scene, and the next set-up works.
  std::thread other([&] { EXPECT_TRUE(scene_->setParam("/Brdf", "brdf_type", "1")); });
  // If the failed set-up still held the scene's lock, setParam would wait for it and this join
  // would not return.
  other.join();
  EXPECT_EQ(TarnCef_sceneSetupRigkitRender(scene_.get(), renderer_.get()), 1);
  // The value is the one the other thread set, not the 3 the plugin was added with, so the second
  // set-up really carried the edit over.
  EXPECT_EQ(rendered("/Brdf", "brdf_type"), "1");
}

}  // namespace
}  // namespace transfer_testing
