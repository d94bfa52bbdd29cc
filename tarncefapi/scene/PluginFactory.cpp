// Placeholder until the plugin factory lands: creation by class is refused.
#include "scene/PluginFactory.h"

#include "scene/DebugOutput.h"

namespace TarnCef {

bool createPluginOfClass(const std::string& className, const std::string& /*wantedName*/, bool /*noExport*/,
                         PluginContainer& /*container*/, std::string& /*outName*/, bool /*withoutChildren*/)
{
    debugOutput("Plugin factory not available: cannot create " + className);
    return false;
}

bool buildPluginPrototype(const std::string& className, std::string& /*out*/)
{
    debugOutput("Plugin factory not available: no prototype of " + className);
    return false;
}

}  // namespace TarnCef
