// The plugin factory: free names by the counter rule, metadata defaults, the standard children of
// the material classes, the random material id colour, and class prototypes.
#include "scene/PluginFactory.h"
#include "scene/PluginMeta.h"
#include "scene/Scene.h"
#include "scene/ValueText.h"

#include "DebugOutputCapture.h"
#include "RecordingHostEvents.h"

#include "plat/CrtRand.h"

#include <gtest/gtest.h>

#include "SceneTestHelpers.h"

namespace TarnCef {
namespace {

using testing::paramsOf;
using testing::RecordedEvent;
using testing::ScopedRecordingHostEvents;
using testing::userDataOf;

// The fixture gives each test an empty scene and a recorder of host events, so names and counters
// start afresh in every test.
class ScenePluginFactoryTest : public ::testing::Test {
 protected:
  std::vector<std::string> names() { return testing::pluginNames(*scene); }

  std::string param(const std::string& plugin, const std::string& key) {
    return testing::paramOf(*scene, plugin, key);
  }

  // Declared before the scene so that the recorder is in place when the scene is made and is
  // destroyed after the fixture lets go of the scene. Swapping the two members would change that
  // order.
  ScopedRecordingHostEvents events;
  SceneRef scene{new Scene("factory")};
};

// The second plugin finds /Mat taken and becomes /Mat1, and its children are built below the new
// name, so its brdf points to /Mat1/TarnBRDF and not to the first material's child. Each creation
// makes three plugins but reports one event, which names the parent alone.
TEST_F(ScenePluginFactoryTest, CounterNamesAndTheStandardChild) {
  std::string name;
  ASSERT_TRUE(scene->createPlugin("MtlSingleBRDF", "/Mat", name, false, true, false));
  EXPECT_EQ(name, "/Mat");
  ASSERT_TRUE(scene->createPlugin("MtlSingleBRDF", "/Mat", name, false, true, false));
  EXPECT_EQ(name, "/Mat1");
  EXPECT_EQ(names(),
            (std::vector<std::string>{"/Mat", "/Mat/TarnBRDF", "/Mat/TarnBRDF/diffuse", "/Mat1",
                                      "/Mat1/TarnBRDF", "/Mat1/TarnBRDF/diffuse"}));
  EXPECT_EQ(param("/Mat1", "brdf"), "/Mat1/TarnBRDF");
  EXPECT_EQ(scene->getPlugin("/Mat1/TarnBRDF")->className(), "BRDFTarnMtl");
  EXPECT_EQ(events.sink.events(),
            (std::vector<RecordedEvent>{{"pluginUpdated", {"/Mat"}, false},
                                        {"pluginUpdated", {"/Mat1"}, false}}));
}

// The rows share one scene and depend on their order, since each takes a name that a later row
// meets. An empty name falls back to the class name, a missing slash is added, and a colon becomes
// an underscore before the search for a free name: /my:tex takes /my_tex, so the next wish for
// /my_tex gets /my_tex1.
TEST_F(ScenePluginFactoryTest, WantedNames) {
  const struct {
    std::string className;
    std::string wanted;
    std::string made;
  } cases[] = {
      {"TexBitmap", "", "/TexBitmap"},      {"TexBitmap", "", "/TexBitmap1"},
      {"TexBitmap", "", "/TexBitmap2"},     {"TexBitmap", "tex", "/tex"},
      {"TexBitmap", "/tex", "/tex1"},       {"TexBitmap", "/my:tex", "/my_tex"},
      {"TexBitmap", "/my_tex", "/my_tex1"},
  };
  for (const auto& c : cases) {
    std::string name;
    EXPECT_TRUE(scene->createPlugin(c.className, c.wanted, name, false, false, false)) << c.wanted;
    EXPECT_EQ(name, c.made) << c.wanted;
    EXPECT_TRUE(scene->hasPlugin(c.made));
  }
}

// Covers what a creation fills in from the metadata: type, parameters, user data and the standard
// child, with the no-export flag passed on to the child.
TEST_F(ScenePluginFactoryTest, DefaultsTypeAndNoExport) {
  testing::DebugOutputCapture output;
  std::string name;
  ASSERT_TRUE(scene->createPlugin("BRDFReflection", "/r", name, true, false, false));
  const Plugin* plugin = scene->getPlugin("/r");
  EXPECT_EQ(plugin->type(), "brdf");
  EXPECT_TRUE(plugin->noExport());
  // The whole map is compared, so a missing entry counts too. reflect_depth has the number 5 as
  // its default, as the prototype test below shows, and is absent here because its default was
  // refused; glossiness has the text "1" and is set.
  EXPECT_EQ(paramsOf(*plugin), (TextMap{{"color", "Color(1, 1, 1)"},
                                        {"glossiness", "1"},
                                        {"transparency_tex", "/r/TexFresnel"}}))
      << "a numeric default reads as the empty text, which an integer refuses";
  EXPECT_EQ(output.count("invalid param info in json \"legacy_note\"\r\n"), 1u);
  std::string again;
  // The last argument suppresses the automatic children. The name /r is taken by now, so the
  // plugin becomes /r1.
  ASSERT_TRUE(scene->createPlugin("BRDFReflection", "/r", again, false, false, true));
  EXPECT_EQ(again, "/r1");
  EXPECT_EQ(paramsOf(*scene->getPlugin(again)).at("glossiness"), "1");
  EXPECT_EQ(output.count("invalid param info in json \"legacy_note\"\r\n"), 2u)
      << "every creation reports the description again";

  const Plugin* child = scene->getPlugin("/r/TexFresnel");
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->className(), "TexFresnel");
  EXPECT_TRUE(child->noExport()) << "children share the parent's flag";

