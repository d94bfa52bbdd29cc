// Plugin handles, property reads and writes, renderer queries and render elements against the
// stand-in SDK.
#include "rendersdk/testing/StandInSdk.h"

#include "rendersdk/RenderElement.h"
#include "rendersdk/RenderPlugin.h"
#include "rendersdk/RendererQueries.h"
#include "rendersdk/TarnException.h"
#include "rendersdk/TarnSdkApi.h"
#include "rendersdk/Value.h"

#include <gtest/gtest.h>

namespace {

using rendersdk_testing::RendererHolder;
using rendersdk_testing::standIn;
using Tarn::RenderPlugin;
using Tarn::Value;
namespace Code = Tarn::ValueCode;

class RenderSdkRenderPluginTest : public ::testing::Test {
 protected:
  // Taken with the renderer already made by its member initializer and compared after its release,
  // so a block that a test fails to give back shows up as a difference.
  void SetUp() override { allocationsBefore_ = standIn().TarnSdkTest_liveAllocations(); }
  void TearDown() override {
    renderer_.reset();
    EXPECT_EQ(standIn().TarnSdkTest_liveAllocations(), allocationsBefore_);
  }

  // Creation follows the renderer's current auto-commit setting. If it fails, the id stays -1 and
  // the returned handle names no plugin.
  RenderPlugin make(const char* name, const char* cls) {
    int64_t id = -1;
    EXPECT_EQ(TarnSdkApi.Tarn_TarnRenderer_newPlugin(r()->handle(), name, cls,
                                                     r()->autoCommitFlag(), &id),
              0);
    return RenderPlugin::fromId(r(), id);
  }
  Tarn::TarnRenderer* r() { return renderer_->get(); }

