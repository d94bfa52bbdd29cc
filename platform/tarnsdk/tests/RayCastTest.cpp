// Pictures of scenes with meshes: the stand-in SDK ray casts its nodes instead of drawing the
// ball.
#include "BoundSdk.h"
#include "tarnsdk/SdkImage.h"
#include "tarnsdk/TarnSdkTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using tarnsdk_tests::sdk;

using Rgb = std::array<int, 3>;

// A square of side 2 around the origin in the z = 0 plane, as two triangles.
constexpr const char* kSquareVertices =
    "List(Vector(-1, -1, 0), Vector(1, -1, 0), Vector(1, 1, 0), Vector(-1, 1, 0))";
constexpr const char* kSquareFaces = "List(0, 1, 2, 0, 2, 3)";

std::string translation(float x, float y, float z) {
  return "Transform(Matrix(Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)), Vector(" +
         std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(z) + "))";
}

class TarnSdkRayCastTest : public ::testing::Test {
 protected:
  void SetUp() override {
    allocations_ = sdk().TarnSdkTest_liveAllocations();
    TarnSdkRendererOptions options{};
    int64_t code = -1;
    r_ = sdk().Tarn_TarnRenderer_create(&options, &code);
    ASSERT_NE(r_, nullptr);
  }
  void TearDown() override {
    sdk().Tarn_TarnRenderer_release(r_);
    EXPECT_EQ(sdk().TarnSdkTest_liveAllocations(), allocations_);
  }
  int64_t make(const std::string& name, const char* cls) {
    int64_t id = -1;
    EXPECT_EQ(sdk().Tarn_TarnRenderer_newPlugin(r_, name.c_str(), cls, 1, &id), 0) << name;
    return id;
  }
  void set(int64_t id, const char* property, const std::string& text) {
    EXPECT_EQ(sdk().Tarn_TarnRenderer_setPropertyValueByID(r_, id, property, text.c_str(), 1), 0)
        << property << " = " << text;
  }
  // A node drawing a mesh in a material of the colour, moved by the transform text.
  int64_t node(const std::string& name, const char* vertices, const char* faces, const char* colour,
               const std::string& transform) {
    int64_t brdf = make(name + "/Brdf", "BRDFTarnMtl");
    set(brdf, "diffuse", colour);
    set(make(name + "/Material", "MtlSingleBRDF"), "brdf", name + "/Brdf");
    int64_t mesh = make(name + "/Mesh", "GeomStaticMesh");
    set(mesh, "vertices", vertices);
    set(mesh, "faces", faces);
    int64_t id = make(name, "Node");
    set(id, "geometry", name + "/Mesh");
    set(id, "material", name + "/Material");
    set(id, "transform", transform);
    return id;
  }
  // A camera at (0, 0, 10) looking down -Z with the given horizontal field of view.
  void camera(const char* fov) {
    int64_t view = make("/RenderView", "RenderView");
    set(view, "transform", translation(0, 0, 10));
    set(view, "fov", fov);
  }
  // The picture's pixels at the points (column, row); the picture must have the size given.
  std::vector<Rgb> picture(const std::vector<std::array<int, 2>>& at,
                           int width = tarnsdk::kImageWidth, int height = tarnsdk::kImageHeight) {
    TarnSdkImage* image = sdk().Tarn_TarnRenderer_getImage(r_);
    EXPECT_NE(image, nullptr);
    std::vector<Rgb> out;
    if (!image) return out;
    EXPECT_EQ(image->width, width);
    EXPECT_EQ(image->height, height);
    if (image->width != width || image->height != height) {
      sdk().C_memory_free(image);
      return out;
    }
    // Four floats a pixel in display form, taken as the bytes a PNG gets.
    const auto* pixels = reinterpret_cast<const float*>(image + 1);
    auto byte = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    for (const auto& p : at) {
      const float* px = pixels + (size_t(p[1]) * size_t(image->width) + size_t(p[0])) * 4;
      out.push_back({byte(px[0]), byte(px[1]), byte(px[2])});
    }
    sdk().C_memory_free(image);
    return out;
  }

  TarnSdkRenderer* r_ = nullptr;
  long allocations_ = 0;
};

constexpr int kW = tarnsdk::kImageWidth, kH = tarnsdk::kImageHeight;
const std::array<int, 2> kCentre{kW / 2, kH / 2}, kCorner{0, 0};

