// The texture-frame link of a material: a BRDF's frame parameter ("diffuse") names the frame plugin
// below it ("/Mat/TarnBRDF/diffuse"). Every road that renames, deletes, copies or reads plugins
// leaves that link naming a plugin of the scene (or empty, until the next refresh makes the frame
// again), and no later write turns a link to a missing name into the material's texture.
#include "scene/Scene.h"

#include "DebugOutputCapture.h"
#include "SceneTestHelpers.h"
#include "scene/AssetXmlReader.h"
#include "scene/TexFrames.h"

#include "plat/testing/ScopedTempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace TarnCef {
namespace {

using testing::paramOf;
using testing::paramsOf;
using testing::putParam;
using testing::putUserData;
using testing::userDataOf;

// The frame parameters with their pieces in the tests' metadata, and the texture keys beside them.
const char* const kFrameParams[] = {"diffuse", "opacity"};

// Every frame link and frame texture of the scene that names no plugin of it, as
// "<plugin>::<key>=<value>".
std::vector<std::string> danglingLinks(Scene& scene) {
  std::vector<std::string> dangling;
  std::set<std::string> names;
  for (const auto& name : testing::pluginNames(scene)) names.insert(name);
  for (const auto& name : names) {
    const Plugin* plugin = scene.getPlugin(name);
    if (plugin->className() != "BRDFTarnMtl") continue;
    const TextMap params = paramsOf(*plugin);
    const TextMap userData = userDataOf(*plugin);
    for (const char* param : kFrameParams) {
      const auto link = params.find(param);
      if (link != params.end() && link->second.find('/') != std::string::npos &&
          names.count(link->second) == 0)
        dangling.push_back(name + "::" + param + "=" + link->second);
      const auto texture = userData.find(std::string(param) + "_tex");
      if (texture != userData.end() && !texture->second.empty() &&
          names.count(texture->second) == 0)
        dangling.push_back(name + "::" + texture->first + "=" + texture->second);
    }
  }
  return dangling;
}

// A write on the BRDF as the C interface and the UI make it: a checked value, then the refresh.
void writeOn(Scene& scene, const std::string& brdf) {
  ASSERT_TRUE(scene.setParam(brdf, "refract_ior", "1.5")) << brdf;
  refreshTexFrames(scene, brdf);
}

struct Road {
  const char* title;
  std::function<void(Scene&)> edit;
  // The BRDF that the material's link ends at afterwards, its "diffuse" right after the edit, and
  // its "diffuse" and "diffuse_tex" after a write on it.
  std::string brdf;
  std::string linkAfterEdit;
  std::string linkAfterWrite;
  std::string textureAfterWrite;
};

void PrintTo(const Road& road, std::ostream* os) { *os << road.title; }

class FrameLinks : public ::testing::TestWithParam<Road> {
 protected:
  void SetUp() override {
    std::string made;
    ASSERT_TRUE(scene->createPlugin("MtlSingleBRDF", "/Mat", made, false, false, false));
    ASSERT_EQ(paramOf(*scene, "/Mat/TarnBRDF", "diffuse"), "/Mat/TarnBRDF/diffuse");
    ASSERT_TRUE(scene->hasPlugin("/Mat/TarnBRDF/diffuse"));
    scene->newPlugin("TexBitmap", "/Bitmap", "texture", false);
  }