  std::unique_ptr<RendererHolder> renderer_ = std::make_unique<RendererHolder>();
  long allocationsBefore_ = 0;
};

TEST_F(RenderSdkRenderPluginTest, PropertyInfoTextAndValues) {
  RenderPlugin mtl = make("/Mtl", "BRDFTarnMtl");
  ASSERT_TRUE(mtl.namesPlugin());
  EXPECT_EQ(mtl.getPluginClass(), "BRDFTarnMtl");
  EXPECT_EQ(mtl.getPluginName(), "/Mtl");

  // An unknown property still gets its name echoed, but has type and element count -1 and no
  // definition.
  const struct {
    const char* property;
    int type;
    int elements;
  } infos[] = {{"diffuse", 11, -1}, {"opacity", 13, -1}, {"channels", 10, 0}, {"none", -1, -1}};
  for (const auto& i : infos) {
    Tarn::PropertyInfo info = mtl.getPropertyInfo(i.property);
    EXPECT_EQ(info.name, i.property);
    EXPECT_EQ(info.typeCode, i.type) << i.property;
    EXPECT_EQ(info.elementCount, i.elements) << i.property;
    EXPECT_EQ(info.definition == nullptr, i.type == -1) << i.property;
  }

  EXPECT_TRUE(mtl.setPropertyText("opacity", "0.5"));
  bool found = false;
  EXPECT_EQ(mtl.getPropertyText("opacity", &found), "0.5");
  EXPECT_TRUE(found);
  Value opacity = mtl.readPropertyValue("opacity", &found);
  EXPECT_TRUE(found);
  EXPECT_EQ(opacity.code(), Code::Real);
  EXPECT_EQ(opacity.asReal(), 0.5f);

  // The same value has two readings: as a color whose second component is 0.5, and as the text
  // "Color(1, 0.5, 0)".
  EXPECT_TRUE(mtl.setPropertyValue("diffuse", Value::color(1, 0.5f, 0)));
  Value diffuse = mtl.readPropertyValue("diffuse");
  ASSERT_EQ(diffuse.code(), Code::Color);
  EXPECT_EQ(diffuse.floats()[1], 0.5f);
  EXPECT_EQ(mtl.getPropertyText("diffuse"), "Color(1, 0.5, 0)");

  // References read back with the reading renderer.
  RenderPlugin brdfHolder = make("/Single", "MtlSingleBRDF");
  // A reference is written as a plugin value. Read as a value it carries the id and the renderer
  // that did the reading; read as text it is the plugin's name.
  EXPECT_TRUE(brdfHolder.setPropertyValue("brdf", Value::plugin(mtl)));
  Value brdf = brdfHolder.readPropertyValue("brdf");
  ASSERT_EQ(brdf.code(), Code::Plugin);
  EXPECT_EQ(brdf.asPlugin().id, mtl.id);
  EXPECT_EQ(brdf.asPlugin().renderer, r());
  EXPECT_EQ(brdfHolder.getPropertyText("brdf"), "/Mtl");

  // Refusals: a value the property does not take, an unknown property, an unset property.
  EXPECT_FALSE(mtl.setPropertyValue("brdf_type", Value::text("x")));
  EXPECT_FALSE(mtl.setPropertyText("none", "1"));
  // The flag is still true from the successful read above, so false here shows that the failed
  // read wrote it.
  EXPECT_EQ(mtl.getPropertyText("reflect", &found), "");
  EXPECT_FALSE(found);
  Value unset = mtl.readPropertyValue("reflect", &found);
  EXPECT_FALSE(found);
  EXPECT_TRUE(unset.isEmpty());
}

TEST_F(RenderSdkRenderPluginTest, AValueThatCannotBeEncodedIsNotSent) {
  RenderPlugin multi = make("/Multi", "MtlMulti");
  // A valid list goes in first, so the end of the test can tell an untouched property from a
  // cleared one.
  ASSERT_TRUE(multi.setPropertyValue("ids_list", Value::list({Value::integer(4)})));
  // Counted after the valid write; an unchanged count proves that the bad list is refused before
  // any SDK call. One element that cannot be encoded is enough to refuse the whole list.
  const uint64_t calls = standIn().TarnSdkTest_callCount();
  EXPECT_FALSE(
      multi.setPropertyValue("ids_list", Value::list({Value::integer(1), Value::ofCode(2)})));
  // Checked before the text is read back, since that read calls the SDK itself.
  EXPECT_EQ(standIn().TarnSdkTest_callCount(), calls);
  EXPECT_EQ(multi.getPropertyText("ids_list"), "List(4)");
}

TEST_F(RenderSdkRenderPluginTest, HandlesOnlyForPluginsThatExist) {
  RenderPlugin node = make("/Node", "Node");
  EXPECT_TRUE(RenderPlugin::fromId(r(), node.id).namesPlugin());
  // A refused id is not kept: the handle comes back with a null renderer and id -1, whatever was
  // asked for, and writes through it return false.
  for (int64_t id : {int64_t(0), int64_t(-1), node.id + 100}) {
    RenderPlugin p = RenderPlugin::fromId(r(), id);
    EXPECT_FALSE(p.namesPlugin()) << id;
    EXPECT_EQ(p.renderer, nullptr);
    EXPECT_EQ(p.id, -1);
    EXPECT_FALSE(p.setPropertyText("visible", "1"));
  }
  // A handle built directly needs both parts: an id without a renderer names nothing, nor does a
  // renderer with id 0.
  EXPECT_FALSE(RenderPlugin(nullptr, 5).namesPlugin());
  EXPECT_FALSE(RenderPlugin(r(), 0).namesPlugin());
}

TEST_F(RenderSdkRenderPluginTest, PluginListsAndClassPropertyNames) {
  RenderPlugin a = make("/A", "Node");
  RenderPlugin b = make("/B", "SettingsJPEG");
  RenderPlugin c = make("/C", "Node");
  // Ids come in the order of creation. A null class name lists the plugins of every class, and a
  // class without plugins gives an empty list.
  EXPECT_EQ(Tarn::listPluginIds(r(), "Node"), (std::vector<int64_t>{a.id, c.id}));
  EXPECT_EQ(Tarn::listPluginIds(r(), nullptr), (std::vector<int64_t>{a.id, b.id, c.id}));
  EXPECT_TRUE(Tarn::listPluginIds(r(), "GeomStaticMesh").empty());
  EXPECT_EQ(Tarn::getClassPropertyNames(r(), "Node"),
            (std::vector<std::string>{"material", "geometry", "transform", "visible"}));
  EXPECT_TRUE(Tarn::getClassPropertyNames(r(), "NoSuchClass").empty());
}

TEST_F(RenderSdkRenderPluginTest, WritesWaitForTheCommitWhenAutoCommitIsOff) {
  RenderPlugin jpeg = make("/Jpeg", "SettingsJPEG");
  // Switched off only after the plugin is made, so just the write below has to wait.
  r()->setAutoCommit(false);
  EXPECT_TRUE(jpeg.setPropertyValue("quality", Value::integer(90)));
  // Starts as true so that the failed read has to clear it. The write reported success although
  // its value is not visible before the commit.
  bool found = true;
  jpeg.getPropertyText("quality", &found);
  EXPECT_FALSE(found);
  EXPECT_EQ(TarnSdkApi.Tarn_TarnRenderer_commit(r()->handle(), 1), 0);
  EXPECT_EQ(jpeg.getPropertyText("quality", &found), "90");
  EXPECT_TRUE(found);
  // Exactly one commit is counted, the explicit one above.
  EXPECT_EQ(standIn().TarnSdkTest_commitCount(r()->handle()), 1u);
}

TEST_F(RenderSdkRenderPluginTest, RenderElements) {
  // Asking twice for the same type must leave a single element, which the size check below relies
  // on.
  Tarn::ensureRenderElement(101, r());
  Tarn::ensureRenderElement(101, r());
  Tarn::ensureRenderElement(117, r());
  auto diffuse = Tarn::listRenderElements(r(), 101);
  ASSERT_EQ(diffuse.size(), 1u);
  // The name is made from the type code: 101 gives "RenderElement101".
  EXPECT_EQ(diffuse[0].name, "RenderElement101");
  EXPECT_EQ(diffuse[0].secondCode, 101);
  EXPECT_EQ(diffuse[0].kind, 0);
  EXPECT_EQ(diffuse[0].formatCode, 303);
  EXPECT_EQ(diffuse[0].renderer, r());
  auto zdepth = Tarn::listRenderElements(r(), 117);
  ASSERT_EQ(zdepth.size(), 1u);
  EXPECT_EQ(zdepth[0].formatCode, 104);
  EXPECT_TRUE(Tarn::listRenderElements(r(), 102).empty());

  // Kinds 2, 3 and 5 share one format, and a kind without a format of its own, such as 0, 6 or -1,
  // falls back to 303.
  const std::pair<int, int> formats[] = {{1, 104}, {2, 203}, {3, 203}, {4, 102},
                                         {5, 203}, {0, 303}, {6, 303}, {-1, 303}};
  for (auto [kind, format] : formats) EXPECT_EQ(Tarn::formatCodeOfKind(kind), format) << kind;

  standIn().TarnSdkTest_refuseRenderElementType(108);
  try {
    Tarn::ensureRenderElement(108, r());
    FAIL() << "added";
  } catch (const Tarn::InvalidRenderElementErr& e) {
    EXPECT_EQ(std::string(e.what()), "Invalid Render element.");
  }
  standIn().TarnSdkTest_refuseRenderElementType(0);
}

}  // namespace
