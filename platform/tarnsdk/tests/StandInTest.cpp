// The stand-in renderer SDK on its own: its text forms, word checks, scene files and pictures.
#include "BoundSdk.h"
#include "plat/testing/ScopedTempFolder.h"
#include "tarnsdk/TarnSdkTypes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using tarnsdk_tests::sdk;

// Copies the text before giving its buffer back through C_memory_free, which keeps the live
// allocation count balanced. A null text becomes "", so callers cannot tell the two apart.
std::string take(char* text) {
  std::string s = text ? text : "";
  sdk().C_memory_free(text);
  return s;
}

// Each test runs on a renderer of its own. TearDown compares the live allocations with the count
// from before the renderer was made, so a test must free every image, text and buffer the SDK
// hands it or it fails there.
class TarnSdkStandInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Read before create, so that whatever the renderer itself allocates must be gone again after
    // its release.
    allocations_ = sdk().TarnSdkTest_liveAllocations();
    TarnSdkRendererOptions options{};
    // Starts at -1 so that the 0 expected below can only come from create.
    int64_t code = -1;
    r_ = sdk().Tarn_TarnRenderer_create(&options, &code);
    ASSERT_NE(r_, nullptr);
    EXPECT_EQ(code, 0);
  }
  void TearDown() override {
    sdk().Tarn_TarnRenderer_release(r_);
    // A test that creates further renderers must release them itself before it ends.
    EXPECT_EQ(sdk().TarnSdkTest_liveRenderers(), 0);
    EXPECT_EQ(sdk().TarnSdkTest_liveAllocations(), allocations_);
  }
  int64_t make(const char* name, const char* cls) {
    int64_t id = -1;
    // EXPECT rather than ASSERT, since gtest's ASSERT macros need a function returning void. After
    // a failure the test goes on with whatever id holds.
    EXPECT_EQ(sdk().Tarn_TarnRenderer_newPlugin(r_, name, cls, 1, &id), 0) << name;
    return id;
  }
  std::string text(int64_t id, const char* property) {
    return take(sdk().Tarn_TarnRenderer_getPropertyValueByID(r_, id, property));
  }

  TarnSdkRenderer* r_ = nullptr;
  long allocations_ = 0;
};

// The frame buffer's state block belongs to its renderer: given back, it is reported again; a
// renderer made after another was released starts from the fresh block, whatever the other held.
TEST_F(TarnSdkStandInTest, FrameBufferStateBelongsToItsRenderer) {
  // Copies the block by its reported length, as it may hold any bytes, and then frees it. A
  // negative length counts as 0 and gives an empty string.
  auto stateOf = [](TarnSdkRenderer* r) {
    void* block = nullptr;
    const int64_t length = sdk().Tarn_TarnRenderer_getTfbState(r, &block, 0);
    std::string bytes(static_cast<const char*>(block),
                      static_cast<size_t>(std::max<int64_t>(length, 0)));
    sdk().C_memory_free(block);
    return bytes;
  };
  const std::string fresh = stateOf(r_);
  ASSERT_EQ(fresh.substr(0, 3), "TFB");
  const std::string given = "given back";
  // From the second round on, a renderer that held the given bytes has just been released. State
  // that outlived it, for instance under a reused address, would show up in the fresh comparison.
  for (int round = 0; round < 8; ++round) {
    TarnSdkRendererOptions options{};
    int64_t code = -1;
    TarnSdkRenderer* other = sdk().Tarn_TarnRenderer_create(&options, &code);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(stateOf(other), fresh) << round;
    // The length goes along explicitly: 10 bytes, without the terminating zero.
    EXPECT_EQ(sdk().Tarn_TarnRenderer_setTfbState(other, given.data(), int64_t(given.size()), 0),
              0);
    EXPECT_EQ(stateOf(other), given);
    sdk().Tarn_TarnRenderer_release(other);
  }
  // The fixture's renderer lived through all the rounds and was never given a state, so the
  // others' blocks must not have reached it.
  EXPECT_EQ(stateOf(r_), fresh);
}

