// Placeholder until the plugin JSON writer lands: records are written as empty objects.
#include "scene/PluginJsonWriter.h"

#include "scene/Plugin.h"

namespace TarnCef {

std::string jsonEscape(std::string_view text)
{
    return std::string(text);
}

void Plugin::toJson(std::string& out) const
{
    out = "{}";
}

void pluginsToJsonObject(const std::vector<Plugin*>& /*plugins*/, std::string& out)
{
    out = "{}";
}

}  // namespace TarnCef
