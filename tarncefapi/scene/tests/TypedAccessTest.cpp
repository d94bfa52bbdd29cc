// Typed parameter access: the metadata rule of every getter and setter, raw reads and writes, and
// the value check behind setParam and setUserData.
#include "scene/ParamValidation.h"

#include "SceneTestHelpers.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace TarnCef {
namespace {

using testing::eraseParam;
using testing::paramsOf;
using testing::putParam;
using testing::putUserData;
using testing::userDataOf;

// Exercises typed getters and setters on four plugins whose parameters are known to the metadata,
// then the unchecked read and write calls, and last the value check of the scene's own setters.
// The final bool of the typed and raw calls selects the map: false for the parameters, true for
// the user data. A typed call first checks the parameter's metadata type; a refused getter leaves
// the caller's variable as it was. The tests therefore preset variables and look at the stored
// text, not just at the result.
class SceneTypedAccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mtl = scene->newPlugin("BRDFTarnMtl", "/m", "brdf", false);
    // A fatal failure in SetUp keeps the test body from running, so the tests can use these
    // pointers without checking them.
    ASSERT_NE(mtl, nullptr);
    // Typed setters write only to parameters the plugin already holds, so every key used below is
    // created first. putParam goes past the value check, which would refuse an empty text for a
    // float such as "reflect_glossiness".
    for (const char* key : {"diffuse", "reflect_glossiness", "refract_ior", "brdf_type", "fresnel",
                            "bump_map", "label"})
      putParam(*mtl, key, "");
    uvw = scene->newPlugin("UVWGenChannel", "/uvw", "uvwgen", false);
    ASSERT_NE(uvw, nullptr);
    for (const char* key : {"uvw_transform", "tex_matrix", "wrap_offset", "uvw_channel"})
      putParam(*uvw, key, "");
    layered = scene->newPlugin("BRDFLayered", "/layered", "brdf", false);
    ASSERT_NE(layered, nullptr);
    putParam(*layered, "brdfs", "List()");
    multi = scene->newPlugin("MtlMulti", "/multi", "material", false);
    ASSERT_NE(multi, nullptr);
    // A list of integers, needed to show that the list calls accept lists of references and refuse
    // this one.
    putParam(*multi, "ids_list", "List(1,2)");
  }

  SceneRef scene{new Scene("typed")};
  // Plain pointers into the scene: they hold no reference and are good only while the scene keeps
  // the plugins.
  Plugin* mtl = nullptr;
  Plugin* uvw = nullptr;
  Plugin* layered = nullptr;
  Plugin* multi = nullptr;
};

TEST_F(SceneTypedAccessTest, SetIntOnAFloatWritesAnIntegerButGetIntRefusesIt) {
  // An integer is valid text for a float, so the write passes and stores "3"; reading goes by the
  // metadata type, so the same parameter is refused as an int.
  EXPECT_TRUE(mtl->setInt("reflect_glossiness", 3, false));
  EXPECT_EQ(paramsOf(*mtl)["reflect_glossiness"], "3");
  int value = -1;
  EXPECT_FALSE(mtl->getInt("reflect_glossiness", value, false));
  EXPECT_EQ(value, -1);
  float f = 0;
  EXPECT_TRUE(mtl->getFloat("reflect_glossiness", f, false));
  EXPECT_FLOAT_EQ(f, 3);
}

TEST_F(SceneTypedAccessTest, BoolThatSetParamAcceptedButGetBoolRefuses) {
  // The container's check takes any integer for a bool, while getBool refuses "2". getInt accepts
  // bool parameters and still gives the number.
  EXPECT_TRUE(scene->setParam("/m", "fresnel", "2"));
  bool value = true;
  EXPECT_FALSE(mtl->getBool("fresnel", value, false));
  EXPECT_TRUE(value) << "the preset is kept";
  int number = 0;
  EXPECT_TRUE(mtl->getInt("fresnel", number, false));
  EXPECT_EQ(number, 2);
}

TEST_F(SceneTypedAccessTest, ParameterWritesNeedAnExistingKeyUserDataWritesInsert) {
  // SetUp created the key, so it has to go before the refusal can be seen.
  eraseParam(*mtl, "fresnel");
  EXPECT_FALSE(mtl->setBool("fresnel", true, false))
      << "a listed parameter the plugin does not hold";
  EXPECT_EQ(paramsOf(*mtl).count("fresnel"), 0u);
  EXPECT_TRUE(mtl->setBool("fresnel", true, true));
  EXPECT_EQ(userDataOf(*mtl)["fresnel"], "1");
  // The second write finds the key and replaces its value, so both the inserting and the
  // overwriting path are covered.
  EXPECT_TRUE(mtl->setBool("fresnel", false, true));
  EXPECT_EQ(userDataOf(*mtl)["fresnel"], "0");
}