  SceneRef scene{new Scene("frame-links")};
};

TEST_P(FrameLinks, TheLinkNamesAPluginAfterTheEditAndAfterAWrite) {
  const Road& road = GetParam();
  road.edit(*scene);
  EXPECT_EQ(paramOf(*scene, road.brdf, "diffuse"), road.linkAfterEdit);
  EXPECT_EQ(danglingLinks(*scene), std::vector<std::string>{}) << "right after the edit";

  writeOn(*scene, road.brdf);
  EXPECT_EQ(paramOf(*scene, road.brdf, "diffuse"), road.linkAfterWrite);
  EXPECT_EQ(userDataOf(*scene->getPlugin(road.brdf)).at("diffuse_tex"), road.textureAfterWrite);
  EXPECT_TRUE(scene->hasPlugin(road.linkAfterWrite)) << "the frame is there";
  EXPECT_EQ(danglingLinks(*scene), std::vector<std::string>{}) << "after a write";
}

INSTANTIATE_TEST_SUITE_P(
    EveryRoad, FrameLinks,
    ::testing::Values(
        Road{"the material renamed: its BRDF and frames move with it",
             [](Scene& s) { ASSERT_TRUE(s.renamePlugin("/Mat", "/Wall", true)); }, "/Wall/TarnBRDF",
             "/Wall/TarnBRDF/diffuse", "/Wall/TarnBRDF/diffuse", ""},
        Road{"the BRDF renamed out from under its material",
             [](Scene& s) { ASSERT_TRUE(s.renamePlugin("/Mat/TarnBRDF", "/Brdf", true)); }, "/Brdf",
             "/Brdf/diffuse", "/Brdf/diffuse", ""},
        Road{"the frame renamed: the link follows it, and the write takes it in as the texture",
             [](Scene& s) { ASSERT_TRUE(s.renamePlugin("/Mat/TarnBRDF/diffuse", "/Tex", true)); },
             "/Mat/TarnBRDF", "/Tex", "/Mat/TarnBRDF/diffuse", "/Tex"},
        Road{"the rename undone: renamed and renamed back",
             [](Scene& s) {
               ASSERT_TRUE(s.renamePlugin("/Mat", "/Wall", true));
               ASSERT_TRUE(s.renamePlugin("/Wall", "/Mat", true));
             },
             "/Mat/TarnBRDF", "/Mat/TarnBRDF/diffuse", "/Mat/TarnBRDF/diffuse", ""},
        Road{"the frame renamed and renamed back",
             [](Scene& s) {
               ASSERT_TRUE(s.renamePlugin("/Mat/TarnBRDF/diffuse", "/Tex", true));
               ASSERT_TRUE(s.renamePlugin("/Tex", "/Mat/TarnBRDF/diffuse", true));
             },
             "/Mat/TarnBRDF", "/Mat/TarnBRDF/diffuse", "/Mat/TarnBRDF/diffuse", ""},
        Road{"the frame deleted: the link is cleared and the write makes the frame again",
             [](Scene& s) {
               ASSERT_TRUE(s.deletePlugin("/Mat/TarnBRDF/diffuse", true, true, true));
             },
             "/Mat/TarnBRDF", "", "/Mat/TarnBRDF/diffuse", ""},
        Road{"every texture deleted by type, the frames among them",
             [](Scene& s) { s.deleteByType("texture", true); }, "/Mat/TarnBRDF", "",
             "/Mat/TarnBRDF/diffuse", ""},
        Road{"the frame purged: the link keeps it",
             [](Scene& s) {
               s.purgeByNames({"/Mat/TarnBRDF/diffuse", "/Bitmap"}, true);
               EXPECT_FALSE(s.hasPlugin("/Bitmap"));
             },
             "/Mat/TarnBRDF", "/Mat/TarnBRDF/diffuse", "/Mat/TarnBRDF/diffuse", ""},
        Road{"the material, its BRDF and frame purged while another material uses it: all kept",
             [](Scene& s) {
               ASSERT_NE(s.newPlugin("MtlZEMKOR", "/Blend", "material", false), nullptr);
               ASSERT_TRUE(s.setParam("/Blend", "base_mtl", "/Mat"));
               s.purgeByNames({"/Mat", "/Mat/TarnBRDF", "/Mat/TarnBRDF/diffuse"}, true);
               EXPECT_TRUE(s.hasPlugin("/Mat/TarnBRDF/diffuse"));
             },
             "/Mat/TarnBRDF", "/Mat/TarnBRDF/diffuse", "/Mat/TarnBRDF/diffuse", ""},
        Road{"the frame's texture deleted",
             [](Scene& s) {
               ASSERT_TRUE(s.setUserData("/Mat/TarnBRDF", "diffuse_tex", "/Bitmap"));
               refreshTexFrames(s, "/Mat/TarnBRDF");
               ASSERT_TRUE(s.deletePlugin("/Bitmap", true, true, true));
             },
             "/Mat/TarnBRDF", "/Mat/TarnBRDF/diffuse", "/Mat/TarnBRDF/diffuse", ""},
        Road{"the material duplicated: the copy links to frames of its own",
             [](Scene& s) {
               std::string copy;
               ASSERT_TRUE(s.duplicatePlugin("/Mat", "", copy, true));
               ASSERT_EQ(copy, "/Mat#1");
               EXPECT_EQ(paramOf(s, "/Mat/TarnBRDF", "diffuse"), "/Mat/TarnBRDF/diffuse");
             },
             "/Mat#1/TarnBRDF", "/Mat#1/TarnBRDF/diffuse", "/Mat#1/TarnBRDF/diffuse", ""},
        Road{"the material deleted with its BRDF and frames, beside a copy of it",
             [](Scene& s) {
               std::string copy;
               ASSERT_TRUE(s.duplicatePlugin("/Mat", "/Copy", copy, true));
               ASSERT_TRUE(s.deletePlugin("/Mat", true, true, true));
               EXPECT_FALSE(s.hasPlugin("/Mat/TarnBRDF/diffuse"));
             },
             "/Copy/TarnBRDF", "/Copy/TarnBRDF/diffuse", "/Copy/TarnBRDF/diffuse", ""},
        Road{"the BRDF duplicated",
             [](Scene& s) {
               std::string copy;
               ASSERT_TRUE(s.duplicatePlugin("/Mat/TarnBRDF", "/Other", copy, true));
             },
             "/Other", "/Other/diffuse", "/Other/diffuse", ""}));

// The gamma stage of the linear workflow: the frame's operation follows a rename of the material
// with the frame.
TEST(FrameLinksGamma, TheChainOfTheLinearWorkflowFollowsARename) {
  SceneRef scene(new Scene("frame-gamma"));
  std::string made;
  ASSERT_TRUE(scene->createPlugin("MtlSingleBRDF", "/Mat", made, false, false, false));
  ASSERT_TRUE(scene->setUserData("/Mat/TarnBRDF", "linear_workflow", "1"));
  refreshTexFrames(*scene, "/Mat/TarnBRDF");
  ASSERT_EQ(paramOf(*scene, "/Mat/TarnBRDF/diffuse", "color_a"), "/Mat/TarnBRDF/diffuse_tex_op");

  ASSERT_TRUE(scene->renamePlugin("/Mat", "/Wall", true));
  writeOn(*scene, "/Wall/TarnBRDF");
  EXPECT_EQ(paramOf(*scene, "/Wall/TarnBRDF", "diffuse"), "/Wall/TarnBRDF/diffuse");
  EXPECT_EQ(paramOf(*scene, "/Wall/TarnBRDF/diffuse", "color_a"), "/Wall/TarnBRDF/diffuse_tex_op");
  EXPECT_EQ(paramOf(*scene, "/Wall/TarnBRDF/diffuse_tex_op", "texture"), "");
  EXPECT_EQ(danglingLinks(*scene), std::vector<std::string>{});
}

// A file saved while a link dangled (a rename in an older version of the library, then a write
// that took the missing frame in as the texture) is repaired as it is read: the missing texture is
// dropped, with a line on the debugger output, and the frame is made again. (A name in the frame
// parameter itself does not read back from a file as a colour: the frame is made again there
// anyway.) A texture of another name that the file lacks stays the user's choice.
TEST(FrameLinksRepair, AFileWithADanglingLinkIsRepairedAsItIsRead) {
  plat::testing::ScopedTempFolder folder{"frame-links"};
  SceneRef saved(new Scene("frame-saved"));
  std::string made;
  ASSERT_TRUE(saved->createPlugin("MtlSingleBRDF", "/Wall", made, false, false, false));
  putParam(*saved->getPlugin("/Wall/TarnBRDF"), "diffuse", "/Mat/TarnBRDF/diffuse");
  putUserData(*saved->getPlugin("/Wall/TarnBRDF"), "diffuse_tex", "/Mat/TarnBRDF/diffuse");
  putUserData(*saved->getPlugin("/Wall/TarnBRDF"), "opacity_tex", "/Elsewhere");
  const std::string wall = folder.file("wall.tnmat");
  ASSERT_TRUE(saved->saveTNmat("/Wall", wall, std::nullopt, std::nullopt));

  for (const bool update : {false, true}) {
    SCOPED_TRACE(update ? "update mode" : "create mode");
    SceneRef scene(new Scene("frame-read"));
    testing::DebugOutputCapture output;
    std::string main;
    ASSERT_TRUE(loadAssetFile(wall, *scene, main, false, update));
    EXPECT_EQ(paramOf(*scene, "/Wall/TarnBRDF", "diffuse"), "/Wall/TarnBRDF/diffuse");
    EXPECT_EQ(paramOf(*scene, "/Wall/TarnBRDF/diffuse", "texture"), "");
    EXPECT_EQ(userDataOf(*scene->getPlugin("/Wall/TarnBRDF")).at("diffuse_tex"), "");
    EXPECT_EQ(userDataOf(*scene->getPlugin("/Wall/TarnBRDF")).at("opacity_tex"), "/Elsewhere");
    EXPECT_EQ(output.count("Dropped the texture link /Mat/TarnBRDF/diffuse of /Wall/TarnBRDF::"
                           "diffuse: no plugin has that name"),
              1u)
        << output.text();
  }
}

// The same repair for plugin JSON, which the UI and hosts read into scenes: there the frame
// parameter keeps its name as it was written.
TEST(FrameLinksRepair, PluginJsonWithADanglingLinkIsRepairedAsItIsRead) {
  SceneRef saved(new Scene("frame-json-saved"));
  std::string made;
  ASSERT_TRUE(saved->createPlugin("MtlSingleBRDF", "/Wall", made, false, false, false));
  putParam(*saved->getPlugin("/Wall/TarnBRDF"), "diffuse", "/Mat/TarnBRDF/diffuse");
  std::string json;
  ASSERT_TRUE(saved->getPluginJson("/Wall/TarnBRDF", json));

  SceneRef scene(new Scene("frame-json-read"));
  testing::DebugOutputCapture output;
  std::string main;
  ASSERT_TRUE(scene->loadJson(json, main, false, false)) << main;
  EXPECT_EQ(paramOf(*scene, "/Wall/TarnBRDF", "diffuse"), "/Wall/TarnBRDF/diffuse");
  EXPECT_EQ(userDataOf(*scene->getPlugin("/Wall/TarnBRDF")).at("diffuse_tex"), "");
  EXPECT_EQ(danglingLinks(*scene), std::vector<std::string>{});
  EXPECT_EQ(output.count("Dropped the texture link /Mat/TarnBRDF/diffuse of /Wall/TarnBRDF::"
                         "diffuse: no plugin has that name"),
            1u)
      << output.text();
}

// A name set on the frame parameter that has no frame's form stays the user's texture, whether or
// not a plugin has it yet; one of a frame's form is taken in when a plugin has it.
TEST(FrameLinksRepair, ANameOfTheUsersIsTakenInAsBefore) {
  SceneRef scene(new Scene("frame-users"));
  std::string made;
  ASSERT_TRUE(scene->createPlugin("MtlSingleBRDF", "/Mat", made, false, false, false));
  ASSERT_TRUE(scene->createPlugin("MtlSingleBRDF", "/Other", made, false, false, false));
  for (const char* texture : {"/NotYetMade", "/Other/TarnBRDF/diffuse"}) {
    ASSERT_TRUE(scene->setParam("/Mat/TarnBRDF", "diffuse", texture));
    refreshTexFrames(*scene, "/Mat/TarnBRDF");
    EXPECT_EQ(userDataOf(*scene->getPlugin("/Mat/TarnBRDF")).at("diffuse_tex"), texture);
    EXPECT_EQ(paramOf(*scene, "/Mat/TarnBRDF", "diffuse"), "/Mat/TarnBRDF/diffuse");
  }
}

}  // namespace
}  // namespace TarnCef
