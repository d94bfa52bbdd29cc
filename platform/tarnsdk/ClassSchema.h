// The plugin classes the stand-in renderer knows, read once from "TarnSDKClasses.json" beside the
// library: an object of class name -> array of properties, each [name, type code] for a single
// value or [name, type code, element count] for a list. The schema lives for the rest of the
// process; its records are the property definitions handed to callers.
#pragma once

#include "TarnSdkTypes.h"

#include <map>
#include <string>
#include <vector>

struct TarnSdkPropertyDefinition {
  std::string name;
  int type = -1;
  int elements = -1;
};

namespace tarnsdk {

struct SchemaClass {
  std::string name;
  std::map<std::string, TarnSdkPropertyDefinition> properties;
  std::vector<std::string> propertyOrder;  // as listed in the file
};

// The class of a name, or null. The first call reads the file; a file that is missing or not
// valid gives an empty schema.
const SchemaClass* findClass(const std::string& name);
const TarnSdkPropertyDefinition* findProperty(const SchemaClass* cls, const std::string& property);

// The folder of the library's own file.
std::string libraryFolder();

}  // namespace tarnsdk