TEST_F(SceneTypedAccessTest, ColorsWriteThreeComponentsAndReadDropsAlpha) {
  EXPECT_TRUE(mtl->setColor("diffuse", {0.5f, 0.25f, 1}, false));
  EXPECT_EQ(paramsOf(*mtl)["diffuse"], "Color(0.5, 0.25, 1)");
  putParam(*mtl, "diffuse", "AColor(1, 0, 0, 0.5)");
  // The preset 9s show that all three components are written; the fourth number of the text, 0.5,
  // has nowhere to go.
  TarnCefColor color{9, 9, 9};
  ASSERT_TRUE(mtl->getColor("diffuse", color, false));
  EXPECT_FLOAT_EQ(color.r, 1);
  EXPECT_FLOAT_EQ(color.g, 0);
  EXPECT_FLOAT_EQ(color.b, 0);
}

TEST_F(SceneTypedAccessTest, StringsAndReferences) {
  putParam(*mtl, "bump_map", "/bitmap");
  std::string text;
  EXPECT_TRUE(mtl->getString("bump_map", text, false));
  EXPECT_EQ(text, "/bitmap");
  text = "kept";
  // "brdf_type" is an integer, so its text is refused as a string although it is stored as one.
  EXPECT_FALSE(mtl->getString("brdf_type", text, false));
  EXPECT_EQ(text, "kept");
  EXPECT_TRUE(mtl->setString("label", "a label", false));
  EXPECT_TRUE(mtl->getString("label", text, false));
  EXPECT_EQ(text, "a label");
  EXPECT_FALSE(mtl->setString("reflect_glossiness", "x", false));
}

TEST_F(SceneTypedAccessTest, ListsOfReferences) {
  // Empty items are skipped, so three items give two entries, joined by a comma without a space.
  EXPECT_TRUE(layered->setList("brdfs", {"/a", "", "/b"}, false));
  EXPECT_EQ(paramsOf(*layered)["brdfs"], "List(/a,/b)");
  // getList appends: the preset "first" stays in front of the two references read.
  std::vector<std::string> items{"first"};
  EXPECT_TRUE(layered->getList("brdfs", items, false));
  EXPECT_EQ(items, (std::vector<std::string>{"first", "/a", "/b"}));

  items.clear();
  EXPECT_FALSE(multi->getList("ids_list", items, false)) << "a list of integers";
  EXPECT_TRUE(items.empty());
  EXPECT_FALSE(multi->setList("ids_list", {"3"}, false));
  EXPECT_FALSE(mtl->getList("bump_map", items, false)) << "a single reference is not a list";
}

