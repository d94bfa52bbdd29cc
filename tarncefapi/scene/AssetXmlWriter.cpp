#include "scene/AssetXmlWriter.h"

#include "scene/DependencyReach.h"
#include "scene/FileHelpers.h"
#include "scene/Plugin.h"
#include "scene/PluginContainer.h"
#include "scene/PluginMeta.h"
#include "scene/ReplacingTextFile.h"
#include "scene/TextSplit.h"
#include "scene/ValueText.h"

#include <rapidxml/rapidxml.hpp>
#include <rapidxml/rapidxml_print.hpp>

#include <iterator>
#include <locale>
#include <memory>
#include <sstream>
#include <vector>

namespace TarnCef {

namespace {

using Document = rapidxml::xml_document<char>;
using Node = rapidxml::xml_node<char>;

std::string numberText(double value) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << value;
  return out.str();
}

// The state of one save: the file being written, the document of the asset being built and the
// plugins already written. Each asset is printed as soon as it is built and its document emptied,
// and the printed text goes to the file a piece at a time, so neither the document nor the text of
// a file with many plugins is ever held whole; the file holds the text the printer gives for the
// whole document (the root element around the assets, each indented by one level).
class AssetWriter {
 public:
  AssetWriter(PluginContainer& container, const CriticalSectionLock& held,
              const std::optional<std::string>& mapsFolder, const MapsCopyNames* copyNames,
              const std::string& kind, ReplacingTextFile& file)
      : container_(container),
        held_(held),
        mapsFolder_(mapsFolder),
        copyNames_(copyNames),
        kind_(kind),
        file_(file) {}

  // The end of the file: the root element closed after its assets, or alone when it has none,
  // each followed by a line break, and one more after the document.
  void finish() {
    if (!anyAsset_) {
      printed_ = "<" + kind_ + "/>\n";
    } else {
      printed_.append("</").append(kind_).append(">\n");
    }
    printed_ += '\n';
    file_.write(printed_);
    printed_.clear();
  }

  Node* element(Node* parent, const char* name, const std::string* text = nullptr) {
    Node* node =
        text ? document_.allocate_node(rapidxml::node_element, name, copy(*text), 0, text->size())
             : document_.allocate_node(rapidxml::node_element, name);
    parent->append_node(node);
    return node;
  }

  void attribute(Node* node, const char* name, const std::string& value) {
    node->append_attribute(document_.allocate_attribute(name, copy(value), 0, value.size()));
  }

  // The plugin after everything it depends on, each dependency written the same way first: at
  // every plugin, again and again, the plugin of least name that it reaches (directly or through
  // others) and that is not written yet, then the plugin itself. The plugin's reach is walked once
  // and each plugin below it asks the reach for its next one (see DependencyReach); a plugin whose
  // answers grow costlier than one walk of the reach (a long run of plugins whose names run
  // against their references) walks what it reaches once and takes the plugins in name order, as
  // the first plugin always does. The plugins being written wait on a list of their own, so a long
  // chain of references takes no deeper calls than a short one.
  void writePlugin(Plugin& plugin, const std::optional<std::string>& preview) {
    if (written_.done.count(&plugin) != 0) return;
    // The plugins written by earlier calls are finished: everything they reach is written too.
    DependencyReach reach(container_, held_, &plugin, written_,
                          [](const Plugin&) { return false; });
    struct Pending {
      Pending(uint32_t at, bool once) : node(at), walkOnce(once) {}
      uint32_t node;
      bool walkOnce;
      uint64_t spent = 0;
      bool walked = false;
      std::vector<uint32_t> byName;
      size_t nextByName = 0;
    };
    std::vector<Pending> pending;
    reach.close(0);
    pending.emplace_back(0, true);
    while (!pending.empty()) {
      Pending& at = pending.back();
      uint32_t next = DependencyReach::kNone;
      if (!at.walkOnce) {
        const uint64_t before = reach.steps();
        next = reach.leastOpenBelow(at.node);
        at.spent += reach.steps() - before;
        if (next != DependencyReach::kNone && at.spent > reach.size()) at.walkOnce = true;
      } else {
        if (!at.walked) {
          at.byName = reach.openBelowByName(at.node);
          at.walked = true;
        }
        while (next == DependencyReach::kNone && at.nextByName < at.byName.size()) {
          const uint32_t candidate = at.byName[at.nextByName++];
          if (reach.isOpen(candidate)) next = candidate;
        }
      }
      if (next != DependencyReach::kNone) {
        reach.close(next);
        pending.emplace_back(next, false);  // `at` is not used again before it is back on top
        continue;
      }
      const uint32_t done = at.node;
      pending.pop_back();
      reach.finish(done);
      writeAsset(*reach.plugin(done), done == 0 ? preview : std::nullopt);
    }
    reach.recordFinished(written_);
  }