TEST_F(TarnSdkStandInTest, TextsAreReadByThePropertyType) {
  // These plugins must exist before the cases run: "/Tex" is accepted as a reference while
  // "/Missing" is refused.
  int64_t mtl = make("/Mtl", "BRDFTarnMtl");
  int64_t tex = make("/Tex", "TexChecker");
  int64_t node = make("/Node", "Node");
  int64_t out = make("/Out", "SettingsOutput");
  int64_t multi = make("/Multi", "MtlMulti");
  struct Case {
    int64_t id;
    const char* property;
    const char* text;
    int result;  // 0 accepted
    const char* readBack;
  };
  // Expected results are 3 for a text that does not suit the property and -1 for a property name
  // the class lacks. An empty text is refused for img_width but accepted for diffuse. Read-back is
  // normalised: "+12" returns as "12", "true" as "1", and "List(1, 2,3)" loses its space, while
  // Color and Transform keep theirs.
  const Case cases[] = {
      {out, "img_width", "640", 0, "640"},
      {out, "img_width", "+12", 0, "12"},
      {out, "img_width", "6.5", 3, ""},
      {out, "img_width", "", 3, ""},
      {out, "img_file", "C:\\out\\a b.png", 0, "C:\\out\\a b.png"},
      {out, "img_file_list", "List(a.png, b.png)", 0, "List(a.png,b.png)"},
      {mtl, "fresnel", "true", 0, "1"},
      {mtl, "opacity", "0.25", 0, "0.25"},
      {mtl, "diffuse", "Color(1, 0.5, 0)", 0, "Color(1, 0.5, 0)"},
      {mtl, "diffuse", "AColor(1, 0.5, 0, 0.5)", 0, "AColor(1, 0.5, 0, 0.5)"},
      {mtl, "diffuse", "/Tex", 0, "/Tex"},
      {mtl, "diffuse", "/Tex::out_intensity", 0, "/Tex::out_intensity"},
      {mtl, "diffuse", "/Missing", 3, ""},
      {mtl, "diffuse", "", 0, ""},
      {mtl, "nothing", "1", -1, ""},
      {node, "transform",
       "Transform(Matrix(Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)), "
       "Vector(1, 2, 3))",
       0, "Transform(Matrix(Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)), Vector(1, 2, 3))"},
      {node, "transform", "Transform(1, 2)", 3, ""},
      {node, "material", "/Mtl", 0, "/Mtl"},
      {multi, "ids_list", "List(1, 2,3)", 0, "List(1,2,3)"},
      {multi, "ids_list", "List(1, x)", 3, ""},
      {multi, "mtls_list", "List(/Mtl,/Tex)", 0, "List(/Mtl,/Tex)"},
      {tex, "out_intensity", "1", 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.property) + " = " + c.text);
    EXPECT_EQ(sdk().Tarn_TarnRenderer_setPropertyValueByID(r_, c.id, c.property, c.text, 1),
              c.result);
    // The cases share their plugins, so after a refusal a property may still hold an earlier row's
    // value. The readBack of a refused row is therefore only a filler and is not compared.
    if (c.result == 0) {
      EXPECT_EQ(text(c.id, c.property), c.readBack);
    }
  }
}

TEST_F(TarnSdkStandInTest, WordsMustFillTheRunExactly) {
  int64_t jpeg = make("/Jpeg", "SettingsJPEG");
  const uint32_t exact[] = {0, 90};
  // Carries 91 instead of 90, so a refused run that was applied in part would show in the text
  // read back below.
  const uint32_t extra[] = {0, 91, 7};
  const uint32_t shortRun[] = {0};
  TarnSdkWords w{exact, 2};
  EXPECT_EQ(sdk().Tarn_TarnRenderer_setPropertyBytesValueByID(r_, jpeg, "quality", &w, 1), 0);
  w = TarnSdkWords{extra, 3};
  EXPECT_NE(sdk().Tarn_TarnRenderer_setPropertyBytesValueByID(r_, jpeg, "quality", &w, 1), 0);
  w = TarnSdkWords{shortRun, 1};
  EXPECT_NE(sdk().Tarn_TarnRenderer_setPropertyBytesValueByID(r_, jpeg, "quality", &w, 1), 0);
  EXPECT_EQ(text(jpeg, "quality"), "90");

  uint32_t* buffer = nullptr;
  size_t count = 0;
  EXPECT_EQ(sdk().Tarn_getPropertyByteArrayByID(r_, jpeg, "quality", &buffer, &count), 0);
  // The count is in 32-bit words, not bytes. It is asserted before the buffer is indexed.
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(buffer[0], 0u);
  EXPECT_EQ(buffer[1], 90u);
  sdk().C_memory_free(buffer);
}

