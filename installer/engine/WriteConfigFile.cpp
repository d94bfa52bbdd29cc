// writeConfigFile: the answers of an installation saved as a configuration file (config.xml), which
// the configFile switch reads back to repeat the installation unattended.
//
//   <DefValues>
//    <Value Name="INSTALLDIR" DataType="literal">C:\Program Files\Tarn</Value>
//   </DefValues>
//
// Values are saved with the DataType "literal": read back, each is stored as it stands. (Saved as a
// "value" template, a value holding "$" and a name would be expanded again, and lost when that name
// is not defined.)
#include "engine/Installer.h"
#include "tutils/PXML.h"

int Installer::writeConfigFile(const char* path) {
  if (!path) return -1;
  PXML document;
  const int root = document.setPathText(-1, "DefValues", nullptr, false);
  if (root < 0) return 1;
  for (const VariableRecord& variable : variables) {
    if (!isVariableIncluded(variable.name.c_str(), 2)) continue;
    const int value = document.setPathText(root, "Value", variable.value.c_str(), true);
    if (value < 0) return 1;
    document.setAttribute(value, "Name", variable.name.c_str());
    document.setAttribute(value, "DataType", "literal");
  }
  return document.saveFile(path);
}
