// The parameter layouts of older tnmat/tnopt files, translated into the current ones while a file
// is read: per class and file version, parameters move to user data, are renamed or erased. After
// the translation every plugin read goes through upgradeLegacyPlugin.
#pragma once

#include "scene/XmlSearch.h"

namespace TarnCef {

class Plugin;

// Translates the plugin just read (it belongs to the reader's helper scene) from the file version;
// the plugin element is where the file's own parameters are looked up again where a row needs
// them. An upgrade that fails is reported on the debugger output ("Trouble upgrading from xml
// for <name>") and changes nothing else.
void translateLegacyAsset(Plugin& plugin, int fileVersion, const XmlNode* tarnplugin);

}  // namespace TarnCef
