// Utility exports of the C interface and the export wrapper: the focal-length estimate, the file
// tests, the tnmat conversion's private scene, the metadata file and query, and exceptions turned
// into failure values.
#include "ExportTestHelpers.h"

#include "DebugOutputCapture.h"
#include "scene/exports/EstimateFocalLength.h"
#include "scene/exports/ExportCall.h"

#include "plat/testing/ScopedTempFolder.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace TarnCef::testing {
namespace {

namespace fs = std::filesystem;

// Goes there and back: a field of view is computed from a known focal length, and the export has
// to recover that length from it. The film width is 36 times the film factor, so a factor of 2
// computes with 72 and the expected answer is 50 / 2 = 25.
TEST(SceneFocalLength, TheSearchFindsTheFocalLengthOfAFieldOfView) {
  struct Case {
    double focalLength;
    double focusDistance;
    double filmFactor;
    double expected;
  };
  const Case cases[] = {
      {50, 1000, 1, 50},
      {50, 1000, 2, 25},  // the field of view of a 72 mm film, given back per film factor
      {24, 500, 1, 24},
  };
  for (const auto& c : cases) {
    const double fov = fieldOfViewOf(c.focalLength, c.focusDistance, 36 * c.filmFactor);
    // A tolerance is needed because the search closes in on the value and does not have to hit it
    // exactly.
    EXPECT_NEAR(TarnCef_utilsEstimateFocalLength(fov, c.focusDistance, c.filmFactor), c.expected,
                0.001)
        << c.focalLength << " at " << c.focusDistance << " with film factor " << c.filmFactor;
  }
}

// A field of view made from the first probe matches at once, so the result is that probe divided
// by the film factor: 250.00005 for 1 and 125.000025 for 2. Comparisons with NaN are false, and
// the search must still end, with the same value. Equality is exact because no further step may
// have changed the probe.
TEST(SceneFocalLength, TheFirstProbeAndANonNumberEndTheSearchAtOnce) {
  const double firstProbe = 250.00005;
  for (double filmFactor : {1.0, 2.0}) {
    const double fov = fieldOfViewOf(firstProbe, 1000, 36 * filmFactor);
    EXPECT_EQ(TarnCef_utilsEstimateFocalLength(fov, 1000, filmFactor), firstProbe / filmFactor);
    EXPECT_EQ(TarnCef_utilsEstimateFocalLength(std::numeric_limits<double>::quiet_NaN(), 1000,
                                               filmFactor),
              firstProbe / filmFactor);
  }
}

// Failures are made without permissions (the tests run as root): a missing path, a path below a
// regular file, a folder where a file is wanted.
TEST(SceneFileTests, ExistsReadableAndWritable) {
  plat::testing::ScopedTempFolder folder;
  const std::string file = folder.file("file.txt");
  std::ofstream(file) << "text";
  const std::string missing = folder.file("missing.txt");
  const std::string belowAFile = file + "/inside.txt";
  struct Case {
    const char* name;
    std::string path;
    bool exists;
    bool readable;
    bool writable;
  };
  // The three answers are independent. A folder is readable but does not count as an existing
  // file, a missing file is writable when its folder can take it, and nothing can be created below
  // a regular file.
  const Case cases[] = {
      {"a file", file, true, true, true},
      {"a folder", folder.path(), false, true, false},
      {"a missing file in a folder", missing, false, false, true},
      {"below a regular file", belowAFile, false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TarnCef_utilsFileExists(c.path.c_str()), c.exists) << c.name;
    EXPECT_EQ(TarnCef_utilsFileReadable(c.path.c_str()), c.readable) << c.name;
    EXPECT_EQ(TarnCef_utilsFileWritable(c.path.c_str()), c.writable) << c.name;
  }
  EXPECT_FALSE(fs::exists(missing)) << "the trial file is removed again";
  // Readable means may be read: a file without write permission is readable.
  const std::string readOnly = folder.file("read-only.txt");
  std::ofstream(readOnly) << "text";
  // Replaces the whole permission set, so no write bit remains. Writability is not checked for
  // this file, because root may write to it regardless.
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read);
  EXPECT_TRUE(TarnCef_utilsFileReadable(readOnly.c_str()));
  EXPECT_TRUE(TarnCef_utilsFileExists(readOnly.c_str()));
  // The loop above has already asked whether this file is writable, so its text shows whether that
  // question changed the content.
  std::ifstream in(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "text") << "appending nothing";
  EXPECT_FALSE(TarnCef_utilsFileExists(nullptr));
  EXPECT_FALSE(TarnCef_utilsFileReadable(nullptr));
  EXPECT_FALSE(TarnCef_utilsFileWritable(nullptr));
}