bool isGrey(const Rgb& c) { return c[0] == c[1] && c[1] == c[2]; }

TEST_F(TarnSdkRayCastTest, AQuadFacingTheCameraShowsItsColourOnTheBackdrop) {
  // Both from a RenderView and from the default camera, which looks at the meshes along -Z.
  for (bool view : {true, false}) {
    SCOPED_TRACE(view ? "RenderView" : "default camera");
    ASSERT_EQ(sdk().Tarn_TarnRenderer_reset(r_, 0), 0);
    node("/Quad", kSquareVertices, kSquareFaces, "Color(1, 0, 0)", translation(0, 0, 0));
    if (view) camera("0.5");
    const auto px = picture({kCentre, kCorner});
    ASSERT_EQ(px.size(), 2u);
    EXPECT_GT(px[0][0], 150) << "the quad's red, lit";
    EXPECT_EQ(px[0][1], 0);
    EXPECT_EQ(px[0][2], 0);
    EXPECT_TRUE(isGrey(px[1])) << "the backdrop at the corner";
    EXPECT_GT(px[1][0], 0);
  }
}

TEST_F(TarnSdkRayCastTest, NodesOutOfViewOrHiddenLeaveTheBackdrop) {
  // Beside the view, behind the camera, and hidden: no colour anywhere, nor the ball.
  camera("0.5");
  node("/Moved", kSquareVertices, kSquareFaces, "Color(1, 0, 0)", translation(40, 0, 0));
  node("/Behind", kSquareVertices, kSquareFaces, "Color(0, 1, 0)", translation(0, 0, 20));
  const int64_t hidden =
      node("/Hidden", kSquareVertices, kSquareFaces, "Color(0, 0, 1)", translation(0, 0, 0));
  set(hidden, "visible", "0");
  std::vector<std::array<int, 2>> points;
  for (int y = 0; y < kH; y += 7)
    for (int x = 0; x < kW; x += 7) points.push_back({x, y});
  const auto px = picture(points);
  for (size_t i = 0; i < px.size(); ++i)
    EXPECT_TRUE(isGrey(px[i])) << "at " << points[i][0] << "," << points[i][1];
}

TEST_F(TarnSdkRayCastTest, TheNearerOfTwoOverlappingQuadsIsSeen) {
  camera("0.5");
  // The far one is added first and is bigger, so that it also shows beside the near one.
  node("/Far", "List(Vector(-3, -3, 0), Vector(3, -3, 0), Vector(3, 3, 0), Vector(-3, 3, 0))",
       kSquareFaces, "Color(0, 1, 0)", translation(0, 0, -2));
  node("/Near", kSquareVertices, kSquareFaces, "Color(1, 0, 0)", translation(0, 0, 1));
  const auto px = picture({kCentre, {kW / 2 + 24, kH / 2}});
  ASSERT_EQ(px.size(), 2u);
  EXPECT_GT(px[0][0], 150);
  EXPECT_EQ(px[0][1], 0) << "the near red quad hides the green one";
  EXPECT_EQ(px[1][0], 0);
  EXPECT_GT(px[1][1], 150) << "the far quad beside the near one";
}

TEST_F(TarnSdkRayCastTest, FacesWithIndicesOutOfRangeAreSkipped) {
  camera("0.5");
  // The first triangle (lower right half) is sound; the others name missing corners.
  node("/Quad", kSquareVertices, "List(0, 1, 2, 0, 2, 4, -1, 2, 3, 2147483647, 0, 1, 3)",
       "Color(1, 0, 0)", translation(0, 0, 0));
  const auto px = picture({{kW / 2 + 6, kH / 2 + 6}, {kW / 2 - 6, kH / 2 - 6}});
  ASSERT_EQ(px.size(), 2u);
  EXPECT_GT(px[0][0], 150);
  EXPECT_EQ(px[0][1], 0);
  EXPECT_TRUE(isGrey(px[1])) << "the skipped triangles leave the backdrop";
}

