// RenderableObject::ExportTexturesToRenderer: one material per texture of the content, under the
// MtlMulti "N/Material" (ids 0, 1, ... in "ids_list", references in "mtls_list"):
//
//   N/Material<i>                       MtlSingleBRDF  "brdf" -> the BRDFTarnMtl
//   N/Material<i>/UVWGenChannel         UVWGenChannel  "use_double_sided_mode" 1
//   N/Material<i>/BRDFTarnMtl           BRDFTarnMtl    "opacity" and "diffuse" (with their layer)
//   N/Material<i>/RawBitmapBufferAlpha  the opacity pixels, with the opacity layer's own size
//   N/Material<i>/TexBitmapAlpha        "bitmap", "uvwgen"
//   N/Material<i>/TexAColorOp           "color_a" -> TexBitmapAlpha; "<name>::intensity" is the
//                                       BRDF's "opacity"
//   N/Material<i>/RawBitmapBuffer       the colour pixels
//   N/Material<i>/TexBitmap             "bitmap", "uvwgen"; the BRDF's "diffuse"
//
// A layer that cannot be read, or holds fewer pixels than its width times its height, is treated
// as missing: no plugins of its kind.
#include "pim/FillBitmapBuffer.h"
#include "pim/RenderableObject.h"
#include "pim/RpcPlugins.h"

#include "rendersdk/TarnRenderer.h"
#include "rendersdk/TarnSdkApi.h"

#include "rpc/RPCapi.h"

#include <memory>
#include <vector>

namespace ArchVisionPluginSample {

namespace {

// One layer read from a texture; the block is freed with delete[].
struct LayerPixels {
  std::unique_ptr<unsigned char[]> pixels;
  int byteCount = 0;
  int width = 0;
  int height = 0;
  bool usable = false;

  LayerPixels(RPCapi::Texture& texture, int layer) {
    if (!texture.hasLayer(layer)) return;
    unsigned char* block = nullptr;
    byteCount = texture.readLayer(block, 1, layer, 2, width, height);
    pixels.reset(block);
    usable = pim::layerHoldsImage(pixels.get(), byteCount, width, height,
                                  layer == RPCapi::kOpacityLayer);
  }
};

// The buffer filled with the layer and the TexBitmap that reads it through the UVW generator;
// the TexBitmap.
pim::RpcPlugin bitmapPlugins(Tarn::TarnRenderer& renderer, const std::string& base,
                             const char* bufferSuffix, const char* bitmapSuffix,
                             const LayerPixels& layer, bool opacity, const pim::RpcPlugin& uvwgen) {
  const pim::RpcPlugin buffer = pim::newRpcPlugin(renderer, base + bufferSuffix, "RawBitmapBuffer");
  if (buffer.made) {
    pim::fillBitmapBuffer(buffer.plugin, layer.width, layer.height, layer.pixels.get(),
                          layer.byteCount, opacity);
  }
  const pim::RpcPlugin bitmap = pim::newRpcPlugin(renderer, base + bitmapSuffix, "TexBitmap");
  bitmap.set("bitmap", buffer.reference());
  bitmap.set("uvwgen", uvwgen.reference());
  return bitmap;
}

// The material of one texture; a reference to its MtlSingleBRDF.
Tarn::Value textureMaterial(Tarn::TarnRenderer& renderer, const std::string& base,
                            RPCapi::Texture& texture) {
  const LayerPixels colour(texture, RPCapi::kColourLayer);
  const LayerPixels opacity(texture, RPCapi::kOpacityLayer);

  const pim::RpcPlugin uvwgen =
      pim::newRpcPlugin(renderer, base + "/UVWGenChannel", "UVWGenChannel");
  uvwgen.set("use_double_sided_mode", Tarn::Value::integer(1));
  const pim::RpcPlugin brdf = pim::newRpcPlugin(renderer, base + "/BRDFTarnMtl", "BRDFTarnMtl");
  const pim::RpcPlugin material = pim::newRpcPlugin(renderer, base, "MtlSingleBRDF");
  material.set("brdf", brdf.reference());

  if (opacity.usable) {
    const pim::RpcPlugin bitmap = bitmapPlugins(renderer, base, "/RawBitmapBufferAlpha",
                                                "/TexBitmapAlpha", opacity, true, uvwgen);
    const pim::RpcPlugin op = pim::newRpcPlugin(renderer, base + "/TexAColorOp", "TexAColorOp");
    op.set("color_a", bitmap.reference());
    const char* opName =
        brdf.made ? TarnSdkApi.Tarn_TarnRenderer_getPluginName(renderer.handle(), op.plugin.id)
                  : nullptr;
    if (opName && *opName) {
      const std::string output = std::string(opName) + "::intensity";
      TarnSdkApi.Tarn_TarnRenderer_setPropertyValueByID(
          renderer.handle(), brdf.plugin.id, "opacity", output.c_str(), renderer.autoCommitFlag());
    }
  }
  if (colour.usable) {
    const pim::RpcPlugin bitmap =
        bitmapPlugins(renderer, base, "/RawBitmapBuffer", "/TexBitmap", colour, false, uvwgen);
    brdf.set("diffuse", bitmap.reference());
  }
  return material.reference();
}

}  // namespace

bool RenderableObject::ExportTexturesToRenderer(Tarn::TarnRenderer* renderer,
                                                const std::string* name, Vector3d& vector,
                                                int& count, RPCapi::Texture**& textures,
                                                RPCapi::TextureMesh*& textureMesh) {
  count = 0;
  textures = nullptr;
  textureMesh = nullptr;
  if (!mInstance || !renderer || !name) return false;
  if (!mInstance->textures(vector.x, vector.y, vector.z, count, textures, textureMesh) ||
      count < 0 || (count > 0 && !textures)) {
    // A failure hands nothing on: whatever came with it is freed here.
    if (textures) {
      for (int i = 0; i < count; ++i) delete textures[i];
      delete[] textures;
    }
    delete textureMesh;
    count = 0;
    textures = nullptr;
    textureMesh = nullptr;
    return false;
  }

  const std::string multiName = *name + "/Material";
  const pim::RpcPlugin multi = pim::newRpcPlugin(*renderer, multiName, "MtlMulti");
  std::vector<Tarn::Value> materials;
  std::vector<int32_t> ids;
  for (int i = 0; i < count; ++i) {
    if (textures[i]) {
      materials.push_back(textureMaterial(*renderer, multiName + std::to_string(i), *textures[i]));
    } else {
      materials.push_back(Tarn::Value::plugin(Tarn::RenderPlugin()));
    }
    ids.push_back(i);
  }
  multi.set("mtls_list", Tarn::Value::list(std::move(materials)));
  multi.set("ids_list", Tarn::Value::integerList(std::move(ids)));
  return count != 0;
}

}  // namespace ArchVisionPluginSample
