// Binding tarncefapi by name, and the handle helpers on the bound functions (against the stand-in
// of the exports, see standin/README.md).
#include "pim/TarnCefApi.h"
#include "pim/TarnCefHandles.h"

#include "plat/testing/ScopedMachineRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace {

// Fixture for tests that fill the process-wide TarnCefApi table. The table outlives a single test,
// so each test binds for itself before it looks at the entries.
class PimBindingTest : public ::testing::Test {
 protected:
  plat::testing::ScopedMachineRoot root;

  static size_t boundCount() {
    size_t bound = 0;
// Expands to one statement per table entry. The comparison yields 0 or 1, so the sum is the number
// of entries that are not null.
#define PIM_COUNT_BOUND(name) bound += TarnCefApi.name != nullptr;
    PIM_TARNCEF_ENTRIES(PIM_COUNT_BOUND)
#undef PIM_COUNT_BOUND
    return bound;
  }
};

// The ".dll" name of a library file, as start-up passes it.
std::string dllName(const std::string& soPath) {
  // Cuts off the last three characters, so the path has to end in ".so": "libx.so" becomes
  // "libx.dll".
  return soPath.substr(0, soPath.size() - 3) + ".dll";
}

TEST_F(PimBindingTest, CompleteLibraryBindsEveryEntry) {
  ASSERT_TRUE(pim::bindTarnCefApi(dllName(PIM_STANDIN_COMPLETE)));
  EXPECT_EQ(boundCount(), kTarnCefEntryCount);
}

TEST_F(PimBindingTest, BindingOrderIsTableOrderWithTheDocumentedMoves) {
  std::vector<std::string> order;
  for (size_t i = 0; i < pim::tarnCefBindingOrderSize(); ++i) {
    order.push_back(pim::tarnCefBindingOrderName(i));
  }
  // One more than the table has entries, because one name is looked up twice. The set further down
  // removes that repeat and must come out at exactly the entry count.
  ASSERT_EQ(order.size(), kTarnCefEntryCount + 1);
  EXPECT_EQ(order.front(), "TarnCef_init");
  EXPECT_EQ(order.back(), "TarnCef_handlerCall3");
  EXPECT_EQ(std::set<std::string>(order.begin(), order.end()).size(), kTarnCefEntryCount);
  // Gives the first position of a name. For an unknown name it gives order.size(), which must not
  // be used as an index.
  auto at = [&](const std::string& name) {
    return size_t(std::find(order.begin(), order.end(), name) - order.begin());
  };
  const size_t transform = at("TarnCef_pluginSetTypedValueTransform");
  EXPECT_EQ(order[transform + 1], "TarnCef_pluginBeginParams");
  EXPECT_EQ(order[transform + 2], "TarnCef_pluginEndParams");
  EXPECT_EQ(order[transform + 3], "TarnCef_pluginBeginUserData");
  EXPECT_EQ(order[transform + 4], "TarnCef_pluginEndUserData");
  EXPECT_EQ(order[transform + 5], "TarnCef_paramIteratorDelete");
  const size_t deref = at("TarnCef_sceneIteratorDeref");
  // The copy function stands on both sides of the dereference; this is the name that occurs twice.
  EXPECT_EQ(order[deref - 1], "TarnCef_sceneIteratorCopy");
  EXPECT_EQ(order[deref + 1], "TarnCef_sceneIteratorCopy");
  EXPECT_EQ(order[at("TarnCef_pluginSetNoExport") + 1], "TarnCef_pluginGetJSON");
  EXPECT_EQ(order[at("TarnCef_pluginGetJSON") + 1], "TarnCef_pluginGetParam");
}

// The last name missing fails although every name before it was found.
TEST_F(PimBindingTest, MissingLastNameFailsTheBinding) {
  EXPECT_FALSE(pim::bindTarnCefApi(dllName(PIM_STANDIN_WITHOUT_LAST)));
  EXPECT_EQ(TarnCefApi.TarnCef_handlerCall3, nullptr);
  EXPECT_NE(TarnCefApi.TarnCef_handlerCall2, nullptr);
  // Exactly one entry is null, so a failed binding keeps the pointers it had already found.
  EXPECT_EQ(boundCount(), kTarnCefEntryCount - 1);
}

// A name missing in the middle leaves the entries after it in binding order null: the parameter
// iterator constructors, listed earlier in the table, are looked up after the missing setter.
TEST_F(PimBindingTest, MissingNameLeavesLaterLookupsNull) {
  EXPECT_FALSE(pim::bindTarnCefApi(dllName(PIM_STANDIN_WITHOUT_TRANSFORM)));
  EXPECT_NE(TarnCefApi.TarnCef_pluginSetTypedValueMatrix, nullptr);
  EXPECT_EQ(TarnCefApi.TarnCef_pluginSetTypedValueTransform, nullptr);
  EXPECT_EQ(TarnCefApi.TarnCef_pluginBeginParams, nullptr);
  EXPECT_EQ(TarnCefApi.TarnCef_pluginEndUserData, nullptr);
  // Found although the binding failed, which shows that these two are looked up before the missing
  // setter.
  EXPECT_NE(TarnCefApi.TarnCef_pluginGetJSON, nullptr);
  EXPECT_NE(TarnCefApi.TarnCef_pluginGetParam, nullptr);
  EXPECT_EQ(TarnCefApi.TarnCef_handlerCall1, nullptr);
}