TEST(SceneXmlConversion, ConvertsInAPrivateSceneAndLeavesTheHostsScenesAlone) {
  // A scene of the host that happens to carry the name a shared conversion scene would have.
  const char* converterName = "@@@@dummy_xml_converter@@@@";
  TarnCefScene* host = TarnCef_sceneNew(converterName, 0);
  ASSERT_NE(host, nullptr);
  // The plugin serves as a marker: if the conversion emptied or recreated the host's scene, /keep
  // would be gone even though the scene's name still resolved.
  ASSERT_NE(TarnCef_sceneNewPlugin(host, "/keep", "LightRect", 0), nullptr);

  // Filled beforehand, so that a failed conversion has to clear the string and not merely leave it
  // alone.
  auto out = newString("preset");
  EXPECT_FALSE(TarnCef_utilsXmlToJSON("<not a material", out.get()));
  EXPECT_EQ(textOf(out), "") << "a text that does not load gives an empty string";

  EXPECT_EQ(TarnCef_sceneGet(converterName), host);
  EXPECT_NE(TarnCef_sceneGetPlugin(host, "/keep"), nullptr);
  EXPECT_FALSE(TarnCef_utilsXmlToJSON(nullptr, out.get()));
  EXPECT_FALSE(TarnCef_utilsXmlToJSON("<x/>", nullptr));
  TarnCef_sceneDelete(host);
}

TEST(ScenePluginMetadata, TheMetadataFileText) {
  std::ifstream in("TarnPlugins.json");  // beside the test program, where the library looks
  std::ostringstream expected;
  expected << in.rdbuf();
  // The old text must be replaced, not added to, for the comparison with the file to hold.
  auto out = newString("preset");
  ASSERT_TRUE(TarnCef_utilsGetPluginsJSON(out.get()));
  EXPECT_EQ(textOf(out), expected.str());
  EXPECT_FALSE(TarnCef_utilsGetPluginsJSON(nullptr));
}

TEST(ScenePluginMetadata, LimitedMetaTellsReferencesAndLists) {
  struct Case {
    const char* className;
    const char* param;
    bool found;
    TarnCefBool reference;
    TarnCefBool list;
  };
  // Reference and list are separate answers: mtls_list is both, ids_list is only a list, uvwgen
  // only a reference and intensity neither. An unknown key or class fails and leaves the 7 in both
  // outputs.
  const Case cases[] = {
      {"MtlMulti", "mtls_list", true, 1, 1},     {"MtlMulti", "ids_list", true, 0, 1},
      {"TexBitmap", "uvwgen", true, 1, 0},       {"LightRect", "intensity", true, 0, 0},
      {"LightRect", "no_such_key", false, 7, 7}, {"NoSuchClass", "intensity", false, 7, 7},
  };
  for (const auto& c : cases) {
    // 7 is neither of the expected answers 0 and 1, so an output that was not written can be told
    // apart from one set to false.
    TarnCefBool reference = 7;
    TarnCefBool list = 7;
    EXPECT_EQ(TarnCef_utilsGetLimitedMeta(c.className, c.param, &reference, &list), c.found)
        << c.className << "::" << c.param;
    EXPECT_EQ(reference, c.reference) << c.className << "::" << c.param;
    EXPECT_EQ(list, c.list) << c.className << "::" << c.param;
  }
  TarnCefBool flag = 7;
  EXPECT_FALSE(TarnCef_utilsGetLimitedMeta(nullptr, "intensity", &flag, &flag));
  // The first output is valid here, yet it must stay 7: with one null pointer the call is refused
  // before anything is written.
  EXPECT_FALSE(TarnCef_utilsGetLimitedMeta("LightRect", "intensity", &flag, nullptr));
  EXPECT_EQ(flag, 7);
}

TEST(SceneExportWrapper, AnExceptionBecomesTheFailureValueAndOneDebuggerLine) {
  // The capture has to exist before the first call, since the final check compares the complete
  // text of all calls in order.
  DebugOutputCapture debug;
  EXPECT_EQ(exportCall("TarnCef_test", 5, []() -> int { throw std::runtime_error("broken"); }), 5);
  // A thrown value that is not a std::exception has no message, so the line reads "unknown
  // exception" instead.
  EXPECT_EQ(exportCall("TarnCef_test", 5, []() -> int { throw 42; }), 5);
  bool ran = false;
  // The form without a failure value is for calls that return nothing. The flag proves that the
  // body was entered, since there is no result to check.
  exportCall("TarnCef_void", [&] {
    ran = true;
    throw std::bad_alloc();
  });
  EXPECT_TRUE(ran);
  // A call that succeeds passes its own result through and writes no line, which is why the text
  // below holds three lines for four calls.
  EXPECT_EQ(exportCall("TarnCef_test", 5, [] { return 6; }), 6);
  // The bad_alloc message differs between standard libraries, so it is taken from the exception
  // itself.
  EXPECT_EQ(debug.text(),
            "TarnCef_test: broken\r\nTarnCef_test: unknown exception\r\nTarnCef_void: " +
                std::string(std::bad_alloc().what()) + "\r\n");
}

}  // namespace
}  // namespace TarnCef::testing
