// Utility exports of the C interface: the focal-length estimate, file tests, the conversion of
// tnmat XML to plugin JSON, the plugin metadata file and a metadata query, and the message pump.
#include "scene/exports/EstimateFocalLength.h"
#include "scene/exports/ExportCall.h"
#include "scene/exports/HandleObjects.h"

#include "scene/FileHelpers.h"
#include "scene/HelperScene.h"
#include "scene/PluginJsonWriter.h"
#include "scene/PluginMeta.h"
#include "scene/PluginsJsonText.h"

#include "plat/File.h"
#include "plat/FileHandle.h"
#include "plat/FileOps.h"

using TarnCef::cBool;
using TarnCef::exportCall;

namespace {

// The name of the private scene of one XML conversion.
constexpr const char* kConverterSceneName = "@@@@dummy_xml_converter@@@@";

}  // namespace

extern "C" {

void TarnCef_pumpMessage(void) noexcept {}

double TarnCef_utilsEstimateFocalLength(double fieldOfView, double focusDistance,
                                        double filmFactor) noexcept {
  return TarnCef::estimateFocalLength(fieldOfView, focusDistance, filmFactor);
}

TarnCefBool TarnCef_utilsFileExists(const char* path) noexcept {
  if (!path) return 0;
  return exportCall(__func__, TarnCefBool{0},
                    [&] { return cBool(TarnCef::canOpenForReading(path)); });
}

TarnCefBool TarnCef_utilsFileReadable(const char* path) noexcept {
  if (!path) return 0;
  // A folder that exists, or a file that opens for reading.
  return exportCall(__func__, TarnCefBool{0}, [&] {
    return cBool(plat::isDirectory(path) || TarnCef::canOpenForReading(path));
  });
}

TarnCefBool TarnCef_utilsFileWritable(const char* path) noexcept {
  if (!path) return 0;
  return exportCall(__func__, TarnCefBool{0}, [&] {
    const bool existed = plat::exists(path);
    plat::FileHandle file(plat::openFile(path, "a"));
    if (!file) return cBool(false);
    file.reset();
    if (!existed) plat::removeFile(path);
    return cBool(true);
  });
}

TarnCefBool TarnCef_utilsXmlToJSON(const char* xml, TarnCefString out) noexcept {
  if (!xml || !TarnCef::liveHandle(out)) return 0;
  return exportCall(__func__, TarnCefBool{0}, [&] {
    // A private scene per conversion: conversions on several threads never meet, and no scene of
    // the host is touched.
    const TarnCef::SceneRef helper(new TarnCef::HelperScene(kConverterSceneName));
    std::string mainName;
    std::string json;
    const bool converted = helper->loadXml(xml, mainName, false) &&
                           TarnCef::getPluginFullJsonString(*helper, mainName, json);
    out->text = converted ? std::move(json) : std::string();
    return cBool(converted);
  });
}

TarnCefBool TarnCef_utilsGetPluginsJSON(TarnCefString out) noexcept {
  if (!TarnCef::liveHandle(out)) return 0;
  return exportCall(__func__, TarnCefBool{0}, [&] {
    std::string text;
    if (!TarnCef::loadPluginsJsonText(text)) return cBool(false);
    out->text = std::move(text);
    return cBool(true);
  });
}

TarnCefBool TarnCef_utilsGetLimitedMeta(const char* className, const char* param,
                                        TarnCefBool* isPluginReference,
                                        TarnCefBool* isList) noexcept {
  if (!className || !param || !isPluginReference || !isList) return 0;
  return exportCall(__func__, TarnCefBool{0}, [&] {
    const TarnCef::ParamInfo* info = TarnCef::getPluginMeta(className, param);
    if (!info) return cBool(false);
    *isPluginReference = cBool(info->isPluginReference);
    *isList = cBool(info->isList);
    return cBool(true);
  });
}

}  // extern "C"