TEST_F(PimBindingTest, MissingLibraryFails) {
  EXPECT_FALSE(pim::bindTarnCefApi(root.path() + "/nowhere/tarncefapi.dll"));
  // Tests in the same process may have filled the table before, so zero also means that a failed
  // load leaves no old pointers behind.
  EXPECT_EQ(boundCount(), 0u);
}

// Starts each test with a fully bound table. A fatal failure in SetUp makes the test framework
// skip the body, so the helpers are not run on null entries.
class PimHandleHelpersTest : public PimBindingTest {
 protected:
  void SetUp() override { ASSERT_TRUE(pim::bindTarnCefApi(dllName(PIM_STANDIN_COMPLETE))); }
};

TEST_F(PimHandleHelpersTest, StringsAndPluginNames) {
  // The two escaped bytes are one UTF-8 character; they must pass through unchanged.
  pim::ScopedString text("h\xc3\xa4llo");
  EXPECT_EQ(pim::stringText(text.get()), "h\xc3\xa4llo");
  EXPECT_EQ(pim::stringText(nullptr), "");

  pim::StringHolder holder{TarnCefApi.TarnCef_stringNew("x")};
  pim::releaseString(holder);
  EXPECT_EQ(holder.handle, nullptr);
  pim::releaseString(holder);  // nothing to free twice

  pim::StringListHolder list{TarnCefApi.TarnCef_stringListNew()};
  // clearHolder only forgets the handle and doesn't free the list. The handle is kept here so that
  // the list can be deleted afterwards.
  TarnCefStringList kept = list.handle;
  pim::clearHolder(list);
  EXPECT_EQ(list.handle, nullptr);
  TarnCefApi.TarnCef_stringListDelete(kept);

  TarnCefScene* scene = pim::sceneByName("scene-a");
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(pim::sceneByName("no such scene"), nullptr);
  EXPECT_EQ(pim::pluginName(TarnCefApi.TarnCef_sceneGetPlugin(scene, "/Glass")), "/Glass");
}

TEST_F(PimHandleHelpersTest, EnabledHostsTrueEvenWhenEmptyFalseLeavesTextAlone) {
  // A marker text: it shows whether a call wrote to the string or left it alone.
  std::string hosts = "untouched";
  ::unsetenv("PIM_STANDIN_DR_HOSTS");
  EXPECT_TRUE(pim::enabledDrHosts(hosts));
  // With the variable unset the call succeeds and overwrites the marker with an empty text.
  EXPECT_EQ(hosts, "");
  ::setenv("PIM_STANDIN_DR_HOSTS", "10.0.0.1:20207;10.0.0.2:20207", 1);
  EXPECT_TRUE(pim::enabledDrHosts(hosts));
  EXPECT_EQ(hosts, "10.0.0.1:20207;10.0.0.2:20207");
  ::setenv("PIM_STANDIN_DR_HOSTS", "!fail", 1);
  hosts = "untouched";
  // For "!fail" the getter returns 0 before it writes anything, so the marker must survive.
  EXPECT_FALSE(pim::enabledDrHosts(hosts));
  EXPECT_EQ(hosts, "untouched");
  ::unsetenv("PIM_STANDIN_DR_HOSTS");
}

TEST_F(PimHandleHelpersTest, PluginsOfATypeAppendInListOrder) {
  pim::SceneHolder scene{pim::sceneByName("scene-a")};
  // Starts with a dummy pair. The two materials are appended behind it, which makes three and puts
  // the real results at 1 and 2.
  std::vector<pim::PluginInScene> found{{nullptr, nullptr}};
  ASSERT_TRUE(pim::findPluginsOfType(scene, "material", found));
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(pim::pluginName(found[1].first), "/Brick");
  EXPECT_EQ(pim::pluginName(found[2].first), "/Glass");
  EXPECT_EQ(found[1].second, scene.handle);

  // The scene has no plugin of this type: the result is false and the vector keeps its three
  // pairs.
  EXPECT_FALSE(pim::findPluginsOfType(scene, "texture", found));
  EXPECT_EQ(found.size(), 3u);

  pim::SceneHolder active;
  pim::activeSceneHolder(active);
  // Holds only as long as nothing earlier in this process has made a scene active.
  EXPECT_EQ(active.handle, nullptr);
  TarnCefApi.TarnCef_sceneSetActive(scene.handle);
  // The same holder is filled a second time and must take the new handle.
  pim::activeSceneHolder(active);
  EXPECT_EQ(active.handle, scene.handle);
}

}  // namespace
