// Writing plugins as compact plugin JSON.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace TarnCef {

class Plugin;

// The text escaped as the inside of a JSON string (byte-wise).
std::string jsonEscape(std::string_view text);

// "{" then "<name>":<plugin object> for each plugin in list order, joined by ",", then "}".
void pluginsToJsonObject(const std::vector<Plugin*>& plugins, std::string& out);

}  // namespace TarnCef
