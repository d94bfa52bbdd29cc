// Placeholder until the plugin JSON reader lands: every read fails with an error text.
#include "scene/PluginJsonReader.h"

namespace TarnCef {

bool parsePluginJson(const std::string& /*text*/, bool /*createWhenMissing*/, bool /*noExport*/,
                     PluginContainer& /*container*/, std::string& outMainName, bool /*updateMode*/)
{
    outMainName = "Plugin JSON reading is not available [parsePluginJson]";
    return false;
}

}  // namespace TarnCef
