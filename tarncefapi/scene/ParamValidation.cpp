#include "scene/ParamValidation.h"

#include "scene/Plugin.h"
#include "scene/PluginMeta.h"
#include "scene/ValueText.h"

namespace TarnCef {

bool validateParamValue(const Plugin& plugin, const std::string& key, const std::string& value,
                        bool answerWithoutMeta) {
  const ParamInfo* meta = getPluginMeta(plugin.className(), key);
  if (!meta) return answerWithoutMeta;
  if (value.empty() && !meta->isPluginReference) return meta->type == "string";
  if (meta->type == "float" || meta->type == "double") {
    double number = 0.0;
    return textToDouble(value, number);
  }
  if (meta->type == "integer" || meta->type == "bool") {
    int number = 0;
    return textToInt(value, number);
  }
  return true;
}

}  // namespace TarnCef
