// The value check behind a container's setParam and setUserData.
#pragma once

#include <string>

namespace TarnCef {

class Plugin;
struct ParamInfo;

// Checks a value against the metadata of the plugin's class and the key: without metadata the
// given answer; an empty value only for a "string" key or a plugin reference; a "float" or "double"
// value must read as a double, an "integer" or "bool" value as an int; other types take any text.
bool validateParamValue(const Plugin& plugin, const std::string& key, const std::string& value,
                        bool answerWithoutMeta);

// The same check for a key whose metadata was already looked up (null: none).
bool validateParamValue(const ParamInfo* meta, const std::string& value, bool answerWithoutMeta);

}  // namespace TarnCef
