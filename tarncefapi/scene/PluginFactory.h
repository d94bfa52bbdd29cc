// Creating plugins of a class from the plugin metadata: a free name, the class's category as the
// type, every key with a textual default set to it, and for three material classes the standard
// child plugins the renderer expects.
//
// Two rules make names unique in the scene model; the factory's is a plain counter appended to the
// wanted name ("/Mat", "/Mat1", "/Mat2"), unlike the "#<n>" rule of copies and merges.
#pragma once

#include <string>

namespace TarnCef {

class Plugin;
class PluginContainer;

// The wanted name ("/" + class when empty, "/" put in front when missing, sanitised) when the
// container does not have it, else that name followed by the first free counter 1, 2, ...
void uniqueFactoryName(const std::string& className, const std::string& wantedName,
                       PluginContainer& container, std::string& outName);

// A bare plugin of the class (type from the metadata, no defaults) under uniqueFactoryName; false
// when the metadata has no such class or the name is not valid.
bool newPluginFromMeta(const std::string& className, const std::string& wantedName, bool noExport,
                       PluginContainer& container, std::string& outName);

// newPluginFromMeta, then every "params" and "userData" key with its default text (a default the
// value check refuses leaves the key absent), then the texture-frame refresh. False, nothing
// created, when the class has no "params" object.
bool createPluginWithDefaults(const std::string& className, const std::string& wantedName,
                              bool noExport, PluginContainer& container, std::string& outName);

// For a reader that makes its plugins under the names it reads: the plugin of the class under
// exactly that name, as createPluginWithDefaults makes it when the container does not hold the
// name. Only for a plain name with its "/" and a class made by its defaults alone (none of the
// three below, no texture-frame keys); null otherwise, or with `nameTaken` set when the container
// already holds the name. A caller takes the general way on null.
Plugin* createNamedPluginWithDefaults(const std::string& className, const std::string& name,
                                      PluginContainer& container, bool& nameTaken);

// The three classes with children. The child is made under the parent's final name plus
// "/TarnBRDF" (BRDFTarnMtl) or "/TexFresnel" (TexFresnel) and linked through the parent's "brdfs"
// (as a list), "brdf" or "transparency_tex". MtlZEMKOR also gets a random "material_id_color",
// children or not. The result is the child's; when the child cannot be made the parent is removed
// again, so a failed creation leaves nothing behind.
bool createMtlZEMKOR(const std::string& wantedName, bool noExport, PluginContainer& container,
                     std::string& outName, bool withoutChildren);
bool createMtlSingleBRDF(const std::string& wantedName, bool noExport, PluginContainer& container,
                         std::string& outName, bool withoutChildren);
bool createBRDFReflection(const std::string& wantedName, bool noExport, PluginContainer& container,
                          std::string& outName, bool withoutChildren);

// The special factory of the class, or createPluginWithDefaults for every other class. The out
// name receives the name used. False when the metadata has no such class.
bool createPluginOfClass(const std::string& className, const std::string& wantedName, bool noExport,
                         PluginContainer& container, std::string& outName, bool withoutChildren);

// The "material_id_color" text of a new MtlZEMKOR: three values of the C runtime generator scaled
// into [0, 1], the first for blue, the second for green, the third for red.
std::string randomMaterialIdColor();

// The JSON prototype of a class: {"class", "params", "type", "userData"} with the metadata's
// "type" and each key's "defaultValue" copied as JSON values (null when absent), keys in ascending
// order, no white space. False when the metadata has no such class.
bool buildPluginPrototype(const std::string& className, std::string& out);

}  // namespace TarnCef
