// The transfer of a scene into a renderer of the stand-in SDK: the whole scene against a golden
// dump, the conversions by property type, one plugin with its references, and the failures.
#include "TransferFixture.h"

#include "bridge/DRManager.h"
#include "bridge/RendererTransferCalls.h"
#include "bridge/SceneToRenderer.h"
#include "bridge/SetRendererParam.h"
#include "bridge/UiCache.h"
#include "plat/DebugOutput.h"
#include "plat/Threads.h"
#include "scene/CriticalSectionLock.h"
#include "plat/testing/ScopedTempFolder.h"
#include "rendersdk/RenderElement.h"
#include "rendersdk/TarnException.h"
#include "rendersdk/RendererQueries.h"
#include "rendersdk/TarnSdkApi.h"
#include "rendersdk/Value.h"

#include <picojson.h>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>
#include <sstream>

namespace transfer_testing {
namespace {

using Tarn::RenderPlugin;
using TarnCef::Plugin;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class BridgeWholeSceneTest : public BridgeTransferTest {
 protected:
  // Settings, render-element switches, a material with a texture reference, a list, a color, and
  // plugins that must not reach the renderer.
  void buildScene() {
    add("SettingsOutput", "/SettingsOutput", "settings",
        {{"img_width", "800"},
         {"img_height", "600"},
         {"img_file", "render/out.png"},
         {"img_file_list", "List(a.png, b.png)"}});
    add("SettingsRTEngine", "/SettingsRTEngine", "settings", {{"undersampling", "2.7"}});
    add("SettingsOptions", "/SettingsOptions", "settings", {{"misc_lowThreadPriority", "0"}});
    add("SettingsEnvironment", "/SettingsEnvironment", "settings",
        {{"bg_color", "AColor(0.1, 0.2, 0.3, 1)"}, {"use_gi", "1"}});
    add("SettingsTFBChannels", "/SettingsTFBChannels", "settings");
    EXPECT_TRUE(scene_->setUserData("/SettingsTFBChannels", "re_diffuse", "1"));
    EXPECT_TRUE(scene_->setUserData("/SettingsTFBChannels", "re_zdepth", "1"));
    EXPECT_TRUE(scene_->setUserData("/SettingsTFBChannels", "re_gi", "0"));
    add("SettingsDR", "/SettingsDR", "settings", {{"port", "20207"}});
    add("MtlSingleBRDF", "/Mtl", "material", {{"brdf", "/Mtl/Brdf"}, {"double_sided", "1"}});
    add("BRDFTarnMtl", "/Mtl/Brdf", "brdf",
        {{"diffuse", "/Mtl/Brdf/Tex"},
         {"reflect", "AColor(0.5, 0.5, 0.5, 1)"},
         {"fog_color", "Color(1, 0.5, 0.25)"},
         {"opacity", ""},
         {"brdf_type", "4"},
         {"fresnel", "1"},
         {"channels", "List(/Mtl/Brdf/Tex, /Missing)"},
         {"label", "wood"}});
    add("TexBitmap", "/Mtl/Brdf/Tex", "texture",
        {{"file", "maps/wood.png"}, {"uvwgen", "/Mtl/Brdf/Tex/Uvw"}});
    add("UVWGenChannel", "/Mtl/Brdf/Tex/Uvw", "uvwgen", {{"uvw_channel", "1"}});
    add("MtlMulti", "/Multi", "material",
        {{"mtls_list", "List(/Mtl)"}, {"ids_list", "List(1, 2, x, 3)"}});
  }
};

TEST_F(BridgeWholeSceneTest, GivesTheGoldenDump) {
  buildScene();
  TarnCef::setupRendererFromScene(scene_.get(), renderer_.get());
  const std::string golden = readFile(std::string(TRANSFER_FIXTURES) + "/whole_scene.json");
  EXPECT_EQ(dump(), golden);
  // The plugins the transfer marks stay marked in the scene.
  EXPECT_TRUE(scene_->getPlugin("/SettingsTFBChannels")->noExport());
  EXPECT_TRUE(scene_->getPlugin("/SettingsDR")->noExport());
  // A second transfer into the same renderer adds no render element twice and keeps one JPEG
  // settings plugin.
  TarnCef::setupRendererFromScene(scene_.get(), renderer_.get());
  EXPECT_EQ(Tarn::listRenderElements(renderer_.get(), 101).size(), 1u);
  EXPECT_EQ(Tarn::listPluginIds(renderer_.get(), "SettingsJPEG").size(), 1u);
}

// Renderer plugins made directly, for the conversions of one parameter.
class BridgeParamTest : public BridgeTransferTest {
 protected:
  RenderPlugin make(const char* name, const char* cls) {
    int64_t id = -1;
    EXPECT_EQ(TarnSdkApi.Tarn_TarnRenderer_newPlugin(renderer_->handle(), name, cls, 1, &id), 0);
    return RenderPlugin(renderer_.get(), id);
  }
  bool set(const RenderPlugin& p, const char* param, const std::string& text) {
    return TarnCef::setRendererParam(*scene_, renderer_.get(), p, param, text);
  }
  Tarn::Value value(const RenderPlugin& p, const char* param, bool* found = nullptr) {
    return p.readPropertyValue(param, found);
  }
};

TEST_F(BridgeParamTest, ConversionsByPropertyType) {
  RenderPlugin brdf = make("/Brdf", "BRDFTarnMtl");
  RenderPlugin checker = make("/Checker", "TexChecker");
  RenderPlugin uvw = make("/Uvw", "UVWGenChannel");
  RenderPlugin output = make("/Output", "SettingsOutput");
  RenderPlugin multi = make("/Multi", "MtlMulti");
  struct Case {
    RenderPlugin plugin;
    const char* param;
    std::string text;
    bool result;
    const char* rendered;  // the property's text afterwards ("" when none was sent)
  };
  const Case cases[] = {
      {brdf, "brdf_type", "3", true, "3"},
      {brdf, "fresnel", "0", true, "0"},
      {brdf, "fog_color", "Color(1, 0, 0)", true, "Color(1, 0, 0)"},
      {brdf, "fog_color", "AColor(0, 1, 0, 0.5)", true, "Color(0, 1, 0)"},
      {brdf, "fog_color", "no color", false, "Color(0, 1, 0)"},
      {checker, "default_color", "Color(0.5, 0.5, 0.5)", true, "AColor(0.5, 0.5, 0.5, 1)"},
      {checker, "default_color", "AColor(1, 0, 0, 0.25)", true, "AColor(1, 0, 0, 0.25)"},
      {checker, "default_color", "", false, "AColor(1, 0, 0, 0.25)"},
      {uvw, "uvw_transform",
       "Transform(Matrix(Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)), Vector(0, 0, 2))",
       true,
       "Transform(Matrix(Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)), Vector(0, 0, 2))"},
      {output, "img_file", "nowhere/none.png", true, "nowhere/none.png"},
      {output, "img_file_list", "List()", true, ""},
      {multi, "ids_list", "List()", true, ""},
      {multi, "ids_list", "List(a, b)", true, ""},
      {multi, "mtls_list", "List(/None)", true, ""},
      {multi, "mtls_list", "List(/Brdf, /None, /Checker)", true, "List(/Brdf,/Checker)"},
      {multi, "ids_list", "List( 7 ,+8, -9x)", true, "List(7,8,-9)"},
      {brdf, "diffuse", "/Checker", true, "/Checker"},
      {brdf, "diffuse", "Color(1, 1, 0)", true, "Color(1, 1, 0)"},
      {brdf, "bump_map", "/Checker::out_color", true, "/Checker::out_color"},
      {brdf, "no_such_param", "1", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.param) + " = " + c.text);
    EXPECT_EQ(set(c.plugin, c.param, c.text), c.result);
    EXPECT_EQ(c.plugin.getPropertyText(c.param), c.rendered);
  }
}

TEST_F(BridgeParamTest, AnExistingFileKeepsItsPath) {
  const std::string file = std::string(TRANSFER_FIXTURES) + "/TarnPlugins.json";
  RenderPlugin output = make("/Output", "SettingsOutput");
  EXPECT_TRUE(set(output, "img_file", file));
  EXPECT_EQ(output.getPropertyText("img_file"), file);
}

TEST_F(BridgeParamTest, EmptyOpacityOfBRDFTarnMtlSendsNothingElsewhereNoPlugin) {
  RenderPlugin brdf = make("/Brdf", "BRDFTarnMtl");
  RenderPlugin diffuse = make("/Diffuse", "BRDFDiffuse");
  bool found = true;
  EXPECT_TRUE(set(brdf, "opacity", ""));
  value(brdf, "opacity", &found);
  EXPECT_FALSE(found);
  EXPECT_TRUE(set(diffuse, "opacity", ""));
  Tarn::Value none = value(diffuse, "opacity", &found);
  EXPECT_TRUE(found);
  EXPECT_EQ(none.code(), Tarn::ValueCode::Plugin);
  EXPECT_EQ(none.asPlugin().id, -1);
  EXPECT_FALSE(none.asPlugin().namesPlugin());
}

TEST_F(BridgeParamTest, AutomaticConversionPlugins) {
  RenderPlugin brdf = make("/Brdf", "BRDFTarnMtl");
  make("/Checker", "TexChecker");
  // A float texture parameter given a texture: a TexAColorOp reads the texture, the parameter
  // reads its intensity.
  EXPECT_TRUE(set(brdf, "opacity", "/Checker"));
  const std::string op = "__autogen_color_to_float__/Brdf_opacity__";
  EXPECT_EQ(rendered(op, "color_a"), "/Checker");
  EXPECT_EQ(rendered("/Brdf", "opacity"), op + "::intensity");
  EXPECT_EQ(rendered(op, "intensity"), "");
  // A color parameter given a float output: a TexFloatToColor reads the output.
  EXPECT_TRUE(set(brdf, "diffuse", "/Checker::out_intensity"));
  const std::string toColor = "__autogen_float_to_color__/Brdf_diffuse__";
  EXPECT_EQ(rendered(toColor, "input"), "/Checker::out_intensity");
  EXPECT_EQ(rendered("/Brdf", "diffuse"), toColor);
  // A float texture parameter given a float output reads it directly.
  EXPECT_TRUE(set(brdf, "reflect_glossiness", "/Checker::out_intensity"));
  EXPECT_EQ(rendered("/Brdf", "reflect_glossiness"), "/Checker::out_intensity");
  EXPECT_EQ(Tarn::listPluginIds(renderer_.get(), "TexFloatToColor").size(), 1u);
  // Doing it again reuses the conversion plugins.
  EXPECT_TRUE(set(brdf, "opacity", "/Checker"));
  EXPECT_TRUE(set(brdf, "diffuse", "/Checker::out_intensity"));
  EXPECT_EQ(Tarn::listPluginIds(renderer_.get(), "TexAColorOp").size(), 1u);
  EXPECT_EQ(Tarn::listPluginIds(renderer_.get(), "TexFloatToColor").size(), 1u);
  // An unknown plugin before "::" is sent as text, which the SDK refuses here.
  EXPECT_FALSE(set(brdf, "diffuse", "/Nothing::out_intensity"));
}

class BridgeUndersamplingTest : public BridgeTransferTest {};

TEST_F(BridgeUndersamplingTest, BecomesFourUnlessZeroOrFourWithoutAChannelsPlugin) {
  struct Case {
    const char* text;
    int code;
    float number;
  };
  const Case cases[] = {
      {"2.7", Tarn::ValueCode::Integer, 4}, {"-1.5", Tarn::ValueCode::Integer, 4},
      {"0", Tarn::ValueCode::Real, 0},      {"4", Tarn::ValueCode::Real, 4},
      {"0.5", Tarn::ValueCode::Real, 0.5f}, {"4.9", Tarn::ValueCode::Real, 4.9f},
  };
  add("SettingsRTEngine", "/SettingsRTEngine", "settings");
  add("MtlSingleBRDF", "/Mtl", "material", {{"double_sided", "0"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(scene_->setParam("/SettingsRTEngine", "undersampling", c.text));
    rendersdk_testing::RendererHolder fresh;
    TarnCef::setupRendererFromScene(scene_.get(), fresh.get());
    const auto engines = Tarn::listPluginIds(fresh.get(), "SettingsRTEngine");
    ASSERT_EQ(engines.size(), 1u);
    Tarn::Value v = RenderPlugin(fresh.get(), engines[0]).readPropertyValue("undersampling");
    EXPECT_EQ(v.code(), c.code);
    EXPECT_EQ(c.code == Tarn::ValueCode::Integer ? float(v.asInteger()) : v.asReal(), c.number);
    // The rest of the scene arrives without a channels plugin, with the JPEG quality.
    const auto mtl = TarnSdkApi.Tarn_TarnRenderer_getPluginID(fresh->handle(), "/Mtl");
    EXPECT_EQ(RenderPlugin(fresh.get(), mtl).getPropertyText("double_sided"), "0");
    const auto jpeg = Tarn::listPluginIds(fresh.get(), "SettingsJPEG");
    ASSERT_EQ(jpeg.size(), 1u);
    EXPECT_EQ(RenderPlugin(fresh.get(), jpeg[0]).getPropertyText("quality"), "100");
    EXPECT_TRUE(Tarn::listPluginIds(fresh.get(), "RenderChannel").empty());
  }
}

class BridgeOnePluginTest : public BridgeTransferTest {};

TEST_F(BridgeOnePluginTest, WithItsReferencesAndTheFailures) {
  add("MtlSingleBRDF", "/Mtl", "material", {{"brdf", "/Mtl/Brdf"}});
  add("BRDFTarnMtl", "/Mtl/Brdf", "brdf", {{"bump_map", "/Tex"}, {"brdf_type", "2"}});
  add("TexChecker", "/Tex", "texture", {{"color1", "AColor(1, 0, 0, 1)"}});
  add("TexChecker", "/Lonely", "texture");
  add("MtlSingleBRDF", "/Hidden", "material", {{"brdf", "/HiddenBrdf"}});
  add("BRDFDiffuse", "/HiddenBrdf", "brdf", {{"color", "AColor(0, 0, 1, 1)"}});
  ASSERT_TRUE(scene_->setNoExport("/Hidden", true));

  EXPECT_TRUE(TarnCef::sceneSetRenderPlugin(scene_.get(), renderer_.get(), "/Mtl"));
  EXPECT_EQ(rendered("/Mtl", "brdf"), "/Mtl/Brdf");
  EXPECT_EQ(rendered("/Mtl/Brdf", "bump_map"), "/Tex");
  EXPECT_EQ(rendered("/Tex", "color1"), "AColor(1, 0, 0, 1)");
  EXPECT_EQ(TarnSdkApi.Tarn_TarnRenderer_getPluginID(renderer_->handle(), "/Lonely"), -1);

  // A no-export plugin gives false, while what it references is still transferred.
  EXPECT_FALSE(TarnCef::sceneSetRenderPlugin(scene_.get(), renderer_.get(), "/Hidden"));
  EXPECT_EQ(TarnSdkApi.Tarn_TarnRenderer_getPluginID(renderer_->handle(), "/Hidden"), -1);
  EXPECT_EQ(rendered("/HiddenBrdf", "color"), "AColor(0, 0, 1, 1)");

  const struct {
    TarnCef::Scene* scene;
    Tarn::TarnRenderer* renderer;
    const char* name;
  } refused[] = {{scene_.get(), renderer_.get(), "/NotInTheScene"},
                 {nullptr, renderer_.get(), "/Mtl"},
                 {scene_.get(), nullptr, "/Mtl"},
                 {scene_.get(), renderer_.get(), nullptr}};
  for (const auto& r : refused)
    EXPECT_FALSE(TarnCef::sceneSetRenderPlugin(r.scene, r.renderer, r.name))
        << (r.name ? r.name : "(null)");
}

TEST_F(BridgeOnePluginTest, AReferenceCycleEnds) {
  add("MtlMulti", "/A", "material", {{"mtls_list", "List(/B)"}, {"ids_list", "List(1)"}});
  add("MtlMulti", "/B", "material", {{"mtls_list", "List(/A)"}, {"ids_list", "List(2)"}});
  EXPECT_TRUE(
      TarnCef::transferPluginToRenderer(scene_->getPlugin("/A"), scene_.get(), renderer_.get())
          .namesPlugin());
  EXPECT_EQ(rendered("/A", "mtls_list"), "List(/B)");
  EXPECT_EQ(rendered("/B", "mtls_list"), "List(/A)");
}

// A reference chain far longer than a thread's stack could hold one call per plugin for: the first
// plugin with everything it reaches lands in the renderer on a thread with the 1 MB stack a
// Windows host thread has; also when the chain ends in a plugin whose creation the renderer
// refuses (every plugin of the chain tries it again), on a smaller stack. Also when the plugin at
// the chain's end has the least name: it goes first, and every later plugin then learns that the
// least plugin below it is done.
TEST_F(BridgeOnePluginTest, ALongReferenceChainNeedsNoDeepStack) {
  struct Case {
    const char* name;
    int chain;
    bool refusedAtEnd;
    bool leastNameLast;
    size_t stack;
  };
  const Case cases[] = {{"first transfer", 20000, false, false, 1 << 20},
                        {"least name at the end", 20000, false, true, 1 << 20},
                        {"a refusal at the end", 20000, true, false, 128 << 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TarnCef::SceneRef scene(new TarnCef::Scene(c.name));
    rendersdk_testing::RendererHolder renderer;
    auto nameOf = [&c](int i) {
      if (c.leastNameLast && i == c.chain - 1) return std::string("/A");
      char name[16];
      std::snprintf(name, sizeof name, "/M%05d", i);
      return std::string(name);
    };
    {
      TarnCef::CriticalSectionLock lock(scene->criticalSection());
      for (int i = 0; i < c.chain; ++i) {
        TarnCef::Plugin* p = scene->newPlugin("MtlMulti", nameOf(i), "material", false);
        ASSERT_NE(p, nullptr);
        if (i + 1 < c.chain) p->params(lock)["mtls_list"] = "List(" + nameOf(i + 1) + ")";
      }
      if (c.refusedAtEnd) {
        ASSERT_NE(scene->newPlugin("UnknownToTheRenderer", "/Zz", "material", false), nullptr);
        scene->getPlugin(nameOf(c.chain - 1))->params(lock)["mtls_list"] = "List(/Zz)";
      }
    }
    struct Run {
      TarnCef::Scene* scene;
      Tarn::TarnRenderer* renderer;
      bool transferred = false;
    } run{scene.get(), renderer.get()};
    uint64_t thread = 0;
    ASSERT_TRUE(plat::startThread(
        [](void* arg) -> void* {
          auto* r = static_cast<Run*>(arg);
          r->transferred = TarnCef::transferPluginToRenderer(r->scene->getPlugin("/M00000"),
                                                             r->scene, r->renderer)
                               .namesPlugin();
          return nullptr;
        },
        &run, c.stack, &thread, nullptr));
    plat::joinThread(thread);
    EXPECT_TRUE(run.transferred);
    const int64_t last =
        TarnSdkApi.Tarn_TarnRenderer_getPluginID(renderer->handle(), nameOf(c.chain - 1).c_str());
    EXPECT_TRUE(TarnCef::isValidPluginId(last));
    const int64_t before =
        TarnSdkApi.Tarn_TarnRenderer_getPluginID(renderer->handle(), nameOf(c.chain - 2).c_str());
    bool found = false;
    EXPECT_EQ(Tarn::RenderPlugin(renderer.get(), before).getPropertyText("mtls_list", &found),
              "List(" + nameOf(c.chain - 1) + ")");
  }
}

TEST_F(BridgeOnePluginTest, TheParamCallRefusesNulls) {
  add("BRDFTarnMtl", "/Brdf", "brdf");
  ASSERT_TRUE(TarnCef::sceneSetRenderPlugin(scene_.get(), renderer_.get(), "/Brdf"));
  RenderPlugin brdf(renderer_.get(),
                    TarnSdkApi.Tarn_TarnRenderer_getPluginID(renderer_->handle(), "/Brdf"));
  EXPECT_TRUE(TarnCef::sceneSetRenderParam(scene_.get(), renderer_.get(), &brdf, "brdf_type", "1"));
  EXPECT_EQ(rendered("/Brdf", "brdf_type"), "1");
  EXPECT_FALSE(TarnCef::sceneSetRenderParam(nullptr, renderer_.get(), &brdf, "brdf_type", "1"));
  EXPECT_FALSE(TarnCef::sceneSetRenderParam(scene_.get(), nullptr, &brdf, "brdf_type", "1"));
  EXPECT_FALSE(TarnCef::sceneSetRenderParam(scene_.get(), renderer_.get(), nullptr, "a", "1"));
  EXPECT_FALSE(TarnCef::sceneSetRenderParam(scene_.get(), renderer_.get(), &brdf, nullptr, "1"));
  EXPECT_FALSE(TarnCef::sceneSetRenderParam(scene_.get(), renderer_.get(), &brdf, "a", nullptr));
}

TEST_F(BridgeWholeSceneTest, ARefusedRenderElementTypeStopsTheTransferAndLeavesTheLock) {
  buildScene();
  rendersdk_testing::standIn().TarnSdkTest_refuseRenderElementType(117);
  EXPECT_THROW(TarnCef::setupRendererFromScene(scene_.get(), renderer_.get()),
               Tarn::InvalidRenderElementErr);
  rendersdk_testing::standIn().TarnSdkTest_refuseRenderElementType(0);
  // The scene's lock was left: another thread may take it.
  std::thread other([&] { EXPECT_TRUE(scene_->setParam("/Mtl/Brdf", "brdf_type", "1")); });
  other.join();
  TarnCef::setupRendererFromScene(scene_.get(), renderer_.get());
  EXPECT_EQ(rendered("/Mtl/Brdf", "brdf_type"), "1");
}

TEST_F(BridgeWholeSceneTest, DistributedRenderingHostsReplaceTheRenderersHosts) {
  // The cache's path is set once for the process and the manager reads its state once, which an
  // earlier transfer of this process may have done: the cache's folder lives as long as the
  // process, and the hosts are set through the manager, after those it holds are removed.
  static const plat::testing::ScopedTempFolder cache("transfer-cache");
  ASSERT_TRUE(TarnCef::uiCache().setPath(cache.file("kesto-cache.json")));
  TarnCef::DRManager& manager = TarnCef::drManager();
  std::string held;
  ASSERT_TRUE(manager.getHostsJson(held));
  picojson::value heldHosts;
  ASSERT_EQ(picojson::parse(heldHosts, held), "");
  for (const auto& host : heldHosts.get<picojson::object>()) {
    ASSERT_TRUE(manager.removeHost(host.first));
  }
  std::string id;
  ASSERT_TRUE(manager.addHost("a", "10.0.0.5", true, id));
  ASSERT_TRUE(manager.addHost("b", "10.0.0.6", false, id));
  ASSERT_TRUE(manager.addHost("c", "10.0.0.7", true, id));
  ASSERT_TRUE(manager.setMode(1));
  add("MtlSingleBRDF", "/Mtl", "material");
  ASSERT_EQ(TarnSdkApi.Tarn_TarnRenderer_clientAddHosts(renderer_->handle(), "old1;10.0.0.7"), 0);

  TarnCef::setupRendererFromScene(scene_.get(), renderer_.get());
  EXPECT_EQ(renderer_->getAllHosts(), "10.0.0.5;10.0.0.7");

  // With distributed rendering off the renderer keeps no host.
  ASSERT_TRUE(manager.setMode(0));
  TarnCef::setupRendererFromScene(scene_.get(), renderer_.get());
  EXPECT_EQ(renderer_->getAllHosts(), "");
}

}  // namespace
}  // namespace transfer_testing