 private:
  void writeAsset(Plugin& plugin, const std::optional<std::string>& preview) {
    Node* asset = element(&document_, "Asset");
    attribute(asset, "renderer", "tarn");
    attribute(asset, "url", plugin.name());
    attribute(asset, "type", plugin.type());
    attribute(asset, "layout", layoutName(plugin.className()));
    Node* tarnplugin = element(element(asset, "plugin"), "tarnplugin");
    attribute(tarnplugin, "version", std::to_string(pluginMetaVersion()));
    attribute(tarnplugin, "type", plugin.type());
    attribute(tarnplugin, "name", plugin.className());
    Node* parameters = element(tarnplugin, "parameters");
    const Plugin& reading = plugin;
    for (const auto& [key, text] : reading.params(held_))
      writeParameter(plugin, key, text, false, parameters);
    for (const auto& [key, text] : reading.userData(held_))
      writeParameter(plugin, key, text, true, parameters);
    if (preview) element(asset, "preview", &*preview);
    if (!anyAsset_) printed_.append("<").append(kind_).append(">\n");
    anyAsset_ = true;
    // As the printer prints a child of the root: one level in, a line break after it.
    rapidxml::internal::print_node(std::back_inserter(printed_), asset, 0, 1);
    document_.clear();
    if (printed_.size() >= kWriteSize) {
      file_.write(printed_);
      printed_.clear();
    }
  }

  // The document keeps pointers to its texts: they are copied into its pool.
  const char* copy(const std::string& text) {
    return text.empty() ? "" : document_.allocate_string(text.data(), text.size());
  }

  void writeParameter(const Plugin& plugin, const std::string& key, const std::string& text,
                      bool isUserData, Node* parameters) {
    const ParamInfo* meta = getPluginMeta(plugin.className(), key);
    if (!meta) {
      if (isUserData) writeUndescribedUserData(key, text, parameters);
      return;
    }
    Node* parameter = element(parameters, "parameter");
    attribute(parameter, "handler", meta->handler);
    attribute(parameter, "listType", meta->listType);
    attribute(parameter, "type", meta->type);
    attribute(parameter, "name", meta->name);
    attribute(parameter, "label", meta->name);
    if (isUserData) attribute(parameter, "isUserData", "1");
    if (meta->isList) {
      Node* list = element(element(parameter, "value"), "list");
      std::vector<std::string> items;
      parseListValue(text, items);
      for (const auto& item : items) writeValue(list, "entry", meta->listType, item);
      return;
    }
    writeValue(parameter, "value", meta->type, fileValue(*meta, text));
  }

  // User data the metadata does not describe (a host's or the UI's own notes) is kept all the same,
  // as a text: the reader stores an undescribed key marked as user data unchanged.
  void writeUndescribedUserData(const std::string& key, const std::string& text, Node* parameters) {
    Node* parameter = element(parameters, "parameter");
    attribute(parameter, "handler", "");
    attribute(parameter, "listType", "none");
    attribute(parameter, "type", "string");
    attribute(parameter, "name", key);
    attribute(parameter, "label", key);
    attribute(parameter, "isUserData", "1");
    element(parameter, "value", &text);
  }

  // A file value points into the maps folder when the save has one and the file is found.
  std::string fileValue(const ParamInfo& meta, const std::string& text) {
    if (!mapsFolder_ || meta.handler != "FileBrowserHandler") return text;
    std::string resolved;
    if (!container_.findFile(text, resolved, 1)) return text;
    if (copyNames_) {
      const auto copied = copyNames_->find(resolved);
      if (copied != copyNames_->end()) return *mapsFolder_ + "/" + copied->second;
    }
    return *mapsFolder_ + "/" + fileNameOfPath(resolved);
  }

