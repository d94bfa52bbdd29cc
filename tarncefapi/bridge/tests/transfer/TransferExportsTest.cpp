// The transfer's functions of the C interface: present in tarncefapi.so, and their answers for the
// cases the exports decide themselves.
#include "TransferFixture.h"

#include "TarnCef.h"
#include "plat/testing/HostTool.h"
#include "rendersdk/RenderPlugin.h"
#include "rendersdk/TarnSdkApi.h"

#include <set>
#include <sstream>

namespace transfer_testing {
namespace {

TEST(TransferExports, TheSharedLibraryExportsThem) {
  auto nm = plat::testing::runHostTool({"nm", "-D", "--defined-only", TARNCEF_LIBRARY});
  ASSERT_EQ(nm.exitCode, 0) << nm.err;
  std::set<std::string> defined;
  std::istringstream lines(nm.out);
  for (std::string address, kind, name; lines >> address >> kind >> name;) defined.insert(name);
  for (const char* name : {"TarnCef_sceneSetRenderParam", "TarnCef_sceneSetRenderPlugin"})
    EXPECT_EQ(defined.count(name), 1u) << name;
}

TEST_F(TransferTest, ExportsTransferAndRefuseNulls) {
  add("MtlSingleBRDF", "/Mtl", "material", {{"brdf", "/Brdf"}});
  add("BRDFTarnMtl", "/Brdf", "brdf", {{"brdf_type", "2"}});
  EXPECT_EQ(TarnCef_sceneSetRenderPlugin(scene_.get(), renderer_.get(), "/Mtl"), 1);
  EXPECT_EQ(rendered("/Mtl", "brdf"), "/Brdf");
  EXPECT_EQ(TarnCef_sceneSetRenderPlugin(scene_.get(), renderer_.get(), "/None"), 0);
  EXPECT_EQ(TarnCef_sceneSetRenderPlugin(nullptr, renderer_.get(), "/Mtl"), 0);
  EXPECT_EQ(TarnCef_sceneSetRenderPlugin(scene_.get(), nullptr, "/Mtl"), 0);
  EXPECT_EQ(TarnCef_sceneSetRenderPlugin(scene_.get(), renderer_.get(), nullptr), 0);

  const Tarn::RenderPlugin brdf(
      renderer_.get(), TarnSdkApi.Tarn_TarnRenderer_getPluginID(renderer_->handle(), "/Brdf"));
  EXPECT_EQ(TarnCef_sceneSetRenderParam(scene_.get(), renderer_.get(), &brdf, "brdf_type", "5"), 1);
  EXPECT_EQ(rendered("/Brdf", "brdf_type"), "5");
  EXPECT_EQ(TarnCef_sceneSetRenderParam(scene_.get(), renderer_.get(), &brdf, "nothing", "5"), 0);
  EXPECT_EQ(TarnCef_sceneSetRenderParam(scene_.get(), renderer_.get(), nullptr, "brdf_type", "5"),
            0);
}

}  // namespace
}  // namespace transfer_testing
