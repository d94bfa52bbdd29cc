/*
 * Keeps the names that plugins store about each other in step when a plugin is renamed, deleted or
 * copied. The class summary picks the map entries that can hold names, and each such value is
 * compared with the old name and its child paths. Reference entries are rewritten in both
 * parameters and user data, frame links in the parameters alone. A frame link to the holder's own
 * frame can also be found and moved from the holder's name and the key.
 */
#include "scene/PluginReferences.h"

#include "scene/PluginContainer.h"
#include "scene/PluginMeta.h"
#include "scene/ValueText.h"

#include <vector>

namespace TarnCef {

namespace {

// The slash check keeps siblings apart: "/a/b" lies below "/a", "/ab" does not. The size test
// comes first, so that the index is in range.
bool isChildPath(const std::string& value, const std::string& parent) {
  return value.size() > parent.size() && value.compare(0, parent.size(), parent) == 0 &&
         value[parent.size()] == '/';
}

// One reference: a deletion (empty new name) replaces the name and every child path of it with the
// replacement; a rename swaps the prefix.
bool rewriteOne(std::string& value, const std::string& oldName, const std::string& newName,
                const std::string& replacement) {
  if (newName.empty()) {
    // A value that already is the replacement counts as unchanged, so a list holding only such
    // items is not written anew.
    if (value.empty() || value == replacement) return false;
    if (value == oldName || isChildPath(value, oldName)) {
      value = replacement;
      return true;
    }
    return false;
  }
  return swapNamePrefix(value, oldName, newName);
}

}  // namespace

bool swapNamePrefix(std::string& value, const std::string& oldName, const std::string& newName) {
  if (value.empty() || value == newName) return false;
  if (value == oldName) {
    value = newName;
    return true;
  }
  if (isChildPath(value, oldName)) {
    // Renaming "/a" to "/x" turns "/a/b" into "/x/b". With an empty new name the tail goes too,
    // since "/b" alone would name a different plugin.
    value = newName.empty() ? std::string() : newName + value.substr(oldName.size());
    return true;
  }
  return false;
}

void rewriteReferenceEntries(const Plugin& plugin, TextMap& map,
                             const std::function<bool(std::string&)>& rewrite) {
  if (map.empty()) return;
  const ClassSummary* summary = getClassSummary(plugin.className());
  if (!summary) return;
  auto call = [&rewrite](std::string& value) { return rewrite(value); };
  rewriteReferenceEntriesOf(*summary, map, call);
}

void rewritePluginReferences(PluginContainer& /*container*/, Plugin& plugin, TextMap& map,
                             const std::string& oldName, const std::string& newName) {
  // In a list the "0" also holds the place of the deleted name: items "/a" and "/b" become "0" and
  // "/b" when "/a" goes, where an empty item would be dropped and "/b" would move up.
  const std::string replacement =
      newName.empty() && plugin.className() == "BRDFLayered" ? std::string("0") : newName;
  rewriteReferenceEntries(plugin, map, [&](std::string& value) {
    return rewriteOne(value, oldName, newName, replacement);
  });
}

void rewritePluginLinks(const CriticalSectionLock& held, PluginContainer& container, Plugin& plugin,
                        const std::string& oldName, const std::string& newName) {
  rewritePluginReferences(container, plugin, plugin.params(held), oldName, newName);
  rewritePluginReferences(container, plugin, plugin.userData(held), oldName, newName);
  const ClassSummary* summary = getClassSummary(plugin.className());
  if (!summary || summary->frameKeys.empty()) return;
  // A frame link is one name, cleared when its plugin goes (no "0" in its place).
  auto rewrite = [&](std::string& value, const ParamInfo& /*meta*/) {
    rewriteOne(value, oldName, newName, newName);
  };
  forEachFrameLinkOf(*summary, plugin.params(held), rewrite);
}

const std::string* ownFrameKeyOf(const CriticalSectionLock& held, const Plugin& holder,
                                 std::string_view frameName) {
  const std::string& name = holder.name();
  // The size test guards the index and demands at least one character after the slash. The slash
  // is tested before the longer prefix comparison.
  if (frameName.size() <= name.size() + 1 || frameName[name.size()] != '/' ||
      frameName.compare(0, name.size(), name) != 0)
    return nullptr;
  const std::string_view key = frameName.substr(name.size() + 1);
  const ClassSummary* summary = getClassSummary(holder.className());
  if (!summary) return nullptr;
  for (const auto& [frameKey, info] : summary->frameKeys) {
    if (frameKey != key) continue;
    const auto link = holder.params(held).find(frameKey);
    // A matching key is not enough: the parameter must hold exactly this frame name, and one that
    // is missing or points elsewhere gives null. Keys of a class are distinct, so the search ends
    // here.
    return link != holder.params(held).end() && link->second == frameName ? &frameKey : nullptr;
  }
  return nullptr;
}

void moveOwnFrameLinks(const CriticalSectionLock& held, Plugin& holder, const std::string& from,
                       const std::string& to) {
  const ClassSummary* summary = getClassSummary(holder.className());
  if (!summary || summary->frameKeys.empty()) return;
  // Looks links up through a const reference, so that the non-const params(held), which makes the
  // referrer index read the holder again, is called only where a link needs it.
  const Plugin& reading = holder;
  for (const auto& [key, info] : summary->frameKeys) {
    const auto link = reading.params(held).find(key);
    if (link == reading.params(held).end()) continue;
    // Moving "/m" to "/n" with a key "k" turns the value "/m/k" into "/n/k"; links to frames of
    // other plugins match neither branch and stay.
    if (isOwnFrameLink(from, key, link->second)) {
      holder.params(held)[key] = to + "/" + key;
    } else if (isOwnFrameLink(to, key, link->second)) {
      // A link the referrer index keeps becomes one to the holder's own frame under its new name:
      // the holder is read again, so that the index lets it go.
      holder.params(held);
    }
  }
}

bool copyPluginRenamed(const CriticalSectionLock& held, PluginContainer& container,
                       const Plugin& source, const std::string& oldPrefix,
                       const std::string& newPrefix, std::string& outName) {
  std::string candidate = source.name();
  swapNamePrefix(candidate, oldPrefix, newPrefix);
  // The swap leaves the name alone when the source lies outside the old prefix, and also when both
  // prefixes are equal; neither case is a failure.
  if (candidate == source.name()) return true;
  Plugin* copy =
      container.newPlugin(source.className(), candidate, source.type(), source.noExport());
  if (!copy) return false;
  // The name is taken from the new plugin rather than from the candidate, and is set only once the
  // plugin exists.
  outName = copy->name();
  copy->params(held) = source.params(held);
  copy->userData(held) = source.userData(held);
  // Runs after both maps are filled, as it works on the copy's own values. Copying "/a" to "/x"
  // turns the copy's link "/a/t" into "/x/t", while its link "/b" still names the plugin the
  // source uses.
  rewritePluginLinks(held, container, *copy, oldPrefix, newPrefix);
  return true;
}

}  // namespace TarnCef
