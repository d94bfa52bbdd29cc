// A host that breaks the rules of the C interface: pointers to deleted scenes or plugins or to
// none at all, handles deleted twice or used after their deletion. Each call gives its failure
// value, as for null, and never touches freed memory. (Its threads: HostileThreadsConcurrencyTest.)
#include "ExportTestHelpers.h"

#include <array>
#include <cstring>
#include <functional>

namespace TarnCef::testing {
namespace {

using HostileCalls = SceneExportSceneTest;

// Every export that takes a scene, called with the pointer: true when it gave its failure value
// (null, false, its out string unchanged, nothing done).
struct SceneCall {
  const char* name;
  // Receives only pointers that the library must refuse. For exports without a result it returns
  // true as soon as the call comes back, so there the check is that the call neither crashes nor
  // hangs.
  std::function<bool(TarnCefScene*)> failed;
};

// Holds one entry for each export or closely paired exports. An export missing from the table is
// not covered by the test below, so a new one that takes a scene needs its entry here.
std::vector<SceneCall> everySceneCall() {
  // The entries that use this helper capture it by value, since they are called after this
  // function has returned and a reference to the local would dangle.
  auto text = [](TarnCefString s) { return std::string(TarnCef_stringCStr(s)); };
  return {
      {"sceneBegin",
       [](TarnCefScene* s) {
         // The owner deletes an iterator that a call returned against the rule, so a failed check
         // doesn't also leak it.
         OwnedSceneIterator it(TarnCef_sceneBegin(s));
         return it == nullptr;
       }},
      {"sceneEnd",
       [](TarnCefScene* s) {
         OwnedSceneIterator it(TarnCef_sceneEnd(s));
         return it == nullptr;
       }},
      {"sceneLock and sceneUnlock",
       [](TarnCefScene* s) {
         // Neither call returns anything, so reaching the next line is the whole check.
         TarnCef_sceneLock(s);
         TarnCef_sceneUnlock(s);
         return true;
       }},
      {"sceneClear",
       [](TarnCefScene* s) {
         TarnCef_sceneClear(s);
         return true;
       }},
      {"sceneSetActive", [](TarnCefScene* s) { return TarnCef_sceneSetActive(s) == 0; }},
      {"sceneNewPlugin",
       [](TarnCefScene* s) { return !TarnCef_sceneNewPlugin(s, "/m", "BRDFDiffuse", 0); }},
      {"sceneGetPlugin", [](TarnCefScene* s) { return !TarnCef_sceneGetPlugin(s, "/m"); }},
      {"sceneDeletePlugin", [](TarnCefScene* s) { return !TarnCef_sceneDeletePlugin(s, "/m"); }},
      {"sceneRenamePlugin",
       [](TarnCefScene* s) { return !TarnCef_sceneRenamePlugin(s, "/m", "/n"); }},
      {"sceneGetUniqueName",
       [=](TarnCefScene* s) {
         // The preset text tells an untouched string from one that was cleared: an empty result
         // would look the same as a string that began empty.
         auto out = newString("kept");
         return !TarnCef_sceneGetUniqueName(s, "/m", out.get()) && text(out.get()) == "kept";
       }},
      {"sceneDuplicatePlugin",
       [](TarnCefScene* s) {
         auto out = newString();
         return !TarnCef_sceneDuplicatePlugin(s, "/m", "/n", out.get());
       }},
      {"sceneFindPluginsByType",
       [](TarnCefScene* s) {
         auto out = newList();
         return !TarnCef_sceneFindPluginsByType(s, "BRDF", out.get());
       }},
      {"getPluginChildrenUrls",
       [](TarnCefScene* s) {
         auto out = newList();
         return !TarnCef_getPluginChildrenUrls(s, "/m", out.get()) && itemsOf(out).empty();
       }},
      {"sceneLoadXml", [](TarnCefScene* s) { return !TarnCef_sceneLoadXml(s, "<x/>", 0); }},
      {"sceneLoadXmlFromFile",
       [](TarnCefScene* s) { return !TarnCef_sceneLoadXmlFromFile(s, "/nonexistent.tnmat"); }},
      {"sceneUpdateXml", [](TarnCefScene* s) { return !TarnCef_sceneUpdateXml(s, "<x/>"); }},
      {"sceneUpdateXmlFromFile",
       [](TarnCefScene* s) { return !TarnCef_sceneUpdateXmlFromFile(s, "/nonexistent.tnmat"); }},
      {"sceneLoadJSON",
       [](TarnCefScene* s) {
         // Passed so that the export has somewhere to write its message; only the result is
         // judged, not this text.
         auto error = newString();
         return !TarnCef_sceneLoadJSON(s, "[]", 0, error.get());
       }},
      {"sceneUpdateJSON",
       [](TarnCefScene* s) {
         auto error = newString();
         return !TarnCef_sceneUpdateJSON(s, "[]", 1, 0, error.get());
       }},
      {"sceneSetPath",
       [](TarnCefScene* s) {
         TarnCef_sceneSetPath(s, "/tmp/x.tnscene");
         return true;
       }},
      {"sceneAddSearchPath",
       [](TarnCefScene* s) {
         TarnCef_sceneAddSearchPath(s, "/tmp");
         return true;
       }},
      {"sceneClearSearchPaths",
       [](TarnCefScene* s) {
         TarnCef_sceneClearSearchPaths(s);
         return true;
       }},
      {"sceneFindFile",
       [=](TarnCefScene* s) {
         auto out = newString("kept");
         // The return value is ignored, and the unchanged string is the sign of refusal.
         TarnCef_sceneFindFile(s, "x.png", out.get());
         return text(out.get()) == "kept";
       }},
      {"sceneFindFiles",
       [](TarnCefScene* s) {
         auto out = newList({"kept"});
         TarnCef_sceneFindFiles(s, out.get());
         // Comparing the whole list catches both a call that cleared it and one that appended to
         // it.
         return itemsOf(out) == std::vector<std::string>{"kept"};
       }},
      {"sceneSearchForFiles",
       [](TarnCefScene* s) {
         TarnCef_sceneSearchForFiles(s, 1);
         return true;
       }},
      {"sceneSaveTNmat",
       [](TarnCefScene* s) { return !TarnCef_sceneSaveTNmat(s, "/m", "/nonexistent/x.tnmat"); }},
      {"sceneSaveTNopt",
       [](TarnCefScene* s) { return !TarnCef_sceneSaveTNopt(s, "/nonexistent/x.tnopt"); }},
      {"sceneLoadTNopt",
       [](TarnCefScene* s) { return !TarnCef_sceneLoadTNopt(s, "/nonexistent/x.tnopt"); }},
      {"sceneGetPluginJSON",
       [](TarnCefScene* s) {
         auto out = newString();
         return !TarnCef_sceneGetPluginJSON(s, "/m", out.get());
       }},
      {"sceneGetPluginFullJSON",
       [](TarnCefScene* s) {
         OwnedMap out(TarnCef_stringMapNew());
         return !TarnCef_sceneGetPluginFullJSON(s, "/m", out.get());
       }},
      {"sceneGetPluginFullJSONString",
       [](TarnCefScene* s) {
         auto out = newString();
         return !TarnCef_sceneGetPluginFullJSONString(s, "/m", out.get());
       }},
      {"sceneDelete", [](TarnCefScene* s) { return !TarnCef_sceneDelete(s); }},
  };
}

// A scene deleted by the host, and a pointer that never was a scene (bytes of the host's own that
// look like nothing the library made): every scene export refuses both, as it refuses null.
TEST_F(HostileCalls, EverySceneExportRefusesADeletedOrForeignScene) {
  // The name is built from the fixture's scene name but differs from it, so deleting this scene
  // leaves the fixture's alone.
  TarnCefScene* deleted = TarnCef_sceneNew((sceneName + ".deleted").c_str(), 0);
  ASSERT_NE(deleted, nullptr);
  // Gives the scene a "/m", the plugin that many entries of the table name, so that a call which
  // still took the scene for live would have something to act on.
  ASSERT_NE(TarnCef_sceneNewPlugin(deleted, "/m", "BRDFDiffuse", 0), nullptr);
  // The pointer stays in the variable on purpose. From here on it may only be handed to the
  // exports, never dereferenced by the test.
  ASSERT_TRUE(TarnCef_sceneDelete(deleted));
  alignas(64) std::array<unsigned char, 4096> foreign;
  // Every byte is non-zero, so a pointer read out of this block would not be null and a null check
  // on it would not hide the access.
  std::memset(foreign.data(), 0x5a, foreign.size());
  const std::pair<const char*, TarnCefScene*> pointers[] = {
      {"deleted", deleted},
      {"foreign", reinterpret_cast<TarnCefScene*>(foreign.data())},
      {"null", nullptr},
  };
  // Each pointer goes through the whole table, and EXPECT lets the rest run after a failure. The
  // message names both, as in "sceneClear with a foreign scene".
  for (const auto& [kind, pointer] : pointers) {
    for (const SceneCall& call : everySceneCall()) {
      EXPECT_TRUE(call.failed(pointer)) << call.name << " with a " << kind << " scene";
    }
  }
  // The live scene of the fixture is untouched by all of it.
  EXPECT_EQ(TarnCef_sceneGet(sceneName.c_str()), scene);
  // The table asks for a new "/m" through each bad pointer, so finding one here would mean that a
  // refused call had reached the live scene.
  EXPECT_EQ(TarnCef_sceneGetPlugin(scene, "/m"), nullptr);
}

// Every export that takes a plugin, called with the pointer: true when it gave its failure value.
struct PluginCall {
  const char* name;
  // The scene argument is the live one of the fixture, so that in exports which take both, a
  // refusal can only come from the plugin.
  std::function<bool(TarnCefScene*, TarnCefPlugin*)> failed;
};

std::vector<PluginCall> everyPluginCall() {
  // Captured by value in the entries for the same reason as the helper of the scene table: they
  // outlive this function.
  auto kept = [](TarnCefString s) { return std::string(TarnCef_stringCStr(s)) == "kept"; };
  return {
      {"pluginGetName",
       [=](TarnCefScene*, TarnCefPlugin* p) {
         auto out = newString("kept");
         TarnCef_pluginGetName(p, out.get());
         // The getter's own result is not looked at; a string that still reads "kept" is what
         // shows the refusal.
         return kept(out.get());
       }},
      {"pluginGetClass",
       [=](TarnCefScene*, TarnCefPlugin* p) {
         auto out = newString("kept");
         TarnCef_pluginGetClass(p, out.get());
         return kept(out.get());
       }},
      {"pluginGetType",
       [=](TarnCefScene*, TarnCefPlugin* p) {
         auto out = newString("kept");
         TarnCef_pluginGetType(p, out.get());
         return kept(out.get());
       }},
      {"pluginGetNoExport",
       [](TarnCefScene*, TarnCefPlugin* p) { return !TarnCef_pluginGetNoExport(p); }},
      {"pluginSetNoExport",
       [](TarnCefScene*, TarnCefPlugin* p) { return !TarnCef_pluginSetNoExport(p, 1); }},
      {"pluginGetParam",
       [=](TarnCefScene*, TarnCefPlugin* p) {
         auto out = newString("kept");
         // Both halves are needed: an export could report failure and still have overwritten the
         // caller's string.
         return !TarnCef_pluginGetParam(p, "diffuse", out.get()) && kept(out.get());
       }},
      {"pluginGetUserData",
       [=](TarnCefScene*, TarnCefPlugin* p) {
         auto out = newString("kept");
         return !TarnCef_pluginGetUserData(p, "note", out.get()) && kept(out.get());
       }},
      {"pluginSetParam",
       [](TarnCefScene* s, TarnCefPlugin* p) {
         return !TarnCef_pluginSetParam(s, p, "diffuse", "Color(1, 0, 0, 1)");
       }},
      {"pluginSetUserData",
       [](TarnCefScene* s, TarnCefPlugin* p) {
         return !TarnCef_pluginSetUserData(s, p, "note", "x");
       }},
      {"pluginGetJSON",
       [=](TarnCefScene*, TarnCefPlugin* p) {
         auto out = newString("kept");
         return !TarnCef_pluginGetJSON(p, out.get()) && kept(out.get());
       }},
      {"pluginBeginParams and pluginEndUserData",
       [](TarnCefScene* s, TarnCefPlugin* p) {
         // One begin and one end, taken from the parameter and the user-data iterators, so both
         // ways of making a parameter iterator meet the bad plugin.
         OwnedParamIterator begin(TarnCef_pluginBeginParams(s, p));
         OwnedParamIterator end(TarnCef_pluginEndUserData(s, p));
         return !begin && !end;
       }},
      {"typed values",
       [](TarnCefScene*, TarnCefPlugin* p) {
         TarnCefBool flag = 0;
         // Given to the integer setter as its input and compared with 7 at the end, so a setter
         // that wrote back into the caller's variable would be noticed.
         int32_t number = 7;
         float real = 0.5f;
         TarnCefColor color{};
         auto list = newList();
         // The chain stops at the first call that wrongly succeeds. A failure of this entry
         // therefore doesn't say which typed value was at fault, and the later ones were not
         // tried.
         return !TarnCef_pluginGetTypedValueBool(p, "opacity", &flag, 0) &&
                !TarnCef_pluginSetTypedValueInteger(p, "opacity", &number, 0) &&
                !TarnCef_pluginGetTypedValueFloat(p, "opacity", &real, 0) &&
                !TarnCef_pluginGetTypedValueColor(p, "diffuse", &color, 0) &&
                !TarnCef_pluginGetTypedValueListString(p, "list", list.get(), 0) &&
                !TarnCef_pluginSetTypedValueListPlugin(p, "list", list.get(), 0) && number == 7;
       }},
  };
}

// A plugin deleted from its scene, one of a deleted scene, and a pointer that never was a plugin:
// every export that takes a plugin refuses them, as it refuses null.
TEST_F(HostileCalls, EveryPluginExportRefusesADestroyedOrForeignPlugin) {
  // Stays in the scene throughout and is looked up at the end, to show that the refused calls did
  // no harm to a live neighbour.
  newPlugin("/kept", "BRDFDiffuse");
  TarnCefPlugin* deleted = newPlugin("/gone", "BRDFDiffuse");
  // The plugin is deleted by name, while the pointer from newPlugin is kept as the stale one to
  // test.
  ASSERT_TRUE(TarnCef_sceneDeletePlugin(scene, "/gone"));
  TarnCefScene* other = TarnCef_sceneNew((sceneName + ".other").c_str(), 0);
  ASSERT_NE(other, nullptr);
  TarnCefPlugin* ofDeletedScene = TarnCef_sceneNewPlugin(other, "/m", "BRDFDiffuse", 0);
  ASSERT_NE(ofDeletedScene, nullptr);
  // This plugin is never deleted itself but goes with its scene. It checks that deleting a scene
  // also ends the validity of pointers to its plugins.
  ASSERT_TRUE(TarnCef_sceneDelete(other));
  alignas(64) std::array<unsigned char, 4096> foreign;
  std::memset(foreign.data(), 0x5a, foreign.size());
  const std::pair<const char*, TarnCefPlugin*> pointers[] = {
      {"deleted", deleted},
      {"of a deleted scene", ofDeletedScene},
      {"foreign", reinterpret_cast<TarnCefPlugin*>(foreign.data())},
      {"null", nullptr},
  };
  for (const auto& [kind, pointer] : pointers) {
    for (const PluginCall& call : everyPluginCall()) {
      // Only the plugin varies here; a null plugin goes through the same entries, so the stale and
      // foreign ones are held to the same results.
      EXPECT_TRUE(call.failed(scene, pointer)) << call.name << " with a " << kind << " plugin";
    }
  }
  EXPECT_NE(TarnCef_sceneGetPlugin(scene, "/kept"), nullptr);
}

// Each family's handle deleted, then used and deleted again: the uses give the failure values of
// a null handle and the second deletion does nothing. A handle of one family is no handle of
// another.
TEST_F(HostileCalls, DeletedHandlesAreRefusedAndASecondDeleteDoesNothing) {
  // Plugin and scene stay live for the whole test, so the refusals below are down to the handles.
  TarnCefPlugin* plugin = newPlugin("/m", "BRDFDiffuse");
  // Serves as the out string for reads through deleted map and parameter iterator handles; the
  // check near the end shows that none of them wrote to it.
  auto out = newString("kept");

  // Raw handles are used instead of the owners because the test itself deletes each one twice, and
  // an owner would add another deletion at the end of the scope.
  TarnCefString string = TarnCef_stringNew("x");
  TarnCef_stringDelete(string);
  EXPECT_EQ(TarnCef_stringCStr(string), nullptr);
  // A deleted out string makes the export report failure although the plugin is live.
  EXPECT_FALSE(TarnCef_pluginGetParam(plugin, "diffuse", string));
  TarnCef_stringDelete(string);

  TarnCefStringList list = TarnCef_stringListNew();
  // The list has an item before it is deleted, so a size of 0 afterwards comes from the refusal
  // and not from a list that was empty anyway. The "y" added later must not count either.
  TarnCef_stringListAddItem(list, "x");
  TarnCef_stringListDelete(list);
  TarnCef_stringListAddItem(list, "y");
  EXPECT_EQ(TarnCef_stringListSize(list), 0u);
  EXPECT_EQ(TarnCef_stringListGetItem(list, 0), nullptr);
  EXPECT_EQ(TarnCef_stringListCopy(list), nullptr);
  EXPECT_FALSE(TarnCef_sceneFindPluginsByType(scene, "BRDF", list));
  TarnCef_stringListClear(list);
  TarnCef_stringListDelete(list);

  TarnCefStringMap map = TarnCef_stringMapNew();
  TarnCef_stringMapDelete(map);
  TarnCef_stringMapStart(map);
  // Being done at once, even after a Start, is what ends a reading loop over a deleted map.
  EXPECT_TRUE(TarnCef_stringMapIsDone(map));
  EXPECT_EQ(TarnCef_stringMapGetKey(map, out.get()), out.get());
  EXPECT_FALSE(TarnCef_sceneGetPluginFullJSON(scene, "/m", map));
  TarnCef_stringMapDelete(map);

  // The scene holds "/m", so a live iterator from the beginning would give a plugin; the null
  // below is therefore the effect of the deletion.
  TarnCefSceneIterator it = TarnCef_sceneBegin(scene);
  TarnCefSceneIterator end = TarnCef_sceneEnd(scene);
  TarnCef_sceneIteratorDelete(it);
  TarnCef_sceneIteratorNext(it);
  EXPECT_EQ(TarnCef_sceneIteratorDeref(it), nullptr);
  EXPECT_EQ(TarnCef_sceneIteratorCopy(it), nullptr);
  // A deleted iterator compares equal to the end, so a loop that runs until the two are equal
  // stops instead of going on for ever.
  EXPECT_TRUE(TarnCef_sceneIteratorIsEqual(it, end));
  TarnCef_sceneIteratorDelete(it);
  // This one was live until now and is deleted only once.
  TarnCef_sceneIteratorDelete(end);

  TarnCefParamIterator params = TarnCef_pluginBeginParams(scene, plugin);
  TarnCef_paramIteratorDelete(params);
  TarnCef_paramIteratorNext(params);
  TarnCef_paramIteratorSetValue(params, "1");
  // As with the map, the out string itself is returned, so only its text, checked below, shows
  // that nothing was written.
  EXPECT_EQ(TarnCef_paramIteratorGetName(params, out.get()), out.get());
  EXPECT_EQ(TarnCef_paramIteratorCopy(params), nullptr);
  TarnCef_paramIteratorDelete(params);
  EXPECT_EQ(textOf(out), "kept");

  // A live handle of one family given where another is wanted.
  auto live = newString("x");
  // A delete that took effect here would destroy the string while its owner still holds it. The
  // text read afterwards shows that the string survived, and the owner deletes it once at the end
  // of the test.
  TarnCef_stringListDelete(reinterpret_cast<TarnCefStringList>(live.get()));
  TarnCef_sceneIteratorDelete(reinterpret_cast<TarnCefSceneIterator>(live.get()));
  EXPECT_EQ(textOf(live), "x");
}

}  // namespace
}  // namespace TarnCef::testing