TEST_F(TarnSdkRayCastTest, MultiMaterialsColourFacesByTheirMaterialIds) {
  camera("0.5");
  const int64_t quad =
      node("/Quad", kSquareVertices, kSquareFaces, "Color(1, 1, 1)", translation(0, 0, 0));
  for (const char* c : {"Red", "Blue"}) {
    int64_t brdf = make(std::string("/") + c, "BRDFTarnMtl");
    set(brdf, "diffuse", c[0] == 'R' ? "Color(1, 0, 0)" : "Color(0, 0, 1)");
  }
  int64_t multi = make("/Multi", "MtlMulti");
  set(multi, "mtls_list", "List(/Red, /Blue)");
  set(multi, "ids_list", "List(7, 3)");
  set(sdk().Tarn_TarnRenderer_getPluginID(r_, "/Quad/Mesh"), "face_mtlIDs", "List(3, 7)");
  set(quad, "material", "/Multi");
  // Lower right: the first triangle (id 3, blue); upper left: the second (id 7, red).
  const auto px = picture({{kW / 2 + 6, kH / 2 + 6}, {kW / 2 - 6, kH / 2 - 6}});
  ASSERT_EQ(px.size(), 2u);
  EXPECT_EQ(px[0][0], 0);
  EXPECT_GT(px[0][2], 150);
  EXPECT_GT(px[1][0], 150);
  EXPECT_EQ(px[1][2], 0);
}

TEST_F(TarnSdkRayCastTest, ANodeWithoutMeshDataKeepsTheBall) {
  // A swatch scene whose meshes are still empty: the ball in the first material's colour.
  int64_t brdf = make("/Brdf", "BRDFTarnMtl");
  set(brdf, "diffuse", "Color(0, 1, 0)");
  make("/Mesh", "GeomStaticMesh");
  int64_t n = make("/Node", "Node");
  set(n, "geometry", "/Mesh");
  const auto px = picture({kCentre});
  ASSERT_EQ(px.size(), 1u);
  EXPECT_EQ(px[0][0], 0);
  EXPECT_GT(px[0][1], 150);
}

// The pictures take the size the host sets: the scene drawn at that size (a quad facing the camera
// covers the same share of the picture), the ball of a scene without meshes too. A size the
// stand-in cannot draw is refused, and the size set before stays.
TEST_F(TarnSdkRayCastTest, PicturesTakeTheSizeTheHostSets) {
  constexpr int kWidth = 320, kHeight = 180;
  camera("0.5");
  node("/Quad", kSquareVertices, kSquareFaces, "Color(1, 0, 0)", translation(0, 0, 0));
  ASSERT_EQ(sdk().Tarn_TarnRenderer_setImageSizeEx(r_, kWidth, kHeight, 3), 0);
  const struct {
    int width, height;
  } refused[] = {{0, kHeight}, {kWidth, 0}, {-kWidth, kHeight}, {65536, 65536}, {1, 1 << 30}};
  for (const auto& size : refused) {
    EXPECT_EQ(sdk().Tarn_TarnRenderer_setImageSizeEx(r_, size.width, size.height, 3), -1)
        << size.width << " x " << size.height;
  }
  // The quad spans 2 of the 2 * 10 * tan(0.25) units the view holds across: about 125 of the
  // 320 pixels, around the centre.
  const std::array<int, 2> centre{kWidth / 2, kHeight / 2}, inside{kWidth / 2 + 55, kHeight / 2},
      beside{kWidth / 2 + 70, kHeight / 2}, corner{kWidth - 1, kHeight - 1};
  const auto px = picture({centre, inside, beside, corner}, kWidth, kHeight);
  ASSERT_EQ(px.size(), 4u);
  for (const Rgb& red : {px[0], px[1]}) {
    EXPECT_GT(red[0], 150);
    EXPECT_EQ(red[1], 0);
  }
  EXPECT_TRUE(isGrey(px[2])) << "the backdrop beside the quad";
  EXPECT_TRUE(isGrey(px[3]));

  ASSERT_EQ(sdk().Tarn_TarnRenderer_reset(r_, 0), 0);
  int64_t brdf = make("/Brdf", "BRDFTarnMtl");
  set(brdf, "diffuse", "Color(0, 0, 1)");
  const auto ball = picture({centre, {0, 0}}, kWidth, kHeight);
  ASSERT_EQ(ball.size(), 2u);
  EXPECT_GT(ball[0][2], 150) << "the ball in the middle";
  EXPECT_TRUE(isGrey(ball[1]));
}

}  // namespace
