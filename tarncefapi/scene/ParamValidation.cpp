/*
 * Decides whether a text may stand under a key. The overload taking a plugin looks up the metadata
 * by class name and passes it to the other, which holds the rules.
 */
#include "scene/ParamValidation.h"

#include "scene/Plugin.h"
#include "scene/PluginMeta.h"
#include "scene/ValueText.h"

#include <string_view>

namespace TarnCef {

bool validateParamValue(const Plugin& plugin, const std::string& key, const std::string& value,
                        bool answerWithoutMeta) {
  return validateParamValue(getPluginMeta(plugin.className(), key), value, answerWithoutMeta);
}

bool validateParamValue(const ParamInfo* meta, const std::string& value, bool answerWithoutMeta) {
  if (!meta) return answerWithoutMeta;
  const std::string_view type = meta->type;
  // An empty plugin reference passes this line and is judged by its type below.
  if (value.empty() && !meta->isPluginReference) return type == "string";
  if (type == "float" || type == "double") {
    return readsAsDouble(value);
  }
  if (type == "integer" || type == "bool") {
    return readsAsInt(value);
  }
  return true;
}

}  // namespace TarnCef
