// Moving a parameter into the user data (plainly or inverted) and removing a key from both maps.
#include "SceneTestHelpers.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

namespace TarnCef {
namespace {

using testing::paramsOf;
using testing::replaceMaps;
using testing::userDataOf;

// Both maps are given in full before and after the call, so a change to an unrelated entry fails
// the case too.
struct MoveCase {
  const char* name;
  TextMap params;
  TextMap userData;
  const char* oldKey;
  const char* newKey;
  bool invert;
  bool result;
  TextMap paramsAfter;
  TextMap userDataAfter;
};

TEST(ScenePluginMoveParam, MovesTheTextOrItsInversion) {
  // Inversion reads the text as an integer: 0 gives "1" and anything else gives "0", so "-3"
  // becomes "0". The result tells whether the old key was among the parameters, not whether
  // something was written: "yes" can't be inverted, yet the key is erased, the old "off" entry
  // stays and the call returns true.
  const MoveCase cases[] = {
      {"plain move inserts the entry",
       {{"a", "Color(1, 0, 0)"}, {"b", "2"}},
       {},
       "a",
       "a_color",
       false,
       true,
       {{"b", "2"}},
       {{"a_color", "Color(1, 0, 0)"}}},
      {"plain move overwrites the entry",
       {{"a", "7"}},
       {{"a_new", "1"}, {"x", "y"}},
       "a",
       "a_new",
       false,
       true,
       {},
       {{"a_new", "7"}, {"x", "y"}}},
      {"an empty text moves too", {{"a", ""}}, {}, "a", "u", false, true, {}, {{"u", ""}}},
      {"inverted 0 gives 1", {{"on", "0"}}, {}, "on", "off", true, true, {}, {{"off", "1"}}},
      {"inverted 1 gives 0",
       {{"on", "1"}},
       {{"off", "1"}},
       "on",
       "off",
       true,
       true,
       {},
       {{"off", "0"}}},
      {"inverted other integers give 0",
       {{"on", "-3"}},
       {},
       "on",
       "off",
       true,
       true,
       {},
       {{"off", "0"}}},
      {"inverted non-number writes nothing but still erases",
       {{"on", "yes"}},
       {{"off", "1"}},
       "on",
       "off",
       true,
       true,
       {},
       {{"off", "1"}}},
      {"missing key changes nothing",
       {{"a", "1"}},
       {{"a", "u"}},
       "b",
       "a",
       false,
       false,
       {{"a", "1"}},
       {{"a", "u"}}},
      {"a user-data entry of the old key is no parameter",
       {},
       {{"a", "1"}},
       "a",
       "b",
       false,
       false,
       {},
       {{"a", "1"}}},
  };
  for (const auto& c : cases) {
    // Every case runs on a plugin that belongs to a scene and on one built with a null scene, as
    // the move must work the same way without an owner.
    for (const bool owned : {true, false}) {
      // A new scene for each run keeps the name "/f" free.
      SceneRef scene(new Scene("move"));
      Plugin* inScene = owned ? scene->newPlugin("TexFresnel", "/f", "texture", false) : nullptr;
      PluginRef loose(owned ? nullptr : new Plugin("TexFresnel", "/f", "texture", false, nullptr));
      // Just one of the two pointers is set, and the same flag picks the one to dereference.
      Plugin& plugin = owned ? *inScene : *loose;
      replaceMaps(plugin, c.params, c.userData);
      EXPECT_EQ(plugin.moveParamToUserData(c.oldKey, c.newKey, c.invert), c.result) << c.name;
      EXPECT_EQ(paramsOf(plugin), c.paramsAfter) << c.name;
      EXPECT_EQ(userDataOf(plugin), c.userDataAfter) << c.name;
    }
  }
}

TEST(ScenePluginMoveParam, RemoveParamErasesTheKeyFromBothMaps) {
  SceneRef scene(new Scene("remove"));
  Plugin* plugin = scene->newPlugin("TexFresnel", "/f", "texture", false);
  ASSERT_NE(plugin, nullptr);
  // "k" is in both maps with different values, so a removal that stopped after the first map would
  // leave an entry behind.
  replaceMaps(*plugin, {{"k", "1"}, {"p", "2"}}, {{"k", "3"}, {"u", "4"}});
  plugin->removeParam("k");
  // The extra parentheses keep the preprocessor from splitting the braced list at its comma into
  // further macro arguments.
  EXPECT_EQ(paramsOf(*plugin), (TextMap{{"p", "2"}}));
  EXPECT_EQ(userDataOf(*plugin), (TextMap{{"u", "4"}}));
  // "u" is only in the user data and "missing" is in neither map. Both calls must go through
  // without touching the remaining parameter "p".
  plugin->removeParam("u");
  plugin->removeParam("missing");
  EXPECT_EQ(paramsOf(*plugin), (TextMap{{"p", "2"}}));
  EXPECT_TRUE(userDataOf(*plugin).empty());
}

}  // namespace
}  // namespace TarnCef
