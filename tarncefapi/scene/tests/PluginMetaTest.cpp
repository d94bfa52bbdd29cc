// The plugin metadata registry: the fixture file as the process reads it, and private registries
// for malformed or missing files.
#include "scene/ModuleFolder.h"
#include "scene/PluginMeta.h"

#include "DebugOutputCapture.h"

#include <gtest/gtest.h>

namespace TarnCef {
namespace {

using testing::DebugOutputCapture;

TEST(ScenePluginMetaFixture, VersionIsTruncated) {
  // Rounding would give 9 here, so the expected 8 tells the two apart.
  EXPECT_EQ(pluginMetaVersion(), 8) << "\"version\": 8.9 reads as 8";
}

// One row of expected ParamInfo fields. In the table below, listType is "none" for each key that
// isn't a list.
struct KeyCase {
  const char* className;
  const char* key;
  const char* type;
  const char* listType;
  const char* handler;
  bool isList;
  bool isReference;
  bool isUserData;
};

TEST(ScenePluginMetaFixture, KeysDescribeTypeListHandlerAndReference) {
  // A key is a reference when its type is "plugin" or "texture", or when it is a list of plugins.
  // Lists of integers or strings are not, nor are "diffuse" and "opacity" despite their texture
  // handlers. User data is a separate matter: "diffuse_tex" is both a reference and user data,
  // "linear_workflow" only user data.
  const KeyCase cases[] = {
      {"BRDFLayered", "brdfs", "list", "plugin", "default", true, true, false},
      {"MtlMulti", "ids_list", "list", "integer", "default", true, false, false},
      {"SettingsTFBChannels", "channels", "list", "string", "default", true, false, false},
      {"MtlSingleBRDF", "brdf", "plugin", "none", "default", false, true, false},
      {"BRDFTarnMtl", "bump_map", "texture", "none", "default", false, true, false},
      {"BRDFTarnMtl", "diffuse", "acolor", "none", "ColorTexFrameHandler", false, false, false},
      {"BRDFTarnMtl", "opacity", "float", "none", "FloatTexFrameHandler", false, false, false},
      {"BRDFTarnMtl", "linear_workflow", "bool", "none", "default", false, false, true},
      {"BRDFTarnMtl", "diffuse_tex", "texture", "none", "default", false, true, true},
      {"TexBitmap", "file", "string", "none", "FileBrowserHandler", false, false, false},
      {"UVWGenChannel", "uvw_transform", "transform", "none", "default", false, false, false},
  };
  for (const auto& c : cases) {
    const ParamInfo* info = getPluginMeta(c.className, c.key);
    ASSERT_NE(info, nullptr) << c.className << "::" << c.key;
    EXPECT_EQ(info->name, c.key);
    EXPECT_EQ(info->type, c.type) << c.key;
    EXPECT_EQ(info->listType, c.listType) << c.key;
    EXPECT_EQ(info->handler, c.handler) << c.key;
    EXPECT_EQ(info->isList, c.isList) << c.key;
    EXPECT_EQ(info->isPluginReference, c.isReference) << c.key;
    EXPECT_EQ(info->isUserData, c.isUserData) << c.key;
    // This must come after getPluginMeta, which makes sure that the registry is loaded. Comparing
    // pointers shows that both calls return the same stored record, not a copy.
    EXPECT_EQ(lookupParamInfo(c.className, c.key), info)
        << "the loaded registry answers without loading";
  }
  EXPECT_EQ(getPluginMeta("TexBitmap", "broken_key"), nullptr)
      << "a numeric type leaves the key out";
  EXPECT_NE(getPluginMeta("TexBitmap", "gamma"), nullptr) << "the class's other keys are read";
  // An unknown class and an unknown key of a known class both give null, so a caller can't tell
  // the two apart from the result.
  EXPECT_EQ(getPluginMeta("NoSuchClass", "file"), nullptr);
  EXPECT_EQ(getPluginMeta("BRDFTarnMtl", "no_such_key"), nullptr);
  EXPECT_EQ(getPluginMeta("brdftarnmtl", "diffuse"), nullptr)
      << "class names compare case-sensitively";
}

TEST(ScenePluginMetaFixture, ClassSummaries) {
  struct Case {
    const char* className;
    bool frames;
    bool references;
  };
  // The four rows cover every combination of the two flags, so a summary that mixed them up or
  // derived one from the other would fail.
  const Case cases[] = {
      {"BRDFTarnMtl", true, true},           // frame colours, textures named by plugin
      {"MtlSingleBRDF", false, true},        // "brdf" names a plugin
      {"CameraPhysical", false, false},      // numbers, a colour and a vector
      {"SettingsEnvironment", true, false},  // frame colours only
  };
  for (const auto& c : cases) {
    const ClassSummary* summary = getClassSummary(c.className);
    ASSERT_NE(summary, nullptr) << c.className;
    EXPECT_EQ(summary->hasFrameKeys, c.frames) << c.className;
    EXPECT_EQ(summary->hasReferenceKeys, c.references) << c.className;
  }
  // Null sets an unknown class apart from a known one such as "CameraPhysical", whose summary
  // exists with both flags false.
  EXPECT_EQ(getClassSummary("NoSuchClass"), nullptr);
}

TEST(ScenePluginMetaFile, ClassAndKeyAreLookedUpApart) {
  // A class name holding "::" does not reach the keys of another class.
  PluginMeta meta;
  // Joined with "::", both entries would read "A::B::k" and one would hide the other. The
  // different types, float and string, show which entry a lookup reached.
  meta.loadText(
      "{\"version\": 1, \"plugins\": {"
      "\"A\": {\"params\": {\"B::k\": {\"type\": \"float\"}}},"
      "\"A::B\": {\"params\": {\"k\": {\"type\": \"string\"}}}}}");
  ASSERT_NE(meta.lookupParamInfo("A", "B::k"), nullptr);
  EXPECT_EQ(meta.lookupParamInfo("A", "B::k")->type, "float");
  ASSERT_NE(meta.lookupParamInfo("A::B", "k"), nullptr);
  EXPECT_EQ(meta.lookupParamInfo("A::B", "k")->type, "string");
  EXPECT_EQ(meta.lookupParamInfo("A", "k"), nullptr);
  // Two keys are counted, so neither entry replaced the other.
  EXPECT_EQ(meta.keyCount(), 2u);
}

TEST(ScenePluginMetaFixture, ClassSections) {
  const PluginMeta& meta = loadedPluginMeta();
  // The same object is passed to each call. The count of 3 after getClassParams therefore also
  // shows that the members getClass put there are gone.
  picojson::object object;
  ASSERT_TRUE(meta.getClass("MtlSingleBRDF", object));
  EXPECT_EQ(object["type"].get<std::string>(), "material");
  ASSERT_TRUE(meta.getClassParams("MtlSingleBRDF", object));
  EXPECT_EQ(object.size(), 3u);
  // The default is kept as the text "1", not as a JSON number or a boolean.
  EXPECT_EQ(object["double_sided"].get<picojson::object>()["defaultValue"].get<std::string>(), "1");
  ASSERT_TRUE(meta.getClassUserData("MtlSingleBRDF", object));
  EXPECT_EQ(object.count("thumbnail"), 1u);
  // The result has to be checked before the object is used, since the false cases here cover an
  // absent section, a class entry of the wrong kind and an unknown class.
  EXPECT_FALSE(meta.getClassUserData("BRDFDiffuse", object)) << "a class without user data";
  EXPECT_FALSE(meta.getClass("NotAClass", object)) << "a member that is not an object";
  EXPECT_FALSE(meta.getClass("Missing", object));
}

TEST(ScenePluginMetaFile, NumericTypeIsReportedOnStandardOutput) {
  PluginMeta meta;
  ::testing::internal::CaptureStdout();
  // A private registry reads the file inside the capture, whatever the shared registry has loaded
  // before this test.
  meta.load(moduleFolder() + "/TarnPlugins.json");
  // The capture ends before the expectations, because GoogleTest reports failures on standard
  // output and they would otherwise land in the captured text.
  const std::string out = ::testing::internal::GetCapturedStdout();
  // The exact match also shows that the rest of the fixture file produces no report. The bad key
  // costs only itself: the version and the class's "file" key are still read below.
  EXPECT_EQ(out, "TexBitmap::broken_key failed json parsing\n");
  EXPECT_EQ(meta.version(), 8);
  EXPECT_EQ(meta.lookupParamInfo("TexBitmap", "broken_key"), nullptr);
  EXPECT_NE(meta.lookupParamInfo("TexBitmap", "file"), nullptr);
}

TEST(ScenePluginMetaFile, MissingFileLeavesAnEmptyRegistry) {
  // The capture is set up before the load, so it receives the report. Unlike a key with a bad
  // type, a missing file is reported through the debug output and not on standard output.
  DebugOutputCapture debug;
  PluginMeta meta;
  meta.load("/no/such/folder/TarnPlugins.json");
  EXPECT_EQ(debug.text(),
            "!!!! FAILED TO FIND TarnPlugins.json !!!!\r\n/no/such/folder/TarnPlugins.json\r\n");
  // Version -1 together with zero keys is the state of a registry that holds nothing; the
  // malformed documents below must end in the same state.
  EXPECT_EQ(meta.version(), -1);
  EXPECT_EQ(meta.keyCount(), 0u);
}

// Both members are plain pointers, so a text built at run time must outlive the table and stay
// unmodified while the table is in use.
struct MalformedCase {
  const char* text;
  const char* report;
};

TEST(ScenePluginMetaFile, MalformedDocumentsAreReportedOnceAndLeaveAnEmptyRegistry) {
  // The opening text leaves four braces open and the loop adds 100000 more; the last line closes
  // them all. The innermost "k" has no value, but the expected report is about depth, so parsing
  // has to stop before it gets there.
  std::string deepDocument = R"({"version": 3, "plugins": {"A": {"params": {"k": )";
  for (int i = 0; i < 100000; ++i) deepDocument += "{\"k\":";
  deepDocument += std::string(100000, '}') + "}}}}";
  // Text that parses but has the wrong shape gives one line. Text that fails to parse gives the
  // parser's message first and then the line about the missing object. In the third row "plugins"
  // is well formed and only "version" is wrong, yet none of its keys may be kept.
  const MalformedCase cases[] = {
      {R"({"version": 3})",
       "!!!! Poorly formed TarnPlugins.json - \"plugins\" isn't an object !!!!\r\n"},
      {R"({"version": 3, "plugins": []})",
       "!!!! Poorly formed TarnPlugins.json - \"plugins\" isn't an object !!!!\r\n"},
      {R"({"plugins": {"A": {"params": {"k": {"type": "float"}}}}, "version": "8"})",
       "!!!! Poorly formed TarnPlugins.json - \"version\" isn't a number !!!!\r\n"},
      {R"([1, 2])", "!!!! Poorly formed TarnPlugins.json - it isn't an object? !!!!\r\n"},
      {"not json",
       "syntax error at line 1 near: not json\r\n!!!! Poorly formed TarnPlugins.json - it isn't an "
       "object? !!!!\r\n"},
      // A number beyond the double range and nesting too deep are parse failures too.
      {R"({"version": 3, "plugins": {"A": {"params": {"k": {"type": "float", "max": 1e999}}}}})",
       "number out of range\r\n!!!! Poorly formed TarnPlugins.json - it isn't an "
       "object? !!!!\r\n"},
      {deepDocument.c_str(),
       "nested too deeply\r\n!!!! Poorly formed TarnPlugins.json - it isn't an object? "
       "!!!!\r\n"},
  };
  for (const auto& c : cases) {
    // Each row gets its own capture and registry, so a report or a key from one row can't satisfy
    // or spoil the next.
    DebugOutputCapture debug;
    PluginMeta meta;
    // Bad input must show up as a report and an empty registry; an exception from the parser must
    // not reach the caller.
    EXPECT_NO_THROW(meta.loadText(c.text)) << c.text;
    EXPECT_EQ(debug.text(), c.report) << c.text;
    EXPECT_EQ(meta.version(), -1) << c.text;
    EXPECT_EQ(meta.keyCount(), 0u) << c.text;
    EXPECT_EQ(meta.lookupParamInfo("A", "k"), nullptr) << c.text;
    picojson::object object;
    // The class sections have to be empty as well as the key table, since getClass hands out the
    // raw JSON object.
    EXPECT_FALSE(meta.getClass("A", object)) << c.text;
  }
}

TEST(ScenePluginMetaFile, TextCutShortKeepsWhatWasRead) {
  DebugOutputCapture debug;
  PluginMeta meta;
  // Five braces are opened and four closed, so only the outer object is left open. Both members
  // were complete by then and are used, although a syntax error is reported. This differs from the
  // malformed cases above, which leave the registry empty.
  meta.loadText(R"({"version": 2, "plugins": {"A": {"params": {"k": {"type": "float"}}}})");
  EXPECT_NE(debug.text().find("syntax error"), std::string::npos);
  EXPECT_EQ(meta.version(), 2);
  EXPECT_NE(meta.lookupParamInfo("A", "k"), nullptr);
}

TEST(ScenePluginMetaFile, UserDataReplacesParamsOfTheSameKey) {
  PluginMeta meta;
  // The key "k" stands in both sections and the user data entry wins with all its fields, so a
  // plain float turns into a list of textures. A wrong handler only falls back to the default,
  // while a list without listType ("bad") or an entry that isn't an object ("skip") is left out
  // entirely.
  meta.loadText(R"({"version": 1, "plugins": {"A": {"type": "t",
        "params": {"k": {"type": "float"}, "skip": 3},
        "userData": {"k": {"type": "list", "listType": "texture", "handler": 5}, "bad": {"type": "list"}}}}})");
  const ParamInfo* info = meta.lookupParamInfo("A", "k");
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->isUserData);
  EXPECT_TRUE(info->isList);
  EXPECT_TRUE(info->isPluginReference);
  EXPECT_EQ(info->handler, "default") << "a handler that is not a string";
  EXPECT_EQ(meta.lookupParamInfo("A", "bad"), nullptr) << "a list without a string listType";
  EXPECT_EQ(meta.lookupParamInfo("A", "skip"), nullptr);
}

TEST(ScenePluginMetaTypes, ValueTypeNames) {
  for (const char* type :
       {"", "color", "acolor", "string", "vector", "integer", "bool", "float", "double",
        "transform", "matrix", "componentMatrix", "componentTransform"})
    EXPECT_TRUE(isValueTypeName(type)) << type;
  // The match is exact: "Color" differs in case, "float " has a trailing space and "int" is not
  // the listed "integer". Types that refer to plugins and the list type itself are not value
  // types.
  for (const char* type : {"plugin", "texture", "list", "Color", "int", "uvwgen", "float "})
    EXPECT_FALSE(isValueTypeName(type)) << type;
}

}  // namespace
}  // namespace TarnCef