  ASSERT_TRUE(scene->createPlugin("MtlSingleBRDF", "/s", name, false, false, false));
  // A default may belong to the user data instead of the parameters: thumbnail is present there
  // with an empty text.
  EXPECT_EQ(userDataOf(*scene->getPlugin("/s")), (TextMap{{"thumbnail", ""}}));
}

// A parameter with a frame handler does not keep its default colour as its value. The colour goes
// to the user data as diffuse_color, and the parameter holds the path of the TexCombineColor
// plugin built for it.
TEST_F(ScenePluginFactoryTest, FramesAreBuiltOnCreation) {
  std::string name;
  ASSERT_TRUE(scene->createPlugin("BRDFTarnMtl", "/b", name, false, false, false));
  EXPECT_EQ(param("/b", "diffuse"), "/b/diffuse");
  std::string color;
  ASSERT_TRUE(scene->getUserData("/b", "diffuse_color", color));
  EXPECT_EQ(color, "AColor(0.5, 0.5, 0.5, 1)") << "the default colour was captured";
  EXPECT_EQ(scene->getPlugin("/b/diffuse")->className(), "TexCombineColor");
}

TEST_F(ScenePluginFactoryTest, ZemkorGetsARandomIdColourWithOrWithoutChildren) {
  plat::crtSrand(1);  // the runtime's sequence: 41, 18467, 6334 (blue, green, red)
  std::string name;
  ASSERT_TRUE(scene->createPlugin("MtlZEMKOR", "/z", name, false, false, true));
  EXPECT_EQ(names(), (std::vector<std::string>{"/z"})) << "no child when suppressed";
  // Each component is a draw divided by 32767, and red is drawn last: 6334 / 32767 = 0.193304,
  // 18467 / 32767 = 0.563585 and 41 / 32767 = 0.00125126. A change in the order of the draws, or
  // an extra draw before them, changes this text.
  EXPECT_EQ(param("/z", "material_id_color"), "Color(0.193304, 0.563585, 0.00125126)");
  EXPECT_EQ(param("/z", "brdfs"), "List()");

  ASSERT_TRUE(scene->createPlugin("MtlZEMKOR", "/z", name, false, false, false));
  EXPECT_EQ(name, "/z1");
  EXPECT_EQ(param("/z1", "brdfs"), "List(/z1/TarnBRDF)");
  // The generator is not seeded again between the two creations, so the second colour comes from
  // the next draws of the sequence.
  EXPECT_NE(param("/z1", "material_id_color"), param("/z", "material_id_color"));
}

// The fixed seed makes a failure repeatable. The upper limit is inclusive because a draw of 32767
// divided by 32767 gives exactly 1.
TEST_F(ScenePluginFactoryTest, RandomColourComponentsStayWithinOne) {
  plat::crtSrand(12345);
  for (int i = 0; i < 2000; ++i) {
    AColor color{};
    ASSERT_TRUE(textToAColor(randomMaterialIdColor(), color));
    for (float component : {color.r, color.g, color.b}) {
      EXPECT_GE(component, 0.0f);
      EXPECT_LE(component, 1.0f);
    }
  }
}

// Each of the three ways to create a plugin has to refuse the class before it touches the scene,
// so neither a plugin nor an event is left behind.
TEST_F(ScenePluginFactoryTest, UnknownClassesCreateNothing) {
  std::string name = "untouched";
  EXPECT_FALSE(createPluginOfClass("NoSuchClass", "/x", false, *scene, name, false));
  EXPECT_FALSE(createPluginWithDefaults("NotAClass", "/x", false, *scene, name))
      << "a class that is no object";
  EXPECT_FALSE(newPluginFromMeta("NoSuchClass", "/x", false, *scene, name));
  EXPECT_TRUE(names().empty());
  EXPECT_TRUE(events.sink.events().empty());
}

// This way takes the type from the metadata but sets no default parameters, unlike
// createPluginWithDefaults.
TEST_F(ScenePluginFactoryTest, BarePluginsFromTheMetadata) {
  std::string name;
  ASSERT_TRUE(newPluginFromMeta("TexBitmap", "/t", false, *scene, name));
  EXPECT_EQ(name, "/t");
  EXPECT_EQ(scene->getPlugin("/t")->type(), "texture");
  EXPECT_TRUE(paramsOf(*scene->getPlugin("/t")).empty());
}

// createNamedPluginWithDefaults returns the new record, or null for one of two reasons told apart
// by taken: true means the name is in use, false means the case is left to
// createPluginWithDefaults. Where it does make a plugin, the result and the debugger output must
// equal those of the general way.
TEST_F(ScenePluginFactoryTest, ANamedCreationMakesWhatTheGeneralWayMakes) {
  // Every class of the metadata, made under one plain name both ways in scenes of their own.
  size_t madeByName = 0, leftToTheGeneralWay = 0;
  for (const auto& className : loadedPluginMeta().classNames()) {
    // With one shared scene the second creation would find /P in use, and the two results could
    // not be compared.
    SceneRef general(new Scene("general"));
    SceneRef named(new Scene("named"));
    std::string generalName;
    std::string generalOutput, namedOutput;
    {
      // The capture lives only in this block, so the text is copied out before it ends and the
      // output of the two ways stays apart.
      testing::DebugOutputCapture output;
      createPluginWithDefaults(className, "/P", false, *general, generalName);
      generalOutput = output.text();
    }
    // Starts as true so that the check for false below shows that the call sets it itself.
    bool taken = true;
    Plugin* record = nullptr;
    {
      testing::DebugOutputCapture output;
      record = createNamedPluginWithDefaults(className, "/P", *named, taken);
      namedOutput = output.text();
    }
    EXPECT_FALSE(taken) << className;
    if (!record) {
      ++leftToTheGeneralWay;
      // Leaving a class to the general way must happen before anything is added, or the caller's
      // second attempt would meet a half-made plugin.
      EXPECT_TRUE(testing::pluginNames(*named).empty()) << className;
      continue;
    }
    ++madeByName;
    ASSERT_EQ(generalName, "/P") << className;
    const Plugin* made = general->getPlugin("/P");
    ASSERT_NE(made, nullptr) << className;
    EXPECT_EQ(record, named->getPlugin("/P")) << className;
    EXPECT_EQ(record->owner(), named.get()) << className;
    EXPECT_EQ(record->className(), made->className());
    EXPECT_EQ(record->type(), made->type()) << className;
    EXPECT_EQ(record->noExport(), made->noExport()) << className;
    EXPECT_EQ(paramsOf(*record), paramsOf(*made)) << className;
    EXPECT_EQ(userDataOf(*record), userDataOf(*made)) << className;
    EXPECT_EQ(testing::pluginNames(*named), testing::pluginNames(*general)) << className;
    EXPECT_EQ(namedOutput, generalOutput) << className;

    // A second plugin of the name is refused and said to be taken; the first stays as it was.
    EXPECT_EQ(createNamedPluginWithDefaults(className, "/P", *named, taken), nullptr);
    EXPECT_TRUE(taken) << className;
    EXPECT_EQ(named->getPlugin("/P"), record);
  }
  // These lower limits keep the loop from passing without having tested both outcomes, for example
  // if the metadata listed hardly any classes.
  EXPECT_GT(madeByName, 10u);
  EXPECT_GT(leftToTheGeneralWay, 3u) << "the material classes and those with frames";

  // Names the general way would change, and the classes with children or frames, are left to it.
  const struct {
    const char* className;
    const char* name;
  } left[] = {{"TexBitmap", "/my:tex"}, {"TexBitmap", "tex"},    {"TexBitmap", "/"},
              {"TexBitmap", ""},        {"MtlSingleBRDF", "/m"}, {"MtlZEMKOR", "/z"},
              {"BRDFReflection", "/r"}, {"BRDFTarnMtl", "/b"},   {"NoSuchClass", "/x"}};
  // Here taken must be false even though the result is null, which tells the caller to go on with
  // the general way. The names are those that would need cleaning, a leading slash or a fallback.
  for (const auto& c : left) {
    bool taken = true;
    EXPECT_EQ(createNamedPluginWithDefaults(c.className, c.name, *scene, taken), nullptr)
        << c.className << " " << c.name;
    EXPECT_FALSE(taken) << c.className << " " << c.name;
  }
  EXPECT_TRUE(names().empty());
  EXPECT_TRUE(events.sink.events().empty());
}

// A prototype is built from the metadata as JSON without a scene, so a numeric default keeps its
// type (reflect_depth is 5, not "5") and references to standard children stay empty.
TEST(ScenePluginPrototype, DefaultsKeepTheirJsonTypes) {
  testing::DebugOutputCapture output;
  std::string json;
  ASSERT_TRUE(PluginContainer::getPluginPrototype("BRDFReflection", json));
  EXPECT_EQ(
      json,
      "{\"class\":\"BRDFReflection\",\"params\":{\"color\":\"Color(1, 1, 1)\",\"glossiness\":\"1\","
      "\"reflect_depth\":5,\"transparency_tex\":\"\"},\"type\":\"brdf\",\"userData\":{}}");
  EXPECT_EQ(output.count("invalid param info in json \"legacy_note\""), 1u);

  ASSERT_TRUE(buildPluginPrototype("MtlSingleBRDF", json));
  EXPECT_EQ(
      json,
      "{\"class\":\"MtlSingleBRDF\",\"params\":{\"allow_negative_colors\":\"0\",\"brdf\":\"\","
      "\"double_sided\":\"1\"},\"type\":\"material\",\"userData\":{\"thumbnail\":\"\"}}");

  json = "untouched";
  // On failure the output text keeps what the caller had in it.
  EXPECT_FALSE(buildPluginPrototype("NoSuchClass", json));
  EXPECT_EQ(json, "untouched");
}

}  // namespace
}  // namespace TarnCef
