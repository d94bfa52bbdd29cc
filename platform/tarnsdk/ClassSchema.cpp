/*
 * Loads the class table from a JSON file in the library's own folder and answers lookups from it.
 * Loading happens once, on the first class lookup, even when several threads ask together. The
 * table is not changed or freed afterwards, so the pointers returned stay valid until the process
 * ends.
 */
#include "ClassSchema.h"

#include <picojson.h>

#include <dlfcn.h>

#include <fstream>
#include <mutex>
#include <sstream>

namespace tarnsdk {

namespace {

constexpr const char* kSchemaFile = "TarnSDKClasses.json";

using Schema = std::map<std::string, SchemaClass>;

// Adds one entry to the class: ["size", 1] leaves elements at -1, ["size", 1, 4] sets it to 4. A
// name listed twice is refused.
bool readProperty(const picojson::value& entry, SchemaClass& cls) {
  if (!entry.is<picojson::array>()) return false;
  const auto& a = entry.get<picojson::array>();
  if (a.size() < 2 || a.size() > 3 || !a[0].is<std::string>() || !a[1].is<double>()) return false;
  TarnSdkPropertyDefinition def;
  def.name = a[0].get<std::string>();
  def.type = static_cast<int>(a[1].get<double>());
  if (a.size() == 3) {
    if (!a[2].is<double>()) return false;
    def.elements = static_cast<int>(a[2].get<double>());
  }
  if (!cls.properties.emplace(def.name, def).second) return false;
  cls.propertyOrder.push_back(def.name);
  return true;
}

Schema* loadSchema() {
  auto* schema = new Schema();  // lives for the process, as the handed-out definitions do
  std::ifstream in(libraryFolder() + "/" + kSchemaFile);
  if (!in) return schema;
  std::stringstream text;
  text << in.rdbuf();
  picojson::value root;
  if (!picojson::parse(root, text.str()).empty() || !root.is<picojson::object>()) return schema;
  for (const auto& [name, props] : root.get<picojson::object>()) {
    if (!props.is<picojson::array>()) continue;
    SchemaClass cls;
    cls.name = name;
    bool ok = true;
    // One bad entry drops the whole class: ok stays false and the entries after it are not parsed.
    // Other classes still load.
    for (const auto& entry : props.get<picojson::array>()) ok = ok && readProperty(entry, cls);
    if (ok) schema->emplace(name, std::move(cls));
  }
  return schema;
}

const Schema& schema() {
  static std::once_flag once;
  static Schema* loaded = nullptr;
  std::call_once(once, [] { loaded = loadSchema(); });
  return *loaded;
}

}  // namespace

const SchemaClass* findClass(const std::string& name) {
  const Schema& s = schema();
  auto it = s.find(name);
  return it == s.end() ? nullptr : &it->second;
}

const TarnSdkPropertyDefinition* findProperty(const SchemaClass* cls, const std::string& property) {
  if (!cls) return nullptr;
  auto it = cls->properties.find(property);
  return it == cls->properties.end() ? nullptr : &it->second;
}

std::string libraryFolder() {
  Dl_info info;
  // dladdr, given a function of this library, reports the file that holds it.
  if (!::dladdr(reinterpret_cast<const void*>(&libraryFolder), &info) || !info.dli_fname)
    return ".";
  std::string file = info.dli_fname;
  size_t slash = file.rfind('/');
  return slash == std::string::npos ? "." : file.substr(0, slash);
}

}  // namespace tarnsdk