TEST_F(SceneTypedAccessTest, VectorsMatricesAndTransforms) {
  const TarnCefMatrix m{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
  // All twelve numbers differ, so a swapped row, column or offset would show in the components
  // checked below.
  const TarnCefTransform t{m, {10, 11, 12}};
  EXPECT_TRUE(uvw->setVector("wrap_offset", {1, 0.5f, -1}, false));
  EXPECT_EQ(paramsOf(*uvw)["wrap_offset"], "Vector(1, 0.5, -1)");
  EXPECT_TRUE(uvw->setMatrix("tex_matrix", m, false));
  EXPECT_TRUE(uvw->setTransform("uvw_transform", t, false));

  TarnCefVector v{};
  TarnCefMatrix m2{};
  TarnCefTransform t2{};
  ASSERT_TRUE(uvw->getVector("wrap_offset", v, false));
  EXPECT_FLOAT_EQ(v.y, 0.5f);
  ASSERT_TRUE(uvw->getMatrix("tex_matrix", m2, false));
  // The third row's first number, 7, tells the row order from a transposed read, which would give
  // 3.
  EXPECT_FLOAT_EQ(m2.v[2].x, 7);
  ASSERT_TRUE(uvw->getTransform("uvw_transform", t2, false));
  EXPECT_FLOAT_EQ(t2.offset.z, 12);
  EXPECT_FLOAT_EQ(t2.m.v[1].y, 5);

  EXPECT_FALSE(uvw->setVector("tex_matrix", {1, 2, 3}, false));
  // The text of a transform contains a matrix, but the metadata type decides before any number is
  // parsed.
  EXPECT_FALSE(uvw->getMatrix("uvw_transform", m2, false)) << "type refused before reading";
  EXPECT_FALSE(uvw->setTransform("wrap_offset", t, false));
}

// Which metadata types each typed getter and setter accepts.
TEST_F(SceneTypedAccessTest, AcceptedTypesTable) {
  // One flag for each call tried on the key; setInt has its own because it accepts floats, which
  // getInt does not.
  struct Case {
    const char* key;  // of BRDFTarnMtl
    bool boolOk, intOk, floatOk, colorOk, setIntOk;
  };
  const Case cases[] = {
      {"fresnel", true, true, false, false, true},              // bool
      {"brdf_type", true, true, false, false, true},            // integer
      {"reflect_glossiness", false, false, true, false, true},  // float
      {"refract_ior", false, false, true, false, true},         // double
      {"diffuse", false, false, false, true, false},            // acolor
      {"label", false, false, false, false, false},             // string
      {"unknown_key", false, false, false, false, false},       // no metadata
  };
  for (const auto& c : cases) {
    // This also creates "unknown_key", so its refusals come from the missing metadata and not from
    // a missing entry.
    putParam(*mtl, c.key, "1");
    bool b;
    int i;
    float f;
    TarnCefColor col;
    EXPECT_EQ(mtl->getBool(c.key, b, false), c.boolOk) << c.key;
    EXPECT_EQ(mtl->getInt(c.key, i, false), c.intOk) << c.key;
    EXPECT_EQ(mtl->getFloat(c.key, f, false), c.floatOk) << c.key;
    // A colour needs a text it can parse, so the "1" used for the number getters is replaced
    // first.
    putParam(*mtl, c.key, "Color(1, 1, 1)");
    EXPECT_EQ(mtl->getColor(c.key, col, false), c.colorOk) << c.key;
    // Comes last because it overwrites the text; what is stored at that moment does not affect
    // whether it is accepted.
    EXPECT_EQ(mtl->setInt(c.key, 1, false), c.setIntOk) << c.key;
  }
}

TEST_F(SceneTypedAccessTest, RawAccessSkipsTheMetadata) {
  // The raw reader takes the leading number and ignores the rest, so "12abc" gives 12. The typed
  // getter refuses the same key because it has no metadata.
  putUserData(*mtl, "free_key", "12abc");
  int value = 0;
  EXPECT_TRUE(mtl->readInt("free_key", value, true));
  EXPECT_EQ(value, 12);
  EXPECT_FALSE(mtl->getInt("free_key", value, true));
  value = 5;
  EXPECT_FALSE(mtl->readInt("missing", value, true));
  EXPECT_EQ(value, 5);
  // Skipping the metadata does not lift the rule on keys: a parameter must exist, while user data
  // is inserted.
  EXPECT_FALSE(mtl->writeFloat("missing", 1.5f, false));
  EXPECT_TRUE(mtl->writeFloat("other_free_key", 1.5f, true));
  EXPECT_EQ(userDataOf(*mtl)["other_free_key"], "1.5");
  std::string text;
  EXPECT_TRUE(mtl->readText("other_free_key", text, true));
  EXPECT_EQ(text, "1.5");
}

// A typed write into the user data rebuilds the record's texture frames; a parameter write does
// not.
TEST_F(SceneTypedAccessTest, UserDataWritesRebuildTheTextureFrames) {
  // The parameter already names its own frame, so the refresh captures nothing from it and takes
  // the colour from the user data.
  putParam(*mtl, "diffuse", "/m/diffuse");
  for (const auto& [key, value] :
       std::map<std::string, std::string>{{"diffuse_color", "Color(0.5, 0.5, 0.5)"},
                                          {"diffuse_tex", ""},
                                          {"diffuse_tex_mult", "1"},
                                          {"diffuse_tex_on", "1"}})
    putUserData(*mtl, key, value);
  EXPECT_TRUE(mtl->setFloat("reflect_glossiness", 0.5f, false));
  EXPECT_EQ(scene->getPlugin("/m/diffuse"), nullptr) << "a parameter write builds no frame";

  // This one write triggers the refresh, which finds the four pieces complete and builds the frame
  // with the new multiplier.
  EXPECT_TRUE(mtl->setFloat("diffuse_tex_mult", 0.25f, true));
  const Plugin* frame = scene->getPlugin("/m/diffuse");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->className(), "TexCombineColor");
  EXPECT_EQ(paramsOf(*frame)["color"], "Color(0.5, 0.5, 0.5)");
  EXPECT_EQ(paramsOf(*frame)["texture_multiplier"], "0.25");

  EXPECT_TRUE(mtl->setColor("diffuse_color", {1, 0, 0}, true));
  // The address is unchanged, so the pointer taken earlier can be read again and shows the new
  // colour.
  EXPECT_EQ(scene->getPlugin("/m/diffuse"), frame) << "the frame is reused";
  EXPECT_EQ(paramsOf(*frame)["color"], "Color(1, 0, 0)");
}

