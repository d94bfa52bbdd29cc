// Fuzzer of the tnmat/tnopt reader: any text must load or be refused, never crash, leak, hang or
// read outside the input; a refused load leaves the scene as it was. The metadata of the scene
// tests lies beside the program.
#include "scene/Scene.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TarnCef::Scene* const scene = [] {
    auto* made = new TarnCef::Scene("fuzz");
    made->addRef();
    return made;
  }();
  scene->clear();
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string mainName;
  if (!scene->loadXml(text, mainName, false)) {
    std::string json;
    scene->getPluginsJson(json);
    if (json != "{}") std::abort();  // a failed load changed the scene
    return 0;
  }
  // Read again over what is there: the update merge.
  scene->updateXml(text, mainName, false);
  return 0;
}