TEST_F(TarnSdkStandInTest, SceneFilesLoadWithReferencesInAnyOrder) {
  plat::testing::ScopedTempFolder folder("tnscene");
  const std::string good = folder.file("main.tnscene");
  // The unnamed stream closes at the end of the statement, so the file is complete before load
  // opens it. /Swatch names /SwatchMtl, and that names /SwatchBRDF, each ahead of its own plugin
  // line.
  std::ofstream(good) << "# swatch\n"
                         "plugin Node /Swatch\n"
                         "  material = /SwatchMtl\n"
                         "  visible = 1\n"
                         "\n"
                         "plugin MtlSingleBRDF /SwatchMtl\n"
                         "  brdf = /SwatchBRDF\n"
                         "plugin BRDFTarnMtl /SwatchBRDF\n"
                         "  diffuse = Color(0.5, 0.5, 0.5)\n";
  EXPECT_EQ(sdk().Tarn_TarnRenderer_load(r_, good.c_str(), 1), 0);
  // The dump is ordered by name, not by file position: /SwatchBRDF comes before /SwatchMtl though
  // it is declared last. The text "1" for visible has become a bool.
  EXPECT_EQ(take(sdk().TarnSdkTest_dumpPlugins(r_)),
            "{\"plugins\":[\n"
            "{\"name\":\"/Swatch\",\"class\":\"Node\",\"props\":{\"material\":{\"plugin\":"
            "\"/SwatchMtl\"},\"visible\":{\"bool\":true}}},\n"
            "{\"name\":\"/SwatchBRDF\",\"class\":\"BRDFTarnMtl\",\"props\":{\"diffuse\":"
            "{\"color\":[0.5,0.5,0.5]}}},\n"
            "{\"name\":\"/SwatchMtl\",\"class\":\"MtlSingleBRDF\",\"props\":{\"brdf\":{\"plugin\":"
            "\"/SwatchBRDF\"}}}\n"
            "],\"hosts\":\"\"}\n");

  const std::string bad = folder.file("bad.tnscene");
  std::ofstream(bad) << "visible = 1\n";
  EXPECT_NE(sdk().Tarn_TarnRenderer_load(r_, bad.c_str(), 1), 0);
  EXPECT_NE(sdk().Tarn_TarnRenderer_load(r_, folder.file("none.tnscene").c_str(), 1), 0);
  EXPECT_EQ(sdk().Tarn_TarnRenderer_reset(r_, 0), 0);
  // Starts at 5 so that the 0 must have been written by the call. With no plugins left the result
  // is null, which leaves nothing to free.
  size_t count = 5;
  EXPECT_EQ(sdk().Tarn_TarnRenderer_getPluginIDsOfType(r_, nullptr, &count), nullptr);
  EXPECT_EQ(count, 0u);
}

