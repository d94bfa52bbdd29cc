// The cached text of the plugin metadata file next to the library.
#pragma once

#include <string>

namespace TarnCef {

// The whole text of "TarnPlugins.json" in the library's folder, read from the file on the first
// call that finds it non-empty and kept for later calls. False, with the out text untouched, when
// the file cannot be opened. Safe from any thread.
bool loadPluginsJsonText(std::string& out);

}  // namespace TarnCef
