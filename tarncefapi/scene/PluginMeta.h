// The plugin metadata registry: what every parameter and user-data key of every plugin class is
// (value type, list type, handler) and what it defaults to, read from "TarnPlugins.json" next to
// the library.
#pragma once

#include <picojson.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace TarnCef {

// One described key of a plugin class.
struct ParamInfo {
  std::string name;
  std::string type;               // "float", "list", "texture", ...
  std::string listType = "none";  // the element type of a list, else "none"
  std::string handler = "default";
  bool isList = false;
  bool isPluginReference = false;  // the type (for a list: the list type) is not a value type
  bool isUserData = false;
};

// What a plugin class's described keys amount to, for code that asks once per plugin instead of
// once per key.
struct ClassSummary {
  bool hasFrameKeys = false;      // a key has the handler "ColorTexFrameHandler" or
                                  // "FloatTexFrameHandler"
  bool hasReferenceKeys = false;  // a key names plugins (isPluginReference)
  // Those keys with their descriptions, in byte-wise key order.
  std::vector<std::pair<std::string, const ParamInfo*>> referenceKeys;
  // The keys with a texture-frame handler that are not references, in byte-wise key order. Such a
  // parameter holds a colour or a number, or the name of a plugin: its frame, which the refresh
  // points it at, or a texture the refresh takes in. A name there is a link that renames and
  // deletions follow as they follow references (PluginReferences.h), though the key's value type
  // keeps it out of the plugin's dependencies.
  std::vector<std::pair<std::string, const ParamInfo*>> frameKeys;
  // Whether the class has reference keys or frame keys: whether its plugins can link to others.
  bool hasLinkKeys = false;
};

// True for the empty text and for the value types "color", "acolor", "string", "vector",
// "integer", "bool", "float", "double", "transform", "matrix", "componentMatrix",
// "componentTransform" (byte-wise); every other type names a plugin reference.
bool isValueTypeName(std::string_view type);

class PluginMeta {
 public:
  // Reads a metadata file (text mode). Failures are reported on the debugger output and leave the
  // registry empty: a missing file, text that does not parse to an object, a document without a
  // "plugins" object or a numeric "version".
  void load(const std::string& path);
  // The same for a text already read.
  void loadText(const std::string& text);

  // The described keys of one class: key -> description, the views pointing into the
  // descriptions' names.
  struct ClassKeys {
    std::unordered_map<std::string_view, const ParamInfo*> keys;
    ClassSummary summary;
  };

  // The key of a class, or null. The pointer stays valid as long as the registry.
  const ParamInfo* lookupParamInfo(std::string_view className, std::string_view key) const;
  // The keys of a class, or null, for code that looks up many keys of one class; the key among
  // them (none for null keys), as lookupParamInfo finds it.
  const ClassKeys* classKeys(std::string_view className) const;
  static const ParamInfo* lookupParamInfo(const ClassKeys* keys, std::string_view key);
  // The summary of a class's described keys, or null for a class without any.
  const ClassSummary* classSummary(std::string_view className) const;
  // The "version" of the document, -1 when none was read.
  int version() const { return version_; }

  // The class member and its "params" and "userData" objects inside the document (no copy), or
  // null when the document, the class or the section is missing or not an object. Valid as long
  // as the registry holds the document.
  const picojson::object* findClass(const std::string& className) const;
  const picojson::object* findSection(const std::string& className, const char* section) const;

  // The names of the document's classes whose member is an object, in name order.
  std::vector<std::string> classNames() const;

  // Copies of the class member and of its "params" and "userData" objects; false when the
  // document, the class or the section is missing or not an object.
  bool getClass(const std::string& className, picojson::object& out) const;
  bool getClassParams(const std::string& className, picojson::object& out) const;
  bool getClassUserData(const std::string& className, picojson::object& out) const;

  // The number of described keys.
  size_t keyCount() const { return keyCount_; }

 private:
  void clear();
  // Throws std::runtime_error for a document without a "plugins" object or numeric "version".
  void parse(const picojson::object& root);
  void parseParamSection(const std::string& className, const picojson::object& section,
                         bool isUserData);
  // Fills the class summaries once every key is read.
  void summarize();
  bool getSection(const std::string& className, const char* section, picojson::object& out) const;

  picojson::value document_;
  int version_ = -1;
  // Class -> its keys; hashed on both levels, since every typed access and every value check
  // looks a key up. The class views point into the document's own member names, which stay as
  // long as the document; the descriptions are owned by infos_.
  std::unordered_map<std::string_view, ClassKeys> classes_;
  std::vector<std::unique_ptr<ParamInfo>> infos_;
  size_t keyCount_ = 0;
};

// The process-wide registry, read from moduleFolder() + "/TarnPlugins.json" on first use, exactly
// once, whatever the number of threads asking.
const PluginMeta& loadedPluginMeta();

// The metadata of '<class>::<key>' from the process-wide registry (loaded on first use), or null.
const ParamInfo* getPluginMeta(std::string_view className, std::string_view key);

// The summary of a class from the process-wide registry (loaded on first use), or null.
const ClassSummary* getClassSummary(std::string_view className);

// The same without loading: null while the registry has not been loaded.
const ParamInfo* lookupParamInfo(std::string_view className, std::string_view key);

// The "version" of the process-wide registry (loaded on first use); -1 when none was read.
int pluginMetaVersion();

}  // namespace TarnCef
