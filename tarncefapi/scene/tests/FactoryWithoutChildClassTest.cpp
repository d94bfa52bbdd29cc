// The factory beside a metadata file that lacks the child classes of the material classes: a
// material whose standard child cannot be made is not left behind half made.
#include "scene/Scene.h"

#include "SceneTestHelpers.h"

#include "RecordingHostEvents.h"

#include <gtest/gtest.h>

namespace TarnCef {
namespace {

using testing::pluginNames;

TEST(SceneFactoryWithoutChildClass, TheParentIsRemovedAgain) {
  testing::ScopedRecordingHostEvents events;
  SceneRef scene{new Scene("nochild")};
  for (const char* className : {"MtlSingleBRDF", "MtlZEMKOR", "BRDFReflection"}) {
    std::string name;
    EXPECT_FALSE(scene->createPlugin(className, "/m", name, false, true, false)) << className;
    EXPECT_TRUE(pluginNames(*scene).empty()) << className;
  }
  EXPECT_TRUE(events.sink.events().empty());

  std::string name;
  EXPECT_TRUE(scene->createPlugin("MtlSingleBRDF", "/m", name, false, false, true))
      << "no child asked for";
  EXPECT_EQ(name, "/m");
  EXPECT_EQ(pluginNames(*scene).size(), 1u);
}

TEST(SceneFactoryWithoutChildClass, TheParentsFramesGoWithItButNothingElse) {
  SceneRef scene{new Scene("nochild-frames")};
  std::string name;
  ASSERT_TRUE(scene->createPlugin("BRDFReflection", "/r", name, false, false, true));
  EXPECT_NE(scene->getPlugin("/r/color"), nullptr)
      << "the parent's own creation makes its colour frame";
  scene->clear();

  // A plugin already below the name the parent gets is not the failed creation's to remove.
  ASSERT_NE(scene->newPlugin("TexBitmap", "/r/older", "texture", false), nullptr);
  EXPECT_FALSE(scene->createPlugin("BRDFReflection", "/r", name, false, false, false));
  EXPECT_EQ(pluginNames(*scene), (std::vector<std::string>{"/r/older"}));
}

}  // namespace
}  // namespace TarnCef