TEST_F(SceneTypedAccessTest, RecordsOutsideAContainerHaveNoOwner) {
  PluginRef loose(new Plugin("BRDFTarnMtl", "/loose", "brdf", false, nullptr));
  EXPECT_TRUE(loose->setBool("fresnel", true, true)) << "no owner, no frame refresh";

  // This reference keeps the record alive through the clear below; the other fixture pointers have
  // none and must not be used after it.
  PluginRef kept(mtl);
  EXPECT_EQ(kept->owner(), scene.get());
  scene->clear();
  EXPECT_EQ(kept->owner(), nullptr) << "a record that outlives its container's entry has no owner";
  EXPECT_TRUE(kept->setBool("fresnel", true, true));
  EXPECT_EQ(userDataOf(*kept)["fresnel"], "1");

  // The cleared scene can be filled again; this second record tests the other way to lose an
  // owner, the destruction of the scene.
  Plugin* inner = scene->newPlugin("BRDFTarnMtl", "/inner", "brdf", false);
  PluginRef survivor(inner);
  scene.reset();  // the last reference to the scene: it is destroyed
  EXPECT_EQ(survivor->owner(), nullptr);
  // The write must not reach for the destroyed scene to refresh frames, which is why the owner has
  // to be reset when the scene goes.
  EXPECT_TRUE(survivor->setFloat("reflect_glossiness", 0.5f, true));
}

TEST_F(SceneTypedAccessTest, ContainerValueCheck) {
  // The first flag is what both validateParamValue and setParam must give, the second what
  // setUserData must give. They differ for a key without metadata: it is refused as a parameter
  // and free as user data.
  struct Case {
    const char* key;
    const char* value;
    bool param;
    bool userData;
  };
  const Case cases[] = {
      {"label", "", true, true},                 // empty string
      {"reflect_glossiness", "", false, false},  // empty float
      {"bump_map", "", true, true},              // empty reference
      {"reflect_glossiness", "abc", false, false},
      {"reflect_glossiness", "0.25", true, true},
      {"refract_ior", "1e300", true, true},  // double range
      {"brdf_type", "2.5", true, true},      // reads as 2
      {"fresnel", "2", true, true},          // any integer for a bool
      {"fresnel", "yes", false, false},
      {"diffuse", "anything", true, true},  // colours are not parsed
      {"not_listed", "x", false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(validateParamValue(*mtl, c.key, c.value, false), c.param) << c.key << "=" << c.value;
    EXPECT_EQ(scene->setParam("/m", c.key, c.value), c.param) << c.key << "=" << c.value;
    EXPECT_EQ(scene->setUserData("/m", c.key, c.value), c.userData) << c.key << "=" << c.value;
    std::string stored;
    if (c.param) {
      EXPECT_TRUE(scene->getParam("/m", c.key, stored));
      // The text is stored as given and not normalised: "2.5" stays "2.5" although the parameter
      // is an integer.
      EXPECT_EQ(stored, c.value);
    }
  }
  EXPECT_FALSE(scene->setParam("/missing", "label", "x"));
  EXPECT_FALSE(scene->setUserData("/missing", "label", "x"));

  eraseParam(*mtl, "reflect_glossiness");
  // Unlike the typed setters, which need an existing entry, the scene's setter goes by the
  // metadata and creates the key.
  EXPECT_TRUE(scene->setParam("/m", "reflect_glossiness", "0.5"))
      << "a listed parameter is inserted";
  std::string stored;
  EXPECT_TRUE(scene->getParam("/m", "reflect_glossiness", stored));
  EXPECT_EQ(stored, "0.5");
  // The loop's last case was refused as a parameter and stored as user data, so only the second
  // lookup finds it.
  EXPECT_FALSE(scene->getParam("/m", "not_listed", stored));
  EXPECT_TRUE(scene->getUserData("/m", "not_listed", stored));
  EXPECT_EQ(stored, "x");
}

}  // namespace
}  // namespace TarnCef