// A scene file that is not read says why, with the path; one of the size a large model's scene
// runs to (tens of MiB) is read; one over the limit is refused by its size alone (a sparse file
// here), the refusal giving the size and the limit. A load that reads its file clears the text.
TEST_F(TarnSdkStandInTest, RefusedSceneFilesSayWhy) {
  plat::testing::ScopedTempFolder folder("tnscene");
  // Shows a null text as "<null>", since "" means that there is no error. The text is copied but
  // not freed, unlike those that go through take.
  const auto lastError = [&] {
    const char* text = sdk().Tarn_TarnRenderer_getLastParserErrorText(r_);
    return std::string(text ? text : "<null>");
  };
  EXPECT_EQ(lastError(), "");
  const struct {
    const char* text;
    const char* why;
  } cases[] = {
      {"visible = 1\n", ":1: a property line before the first plugin line"},
      {"plugin Node /A\n\n  just words\n",
       ":3: neither a plugin line nor \"<property> = <value>\""},
      {"plugin Node\n", ":1: a plugin line is \"plugin <class> <name>\""},
      {"plugin Node /A extra\n", ":1: a plugin line is \"plugin <class> <name>\""},
      {"plugin Node /A\n = 1\n", ":2: a property line without a property name"},
  };
  for (const auto& c : cases) {
    const std::string path = folder.file("bad.tnscene");
    std::ofstream(path, std::ios::trunc) << c.text;
    EXPECT_EQ(sdk().Tarn_TarnRenderer_load(r_, path.c_str(), 1), -1) << c.text;
    EXPECT_EQ(lastError(), path + c.why) << c.text;
  }
  const std::string none = folder.file("none.tnscene");
  EXPECT_EQ(sdk().Tarn_TarnRenderer_load(r_, none.c_str(), 1), -1);
  EXPECT_EQ(lastError(), none + ": cannot open the scene file");

  // 24 MiB of plugins with a long value each (over the 16 MiB the stand-in once took): read whole.
  const std::string large = folder.file("large.tnscene");
  {
    // The block closes the stream before the load. Each plugin takes about 1039 bytes, so 24000 of
    // them make some 24.9 million bytes.
    std::ofstream out(large);
    const std::string value(1000, '1');
    for (int i = 0; i < 24000; ++i) {
      out << "plugin RenderChannel /C" << i << "\n  name = " << value << "\n";
    }
  }
  EXPECT_EQ(sdk().Tarn_TarnRenderer_load(r_, large.c_str(), 1), 0);
  // The "cannot open" text of the load before must be gone.
  EXPECT_EQ(lastError(), "");
  size_t count = 0;
  // Only the count matters here, so the returned ids are freed at once.
  sdk().C_memory_free(sdk().Tarn_TarnRenderer_getPluginIDsOfType(r_, "RenderChannel", &count));
  EXPECT_EQ(count, 24000u);

  const std::string huge = folder.file("huge.tnscene");
  std::ofstream(huge) << "plugin Node /A\n";
  // 512 * 1048576 + 1 = 536870913, a single byte over the limit.
  const uint64_t hugeSize = (uint64_t(512) << 20) + 1;
  // Extends the file without writing data. It still begins with a valid plugin line, so its first
  // line gives no cause for refusal.
  ASSERT_EQ(::truncate(huge.c_str(), off_t(hugeSize)), 0);
  EXPECT_EQ(sdk().Tarn_TarnRenderer_load(r_, huge.c_str(), 1), -1);
  EXPECT_EQ(lastError(), huge +
                             ": the scene file is 536870913 bytes, more than the limit of "
                             "536870912 bytes");
  EXPECT_EQ(sdk().Tarn_TarnRenderer_getLastParserErrorText(nullptr), nullptr);
}

TEST_F(TarnSdkStandInTest, PicturesAreRealPngFiles) {
  int64_t mtl = make("/Mtl", "BRDFTarnMtl");
  ASSERT_EQ(sdk().Tarn_TarnRenderer_setPropertyValueByID(r_, mtl, "diffuse", "Color(1, 0, 0)", 1),
            0);
  TarnSdkImage* image = sdk().Tarn_TarnRenderer_getImage(r_);
  ASSERT_NE(image, nullptr);
  void* png = nullptr;
  size_t bytes = sdk().TarnImage_compressToPng(image, 0, &png, 0);
  ASSERT_GT(bytes, 0u);
  plat::testing::ScopedTempFolder folder("png");
  const std::string file = folder.file("image.png");
  // Written in binary and closed at the end of the statement, so the checker started below sees
  // the whole picture.
  std::ofstream(file, std::ios::binary)
      .write(static_cast<const char*>(png), std::streamsize(bytes));
  sdk().C_memory_free(png);
  sdk().C_memory_free(image);

  // The script decodes the PNG independently of the SDK and prints one line. The quotes keep a
  // path with spaces a single argument.
  FILE* check = ::popen(("python3 '" CHECK_PNG "' '" + file + "'").c_str(), "r");
  ASSERT_NE(check, nullptr);
  char line[256] = {};
  ASSERT_NE(std::fgets(line, sizeof line, check), nullptr);
  // pclose gives the script's exit status, so a checker that prints a line but then fails is
  // caught too.
  ASSERT_EQ(::pclose(check), 0);
  int w = 0, h = 0, red = 0, green = 0, blue = 0, alpha = 0;
  // The line has the form "96x72 200,0,0,255": the size, then one pixel's four channels, six
  // numbers in all.
  ASSERT_EQ(std::sscanf(line, "%dx%d %d,%d,%d,%d", &w, &h, &red, &green, &blue, &alpha), 6) << line;
  // No size was set on this renderer, so the picture has the default one.
  EXPECT_EQ(w, 96);
  EXPECT_EQ(h, 72);
  // The ball in the middle takes the material's red.
  EXPECT_GT(red, 150);
  EXPECT_EQ(green, 0);
  EXPECT_EQ(blue, 0);
  EXPECT_EQ(alpha, 255);
}

}  // namespace