  // False when the value has too few numbers for its type; the element stays empty then.
  bool writeValue(Node* parent, const char* name, const std::string& type,
                  const std::string& text) {
    Node* node = element(parent, name);
    AColor color;
    if (textToAColor(text, color)) {
      const float components[] = {color.r, color.g, color.b, color.a};
      static const char* const names[] = {"r", "g", "b", "a"};
      for (int i = 0; i < (type == "acolor" ? 4 : 3); ++i) {
        std::string number;
        floatToText(components[i], number);
        element(node, names[i], &number);
      }
      return true;
    }
    int vectors = 0;
    if (type == "vector") {
      vectors = 1;
    } else if (type == "matrix" || type == "componentMatrix") {
      vectors = 3;
    } else if (type == "transform" || type == "componentTransform") {
      vectors = 4;
    } else {
      node->value(copy(text), text.size());
      return true;
    }
    const std::vector<std::string> numbers = splitNumberTexts(text);
    if (numbers.size() < static_cast<size_t>(3 * vectors)) return false;
    for (int v = 0; v < vectors; ++v) {
      Node* target = type == "vector" ? node : element(node, "vector");
      element(target, "x", &numbers[3 * v]);
      element(target, "y", &numbers[3 * v + 1]);
      element(target, "z", &numbers[3 * v + 2]);
    }
    return true;
  }

  PluginContainer& container_;
  const CriticalSectionLock& held_;
  const std::optional<std::string>& mapsFolder_;
  const MapsCopyNames* copyNames_;
  // Printed text is handed to the file in pieces of about this size.
  static constexpr size_t kWriteSize = 64 * 1024;

  const std::string& kind_;
  ReplacingTextFile& file_;
  Document document_;
  std::string printed_;
  bool anyAsset_ = false;
  // The plugins written so far, each with everything it reaches.
  FinishedReach written_;
};

}  // namespace

const std::string& layoutName(const std::string& className) {
  static const std::map<std::string, std::string> layouts = {
      {"MtlSkp2Sided", "SkpTwoSidedMatLayout"},
      {"MtlToon", "ToonMatLayout"},
      {"MtlAngleBlend", "AngleBlendMatLayout"},
      {"Mtl2Sided", "TwoSidedMatLayout"},
      {"MtlZEMKOR", "deftnmat"},
      {"BRDFDiffuse", "DiffuseLayer"},
      {"BRDFReflection", "ReflectionLayer"},
      {"BRDFLight", "EmissiveLayer"},
      {"BRDFRefraction", "RefractionLayer"},
      {"MtlMulti", "MultiMatLayout"},
      {"BRDFTarnMtl", "BRDFTarnMtlLayout"},
      {"MtlWrapper", "MtlWrapperLayout"},
      {"MtlSingleBRDF", "MtlSingleBRDFLayout"}};
  static const std::string none;
  const auto found = layouts.find(className);
  return found == layouts.end() ? none : found->second;
}

namespace {

// Made as the library loads: the making is then never under way when a thread forks (a forked child
// would wait for it for ever).
[[maybe_unused]] const bool kLayoutsMadeAtLoad = (layoutName(std::string()), true);

}  // namespace

std::vector<std::string> splitNumberTexts(const std::string& value) {
  std::vector<std::string> tokens;
  tokenizeByDelimiters(value, "(),", tokens);
  std::vector<std::string> numbers;
  for (const auto& token : tokens) {
    double number;
    if (textToDouble(token, number)) numbers.push_back(numberText(number));
  }
  return numbers;
}

bool saveAssetXml(PluginContainer& container, const std::vector<Plugin*>& plugins,
                  const std::string& path, const std::string& kind,
                  const std::optional<std::string>& preview,
                  const std::optional<std::string>& mapsFolder, const MapsCopyNames* copyNames) {
  CriticalSectionLock guard(container.criticalSection());
  ReplacingTextFile file(path);
  if (!file.isOpen()) return false;
  // The document holds a pool of its own: too large for a thread's stack.
  auto writer = std::make_unique<AssetWriter>(container, guard, mapsFolder, copyNames, kind, file);
  for (size_t i = 0; i < plugins.size(); ++i)
    writer->writePlugin(*plugins[i], i + 1 == plugins.size() ? preview : std::nullopt);
  writer->finish();
  return file.complete();
}

}  // namespace TarnCef
