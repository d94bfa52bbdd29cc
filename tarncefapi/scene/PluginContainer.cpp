#include "scene/PluginContainer.h"

#include "scene/AssetXmlReader.h"
#include "scene/AssetXmlWriter.h"
#include "scene/ClassSummaryCache.h"
#include "scene/ErasedNames.h"
#include "scene/FileHelpers.h"
#include "scene/LivePlugins.h"
#include "scene/ParamValidation.h"
#include "scene/PluginFactory.h"
#include "scene/PluginJsonReader.h"
#include "scene/PluginJsonWriter.h"
#include "scene/PluginMarks.h"
#include "scene/PluginMeta.h"
#include "scene/PluginNames.h"
#include "scene/PluginReferences.h"
#include "scene/Prefetch.h"
#include "scene/PurgeReach.h"
#include "scene/TexFrames.h"
#include "scene/ValueText.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace TarnCef {

PluginContainer::PluginContainer() = default;

PluginContainer::~PluginContainer() {
  clear();
  // A thread that read a record's owner just before the clear may be about to take its reference.
  awaitOwnerReaders();
}

void releaseContainerRef(ContainerRef& slot) { slot.reset(); }

void destroyContainerRefMap(std::map<std::string, ContainerRef>& map) {
  for (auto& [name, slot] : map) releaseContainerRef(slot);
  map.clear();
}

void PluginContainer::lock() { lock_.lock(); }

void PluginContainer::unlock() { lock_.unlock(); }

// ---- lookup ------------------------------------------------------------------------------------

Plugin* PluginContainer::getPlugin(const std::string& name) {
  CriticalSectionLock guard(lock_);
  const auto found = findEntry(name);
  return found == plugins_.end() ? nullptr : found->second.get();
}

PluginRef PluginContainer::findPluginRef(const std::string& name) {
  CriticalSectionLock guard(lock_);
  const auto found = findEntry(name);
  return found == plugins_.end() ? PluginRef() : found->second;
}

bool PluginContainer::hasPlugin(const std::string& name) {
  CriticalSectionLock guard(lock_);
  return (findEntry(name) != plugins_.end());
}

bool PluginContainer::lookupValue(const std::string& pluginName, const std::string& key,
                                  bool fromUserData, std::string& out) {
  CriticalSectionLock guard(lock_);
  const auto plugin = findEntry(pluginName);
  if (plugin == plugins_.end()) return false;
  const Plugin& record = *plugin->second;
  const TextMap& map = fromUserData ? record.userData(guard) : record.params(guard);
  const auto found = map.find(key);
  if (found == map.end()) return false;
  out = found->second;
  return true;
}

bool PluginContainer::getParam(const std::string& pluginName, const std::string& param,
                               std::string& out) {
  return lookupValue(pluginName, param, false, out);
}

bool PluginContainer::getUserData(const std::string& pluginName, const std::string& key,
                                  std::string& out) {
  return lookupValue(pluginName, key, true, out);
}

bool PluginContainer::getNoExport(const std::string& name, bool& out) {
  CriticalSectionLock guard(lock_);
  const auto plugin = findEntry(name);
  if (plugin == plugins_.end()) return false;
  out = plugin->second->noExport();
  return true;
}

bool PluginContainer::setNoExport(const std::string& name, bool value) {
  CriticalSectionLock guard(lock_);
  const auto plugin = findEntry(name);
  if (plugin == plugins_.end()) return false;
  plugin->second->setNoExport(value);
  return true;
}

PluginContainer::PluginList PluginContainer::getChildren(const std::string& parentName) {
  CriticalSectionLock guard(lock_);
  PluginList children;
  const std::string prefix = parentName + "/";
  for (auto it = plugins_.lower_bound(prefix); it != plugins_.end(); ++it) {
    if (it->first.compare(0, prefix.size(), prefix) != 0) break;
    children.push_back(it->second.get());
  }
  return children;
}

void PluginContainer::findPluginsByField(const std::string& value, bool byClass, PluginList& list) {
  CriticalSectionLock guard(lock_);
  // The index hands over the entries of the kind alone, in the order they entered; they are put in
  // name order here, so that the cost follows the number found, not the size of the scene. The
  // index of classes is made at the first question by class and kept from then on.
  if (byClass && !classesKept_) {
    for (auto entry = plugins_.begin(); entry != plugins_.end(); ++entry) {
      if (const Plugin* record = entry->second.get())
        classes_.insert(entry, record->className(), std::hash<std::string_view>()(entry->first));
    }
    classesKept_ = true;
  }
  std::vector<PluginMap::iterator> found;
  (byClass ? classes_ : types_).forEach(value, [&](PluginMap::iterator entry) {
    found.push_back(entry);
  });
  std::sort(found.begin(), found.end(),
            [](PluginMap::iterator a, PluginMap::iterator b) { return a->first < b->first; });
  list.reserve(list.size() + found.size());
  for (const auto entry : found) list.push_back(entry->second.get());
}

void PluginContainer::recordClassChanged(Plugin& record, const std::string& oldClass) {
  CriticalSectionLock guard(lock_);
  if (!classesKept_) return;
  const auto entry = findEntry(record.name());
  if (entry == plugins_.end() || entry->second.get() != &record) return;
  classes_.erase(entry, oldClass);
  classes_.insert(entry, record.className(), std::hash<std::string_view>()(entry->first));
}

void PluginContainer::findByType(const std::string& type, PluginList& list) {
  findPluginsByField(type, false, list);
}

void PluginContainer::findByClass(const std::string& className, PluginList& list) {
  findPluginsByField(className, true, list);
}

// ---- writes ------------------------------------------------------------------------------------

bool PluginContainer::storeValue(const std::string& pluginName, const std::string& key,
                                 const std::string& value, bool toUserData) {
  CriticalSectionLock guard(lock_);
  const auto plugin = findEntry(pluginName);
  if (plugin == plugins_.end()) return false;
  // Keys the metadata does not list are refused as parameters and accepted as user data.
  Plugin& record = *plugin->second;
  if (!validateParamValue(record, key, value, toUserData)) return false;
  // A record that was handed out for writing before may still be written by its holder: it stays
  // pending, as then; otherwise this write is the only change and it is read now.
  const auto mark = writesStart(guard);
  (toUserData ? record.userData(guard) : record.params(guard))[key] = value;
  writesDone(guard, mark);
  return true;
}

bool PluginContainer::setParam(const std::string& pluginName, const std::string& param,
                               const std::string& value) {
  return storeValue(pluginName, param, value, false);
}

bool PluginContainer::setUserData(const std::string& pluginName, const std::string& key,
                                  const std::string& value) {
  return storeValue(pluginName, key, value, true);
}

// ---- creation ----------------------------------------------------------------------------------

Plugin* PluginContainer::newPlugin(const std::string& className, const std::string& name,
                                   const std::string& type, bool noExport) {
  CriticalSectionLock guard(lock_);
  // A plain name is its own sanitised form: no copy is made to find that out.
  std::optional<std::string> sanitized;
  if (!isPlainPluginName(name) && !(sanitized = sanitizePluginName(name))) return nullptr;
  const std::string& key = sanitized ? *sanitized : name;
  if (!isAcceptablePluginName(key)) return nullptr;
  // One search finds both whether the name is taken and where it goes; a name after every other
  // (names made in order, as a reader makes them) goes to the end without one.
  const auto at = plugins_.empty() || plugins_.rbegin()->first < key ? plugins_.end()
                                                                     : plugins_.lower_bound(key);
  if (at != plugins_.end() && at->first == key) return nullptr;
  PluginRef record(new Plugin(className, key, type, noExport, this));
  Plugin* raw = record.get();
  // A bare record names nothing; the index learns of its references as they are set.
  const auto mark = writesStart(guard);
  insertEntry(at, key, std::move(record));
  writesDone(guard, mark);
  return raw;
}

bool PluginContainer::createPlugin(const std::string& className, const std::string& wantedName,
                                   std::string& outName, bool noExport, bool notify,
                                   bool withoutChildren) {
  CriticalSectionLock guard(lock_);
  std::optional<std::string> sanitized;
  if (!isPlainPluginName(wantedName) && !(sanitized = sanitizePluginName(wantedName))) return false;
  const auto mark = writesStart(guard);
  if (!createPluginOfClass(className, sanitized ? *sanitized : wantedName, noExport, *this, outName,
                           withoutChildren))
    return false;
  // The plugin of the out name has the class: one without frame parameters needs no refresh.
  const ClassSummary* summary = getClassSummary(className);
  if (summary && summary->hasFrameKeys) refreshTexFrames(*this, outName);
  writesDone(guard, mark);
  if (notify) {
    const std::string created = outName;
    guard.unlock();
    fireHostEvents({{"pluginUpdated", {created}}});
  }
  return true;
}

std::string PluginContainer::createPluginName(const std::string& className,
                                              const std::string& wantedName, bool noExport,
                                              bool notify, bool withoutChildren) {
  std::string name;
  if (!createPlugin(className, wantedName, name, noExport, notify, withoutChildren))
    return std::string();
  return name;
}

bool PluginContainer::getPluginPrototype(const std::string& className, std::string& out) {
  return buildPluginPrototype(className, out);
}

void PluginContainer::adoptRecord(const PluginRef& record) {
  CriticalSectionLock guard(lock_);
  // One search finds both a record held under the name and where the new one goes.
  auto entry = plugins_.lower_bound(record->name());
  if (entry != plugins_.end() && entry->first == record->name()) {
    if (entry->second == record) return;
    entry = eraseEntry(entry);
  }
  record->setOwner(this);
  insertEntry(entry, record->name(), record);
}

void PluginContainer::adoptEntry(PluginMap::node_type node) {
  CriticalSectionLock guard(lock_);
  // The merge hands the entries over in name order: into an empty or smaller-named map, each goes
  // to the end without a search.
  auto entry = plugins_.empty() || plugins_.rbegin()->first < node.key()
                   ? plugins_.end()
                   : plugins_.lower_bound(node.key());
  if (entry != plugins_.end() && entry->first == node.key()) {
    if (entry->second == node.mapped()) return;
    entry = eraseEntry(entry);
  }
  node.mapped()->setOwner(this);
  // The search above (or the map's last name) showed the name is not held.
  placeNode(node, entry);
}

PluginContainer::PluginMap PluginContainer::takeAllEntries() {
  CriticalSectionLock guard(lock_);
  for (auto& [name, plugin] : plugins_) {
    if (!plugin) continue;
    if (plugin->owner() == this) plugin->setOwner(nullptr);
    referrers_.forget(*plugin);
  }
  index_.clear();
  types_.clear();
  classes_.clear();
  referrers_.clear();
  numberHints_.clear();
  ++entryRemovals_;
  PluginMap all;
  all.swap(plugins_);
  return all;
}

void PluginContainer::takeOverAllEntries(PluginContainer& from) {
  CriticalSectionLock guard(lock_);
  CriticalSectionLock fromGuard(from.lock_);
  if (!plugins_.empty() || &from == this) return;
  // The map's nodes keep their places, so the index's iterators and key views stay good.
  plugins_.swap(from.plugins_);
  ++entryRemovals_;
  ++from.entryRemovals_;
  std::swap(index_, from.index_);
  types_.swap(from.types_);
  classes_.swap(from.classes_);
  std::swap(classesKept_, from.classesKept_);
  referrers_.swap(from.referrers_);
  numberHints_.swap(from.numberHints_);
  from.index_.clear();
  from.types_.clear();
  from.classes_.clear();
  from.referrers_.clear();
  from.numberHints_.clear();
  for (auto& [name, plugin] : plugins_) {
    if (plugin && plugin->owner() == &from) plugin->setOwner(this);
  }
}

void PluginContainer::reserveEntries(size_t count) {
  CriticalSectionLock guard(lock_);
  index_.reserve(index_.size() + count);
}

void PluginContainer::shareRecord(const PluginRef& record) {
  CriticalSectionLock guard(lock_);
  const auto entry = findEntry(record->name());
  if (entry != plugins_.end()) {
    if (entry->second == record) return;
    eraseEntry(entry);
  }
  insertEntry(plugins_.lower_bound(record->name()), record->name(), record);
}

// ---- deletion ----------------------------------------------------------------------------------

PluginContainer::PluginMap::iterator PluginContainer::eraseEntry(PluginMap::iterator entry) {
  Plugin* record = entry->second.get();
  if (record && record->owner() == this) record->setOwner(nullptr);
  noteNameFreed(entry->first);
  index_.erase(entry);
  if (record) {
    types_.erase(entry, record->type());
    if (classesKept_) classes_.erase(entry, record->className());
    referrers_.left(*record);
  }
  ++entryRemovals_;
  return plugins_.erase(entry);
}

PluginContainer::PluginMap::iterator PluginContainer::insertEntry(PluginMap::const_iterator hint,
                                                                  std::string name,
                                                                  PluginRef record) {
  const auto entry = plugins_.emplace_hint(hint, std::move(name), std::move(record));
  noteEntered(entry);
  return entry;
}

void PluginContainer::placeNode(PluginMap::node_type& node, PluginMap::const_iterator hint) {
  noteEntered(plugins_.insert(hint, std::move(node)));
}

void PluginContainer::noteEntered(PluginMap::iterator entry) {
  // The name is hashed once for both indexes of names.
  const size_t hash = std::hash<std::string_view>()(entry->first);
  index_.insert(entry, hash);
  if (Plugin* record = entry->second.get()) {
    types_.insert(entry, record->type(), hash);
    if (classesKept_) classes_.insert(entry, record->className(), hash);
    referrers_.entered(*record, record->owner() == this);
  }
}

PluginContainer::PluginMap::node_type PluginContainer::extractRenamed(PluginMap::iterator entry) {
  index_.erase(entry);
  if (const Plugin* record = entry->second.get()) {
    types_.erase(entry, record->type());
    if (classesKept_) classes_.erase(entry, record->className());
  }
  ++entryRemovals_;
  return plugins_.extract(entry);
}

bool PluginContainer::placeRenamed(PluginMap::node_type& node) {
  if (findEntry(node.key()) != plugins_.end()) {
    if (node.mapped()) referrers_.left(*node.mapped());
    return false;
  }
  // Names made in order go to the end without a search.
  const auto hint = plugins_.empty() || plugins_.rbegin()->first < node.key()
                        ? plugins_.end()
                        : plugins_.lower_bound(node.key());
  const auto entry = plugins_.insert(hint, std::move(node));
  const size_t hash = std::hash<std::string_view>()(entry->first);
  index_.insert(entry, hash);
  if (const Plugin* record = entry->second.get()) {
    types_.insert(entry, record->type(), hash);
    if (classesKept_) classes_.insert(entry, record->className(), hash);
  }
  return true;
}

void PluginContainer::noteNameFreed(const std::string& name) {
  if (numberHints_.empty()) return;
  // Every split of the name into a base and a number without a leading zero may be one the hints
  // know; a name frees at most one number of each such base.
  long long number = 0;
  long long scale = 1;
  for (size_t digits = 1; digits <= 18 && digits < name.size(); ++digits) {
    const char c = name[name.size() - digits];
    if (c < '0' || c > '9') break;
    number += (c - '0') * scale;
    scale *= 10;
    if (c == '0') continue;
    const auto hint = numberHints_.find(name.substr(0, name.size() - digits));
    if (hint != numberHints_.end() && number < hint->second) hint->second = number;
  }
}

std::string PluginContainer::firstFreeNumberedName(const std::string& base) {
  CriticalSectionLock guard(lock_);
  if ((findEntry(base) == plugins_.end())) return base;
  long long& hint = numberHints_.try_emplace(base, 1).first->second;
  std::string name = base + std::to_string(hint);
  while ((findEntry(name) != plugins_.end())) name = base + std::to_string(++hint);
  return name;
}

void PluginContainer::collectTaken(PluginMap::iterator entry, bool withChildren,
                                   TakenEntries& taken) {
  taken.push_back({entry, 0});
  if (!withChildren) return;
  const auto next = std::next(entry);
  const std::string& name = entry->first;
  // The names that start with the name sort right after it: when the next one does not, the name
  // has no children.
  if (next == plugins_.end() || next->first.size() <= name.size() ||
      next->first.compare(0, name.size(), name) != 0)
    return;
  // The children are the names that start with the name and "/": one run of the map, which
  // usually starts right after the name itself.
  auto isChild = [&name](const std::string& key) {
    return key.size() > name.size() && key[name.size()] == '/' &&
           key.compare(0, name.size(), name) == 0;
  };
  // The next name (which extends the name) sorts before the children only when its next byte is
  // below "/".
  const bool runFollows = static_cast<unsigned char>(next->first[name.size()]) >= '/';
  for (auto child = runFollows ? next : plugins_.lower_bound(name + "/");
       child != plugins_.end() && isChild(child->first); ++child)
    taken.push_back({child, 0});
}

namespace {

// A record of this class writes "0" in place of a reference to a plugin that leaves.
bool isLayeredClass(const std::string& className) {
  return className == std::string_view("BRDFLayered");
}

}  // namespace

class PluginContainer::TakenNames {
 public:
  explicit TakenNames(const TakenEntries& taken) : taken_(taken) {}
  const ErasedNames& get() {
    if (!names_) {
      std::vector<std::string_view> names;
      std::vector<size_t> hashes;
      names.reserve(taken_.size());
      hashes.reserve(taken_.size());
      for (const TakenEntry& one : taken_) {
        names.emplace_back(one.entry->first);
        hashes.push_back(one.hash);
      }
      names_.emplace(std::move(names), hashes);
    }
    return *names_;
  }

 private:
  const TakenEntries& taken_;
  std::optional<ErasedNames> names_;
};

void PluginContainer::eraseTaken(const CriticalSectionLock& held, TakenEntries& taken,
                                 bool clearReferences) {
  if (taken.empty()) return;
  // Many taken records lie scattered on the heap: each pass asks for the record (and the name
  // index's slot) of the entry kAhead places on, so that the steps do not wait for memory one by
  // one.
  constexpr size_t kAhead = 8;
  const size_t count = taken.size();
  // The records leave the referrer index first: the references they hold themselves stay as they
  // are, and what they name is no longer theirs to give.
  for (size_t at = 0; at < count; ++at) {
    if (at + kAhead < count) prefetchLine(taken[at + kAhead].entry->second.get());
    TakenEntry& one = taken[at];
    if (one.hash == 0) one.hash = std::hash<std::string_view>()(one.entry->first);
    if (one.entry->second) referrers_.left(*one.entry->second);
  }
  if (clearReferences) {
    clearReferencesToTaken(held, taken);
    clearOwnFrameLinksToTaken(held, taken);
  }
  // Then the entries leave the map, each releasing its record.
  for (size_t at = 0; at < count; ++at) {
    if (at + kAhead < count) {
      const TakenEntry& ahead = taken[at + kAhead];
      index_.prefetch(ahead.hash);
      prefetchLine(ahead.entry->second.get());
    }
    const TakenEntry& one = taken[at];
    Plugin* record = one.entry->second.get();
    if (record && record->owner() == this) record->setOwner(nullptr);
    noteNameFreed(one.entry->first);
    index_.erase(one.entry, one.hash);
    if (record && one.typeIndexed) types_.erase(one.entry, record->type());
    if (record && classesKept_) classes_.erase(one.entry, record->className());
    ++entryRemovals_;
    plugins_.erase(one.entry);
  }
  taken.clear();
}

void PluginContainer::clearReferencesToTaken(const CriticalSectionLock& held,
                                             const TakenEntries& taken) {
  const uint64_t question = referrers_.startQuestion(held);
  if (referrers_.noneGiven()) return;
  TakenNames erased(taken);
  ClassSummaryCache summaries;
  referrers_.startTaking(taken.size());
  for (const TakenEntry& one : taken) {
    const std::string& name = one.entry->first;
    referrers_.takeGivers(name, one.hash, [&](Plugin* referrer) {
      ReferrerLinks* state = referrers_.stateOf(*referrer);
      if (state) {
        if (state->visitedIn == question) return;
        state->visitedIn = question;
      }
      const bool onlyFound = state && ReferrerIndex::givesOnly(*state, one.hash);
      // A record of this container whose one reference is a single value giving the name: the
      // index knows where that value stands, and clearing it is all a walk over the record's
      // reference keys would do (a layered record writes "0" and is read again: it takes the
      // walk).
      if (onlyFound && state->firstValue && *state->firstValue == name &&
          referrer->owner() == this && !isLayeredClass(referrer->className())) {
        state->firstValue->clear();
        return;
      }
      clearTakenNamesIn(held, *referrer, name, onlyFound, erased, summaries);
    });
  }
  referrers_.finishTaking();
}

void PluginContainer::clearOwnFrameLinksToTaken(const CriticalSectionLock& held,
                                                const TakenEntries& taken) {
  // A taken frame's holder is its parent, found by name; one that is taken too has nothing to
  // keep. Most taken names have no parent: a look at their bytes tells.
  TakenNames erased(taken);
  for (const TakenEntry& one : taken) {
    const std::string& name = one.entry->first;
    const size_t parentEnd = name.rfind('/');
    if (parentEnd == std::string::npos || parentEnd == 0) continue;
    const auto parent = findEntry(std::string_view(name).substr(0, parentEnd));
    if (parent == plugins_.end() || !parent->second) continue;
    Plugin& holder = *parent->second;
    if (holder.owner() != this) continue;
    const std::string* key = ownFrameKeyOf(held, holder, name);
    if (key && !erased.get().coversValue(parent->first)) holder.params(held)[*key].clear();
  }
}

void PluginContainer::clearTakenNamesIn(const CriticalSectionLock& /*held*/, Plugin& remaining,
                                        const std::string& found, bool onlyFound,
                                        TakenNames& erased, ClassSummaryCache& summaries) {
  const ClassSummary* summary = summaries.of(remaining.className());
  if (!summary || !summary->hasLinkKeys) return;
  const bool layered = isLayeredClass(remaining.className());
  // The referrer index forgets the taken names as given: a record that cleared only names without
  // parents, writing nothing in their place, gives exactly what it gave before but for them, and
  // is not read again. Any other change, and any record another container owns, is told as a
  // write.
  bool readAgain = remaining.owner() != this;
  // A reference of a layered record is written "0"; every other link is cleared.
  auto rewriteTo = [&](std::string_view replacement) {
    return [&, replacement](std::string& value) {
      if (value.empty() || std::string_view(value) == replacement) return false;
      const bool isFound = value == found;
      if (!isFound && !erased.get().coversValue(value)) return false;
      // The record's only name has no parent names (they would be names it gives too).
      if (!replacement.empty() ||
          (!(isFound && onlyFound) && std::memchr(value.data() + 1, '/', value.size() - 1)))
        readAgain = true;
      value.assign(replacement.data(), replacement.size());
      return true;
    };
  };
  auto rewrite = rewriteTo(layered ? std::string_view("0") : std::string_view());
  rewriteReferenceEntriesOf(*summary, remaining.params_, rewrite);
  rewriteReferenceEntriesOf(*summary, remaining.userData_, rewrite);
  auto clearFrame = rewriteTo(std::string_view());
  auto clearFrameLink = [&clearFrame](std::string& value, const ParamInfo& /*meta*/) {
    clearFrame(value);
  };
  forEachFrameLinkOf(*summary, remaining.params_, clearFrameLink);
  if (readAgain) remaining.noteValuesChanged();
}

bool PluginContainer::deleteLocked(const CriticalSectionLock& held, const std::string& nameArg,
                                   bool notify, bool clearReferences, bool withChildren,
                                   std::vector<PendingEvent>& events) {
  const auto entry = findEntry(nameArg);
  if (entry == plugins_.end()) return false;
  const Plugin& plugin = *entry->second;
  std::vector<std::string> args{nameArg, plugin.type(), plugin.className()};
  TakenEntries taken;
  collectTaken(entry, withChildren, taken);
  eraseTaken(held, taken, clearReferences);
  if (notify) events.push_back({"pluginDeleted", std::move(args)});
  return true;
}

bool PluginContainer::deletePlugin(const std::string& name, bool notify, bool clearReferences,
                                   bool withChildren) {
  std::vector<PendingEvent> events;
  CriticalSectionLock guard(lock_);
  const bool erased = deleteLocked(guard, name, notify, clearReferences, withChildren, events);
  guard.unlock();
  fireHostEvents(events);
  return erased;
}

bool PluginContainer::deleteByType(const std::string& type, bool notify) {
  std::vector<PendingEvent> events;
  CriticalSectionLock guard(lock_);
  deleteByTypeLocked(guard, type, notify, events);
  guard.unlock();
  fireHostEvents(events);
  return true;
}

bool PluginContainer::isBelowEntryOfType(const std::string& key, const std::string& type) {
  // Most names hold no "/" past their first byte: one scan tells.
  if (key.size() < 2 || !std::memchr(key.data() + 1, '/', key.size() - 1)) return false;
  for (size_t slash = key.find('/', 1); slash != std::string::npos;
       slash = key.find('/', slash + 1)) {
    const auto entry = findEntry(std::string_view(key.data(), slash));
    if (entry != plugins_.end() && entry->second && entry->second->type() == type) return true;
  }
  return false;
}

bool PluginContainer::deleteByTypeLocked(const CriticalSectionLock& held, const std::string& type,
                                         bool notify, std::vector<PendingEvent>& events) {
  // The type index hands over the type's entries at once; each leaves with the entries below it,
  // and one below another entry of the type leaves with that one, unlisted (as a walk over the map
  // in name order would take them). Every other entry taken (one below an entry of the type) leaves
  // the type index by itself. The list of a bulk deletion is kept from one to the next (see
  // bulkTaken_); a deletion that runs while another holds it makes its own.
  TakenEntries taken;
  taken.swap(bulkTaken_);
  // A key that starts with "/" lies below an empty one (a name no plugin can take; checked once).
  const auto emptyKey = findEntry(std::string_view());
  const bool belowEmptyKey =
      emptyKey != plugins_.end() && emptyKey->second && emptyKey->second->type() == type;
  std::vector<PluginMap::iterator> listed;
  taken.reserve(types_.countOf(type));
  types_.takeEach(type, [&](PluginMap::iterator entry, size_t hash) {
    const std::string& key = entry->first;
    if ((belowEmptyKey && !key.empty() && key[0] == '/') || isBelowEntryOfType(key, type)) return;
    const size_t first = taken.size();
    collectTaken(entry, true, taken);
    taken[first].hash = hash;
    taken[first].typeIndexed = false;
    // An entry below it of the same type left the type index with it.
    for (size_t below = first + 1; below < taken.size(); ++below) {
      const Plugin* record = taken[below].entry->second.get();
      taken[below].typeIndexed = record && record->type() != type;
    }
    if (notify) listed.push_back(entry);
  });
  if (notify && !listed.empty()) {
    // The names in the map's order.
    std::sort(listed.begin(), listed.end(),
              [](PluginMap::iterator a, PluginMap::iterator b) { return a->first < b->first; });
    std::vector<std::string> args{type};
    args.reserve(listed.size() + 1);
    for (const auto entry : listed) args.push_back(entry->first);
    events.push_back({"assetsPurged", std::move(args)});
  }
  eraseTaken(held, taken, true);
  if (bulkTaken_.capacity() < taken.capacity()) bulkTaken_.swap(taken);
  return true;
}

bool PluginContainer::purgeLocked(const CriticalSectionLock& held,
                                  const std::vector<Plugin*>& candidates, bool notify,
                                  std::vector<PendingEvent>& events,
                                  const std::vector<NamedEntry>* found) {
  const PurgeReach reach(held, *this, referrers_, candidates, found);
  const std::vector<Plugin*>& members = reach.candidates();
  if (members.empty()) return false;

  // The names for the events, by type, each type's in the order of the records' identities; a run
  // of one type looks its list up once. A candidate below another candidate may be gone already;
  // it is listed all the same.
  std::map<std::string, std::vector<std::string>> purgedByType;
  if (notify) {
    std::vector<Plugin*> purged;
    for (size_t position = 0; position < members.size(); ++position) {
      if (!reach.reached(position)) purged.push_back(members[position]);
    }
    std::sort(purged.begin(), purged.end(), std::less<Plugin*>());
    std::vector<std::string>* typeNames = nullptr;
    const std::string* typeOfNames = nullptr;
    for (const Plugin* record : purged) {
      if (!typeOfNames || *typeOfNames != record->type()) {
        const auto list = purgedByType.try_emplace(record->type()).first;
        typeOfNames = &list->first;
        typeNames = &list->second;
      }
      typeNames->push_back(record->name());
    }
  }

  // The unreached candidates held under their own names leave in the map's order, each with its
  // children; one below another of them leaves with that one. Which those are is settled on the
  // whole map, before any entry leaves.
  auto belowDoomed = [&](const std::string& name) {
    for (size_t slash = name.find('/', 1); slash != std::string::npos;
         slash = name.find('/', slash + 1)) {
      const std::string_view parent(name.data(), slash);
      const auto entry = findEntry(parent);
      if (entry == plugins_.end() || entry->second->name() != parent) continue;
      const size_t position = reach.positionOf(entry->second.get());
      if (position != PluginMarks::npos && !reach.reached(position)) return true;
    }
    return false;
  };
  std::vector<const PurgeReach::HeldEntry*> doomed;
  for (const PurgeReach::HeldEntry& one : reach.heldHere()) {
    if (!reach.reached(one.position) && !belowDoomed(one.entry->first)) doomed.push_back(&one);
  }
  // The doomed entries leave with their children, and the references to them are cleared in
  // every plugin that stays.
  TakenEntries taken;
  taken.swap(bulkTaken_);
  // An empty erase turns the entry into a mutable iterator.
  for (const PurgeReach::HeldEntry* one : doomed) {
    const size_t first = taken.size();
    collectTaken(plugins_.erase(one->entry, one->entry), true, taken);
    taken[first].hash = one->hash;
  }
  eraseTaken(held, taken, true);
  if (bulkTaken_.capacity() < taken.capacity()) bulkTaken_.swap(taken);
  if (notify) {
    for (auto& [type, names] : purgedByType) {
      std::vector<std::string> args{type};
      args.insert(args.end(), names.begin(), names.end());
      events.push_back({"assetsPurged", std::move(args)});
    }
  }
  return true;
}

bool PluginContainer::purgeUnreferenced(const PluginSet& candidates, bool notify) {
  std::vector<PendingEvent> events;
  CriticalSectionLock guard(lock_);
  // The caller's set does not own its records: hold each for the whole purge.
  const std::vector<PluginRef> held(candidates.begin(), candidates.end());
  const std::vector<Plugin*> records(candidates.begin(), candidates.end());
  const bool result = purgeLocked(guard, records, notify, events);
  guard.unlock();
  fireHostEvents(events);
  return result;
}

bool PluginContainer::purgeByNames(const std::set<std::string>& names, bool notify) {
  std::vector<PendingEvent> events;
  CriticalSectionLock guard(lock_);
  // The records stay in the map until the purge takes them, and the purge reads none after that.
  std::vector<Plugin*> candidates;
  std::vector<NamedEntry> found;
  candidates.reserve(names.size());
  found.reserve(names.size());
  for (const auto& name : names) {
    const size_t hash = std::hash<std::string_view>()(name);
    const PluginMap::iterator* entry = index_.find(name, hash);
    if (!entry) continue;
    candidates.push_back((*entry)->second.get());
    found.push_back({*entry, hash});
  }
  if (candidates.empty()) return false;
  const bool result = purgeLocked(guard, candidates, notify, events, &found);
  guard.unlock();
  fireHostEvents(events);
  return result;
}

void PluginContainer::clear() {
  CriticalSectionLock guard(lock_);
  for (auto& [name, plugin] : plugins_) {
    if (!plugin) continue;
    if (plugin->owner() == this) plugin->setOwner(nullptr);
    referrers_.forget(*plugin);
  }
  // The indexes' tables go before the many small records.
  index_.clear();
  types_.clear();
  classes_.clear();
  referrers_.clear();
  plugins_.clear();
  numberHints_.clear();
  TakenEntries().swap(bulkTaken_);
  ++entryRemovals_;
}

// ---- dependencies ------------------------------------------------------------------------------

void PluginContainer::collectReferencedFromMap(const ClassSummary& summary, const TextMap& map,
                                               std::vector<Plugin*>& out) {
  auto visit = [&](const std::string& value, const ParamInfo& meta) {
    if (value.empty()) return;
    if (!meta.isList) {
      const auto entry = findEntry(value);
      if (entry != plugins_.end()) out.push_back(entry->second.get());
      return;
    }
    std::vector<std::string> names;
    parseListValue(value, names);
    for (const auto& name : names) {
      const auto entry = findEntry(name);
      if (entry != plugins_.end()) out.push_back(entry->second.get());
    }
  };
  forEachReferenceEntryOf(summary, map, visit);
}

template <typename Set>
void PluginContainer::collectDepsInto(const CriticalSectionLock& held, Plugin* plugin, Set& set,
                                      ClassSummaryCache& summaries) {
  // Depth first; the set decides which plugins are new, so the result does not depend on the
  // order of the visits. A plugin already in the set, or one that names no other, costs no list.
  if (!plugin || !set.insert(plugin).second) return;
  std::vector<Plugin*> pending;
  for (Plugin* next = plugin; next;) {
    const size_t first = pending.size();
    if (const ClassSummary* summary = summaries.of(next->className())) {
      const Plugin& reading = *next;
      collectReferencedFromMap(*summary, reading.params(held), pending);
      collectReferencedFromMap(*summary, reading.userData(held), pending);
    }
    // Visited in the order the entries name them, as nested calls would have.
    std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
    next = nullptr;
    while (!next && !pending.empty()) {
      Plugin* candidate = pending.back();
      pending.pop_back();
      if (set.insert(candidate).second) next = candidate;
    }
  }
}

void PluginContainer::collectDeps(Plugin* plugin, PluginSet& set) {
  CriticalSectionLock guard(lock_);
  ClassSummaryCache summaries;
  collectDepsInto(guard, plugin, set, summaries);
}

void PluginContainer::collectDepsByName(const std::string& name, PluginSet& set) {
  CriticalSectionLock guard(lock_);
  const auto entry = findEntry(name);
  if (entry != plugins_.end()) collectDeps(entry->second.get(), set);
}

void PluginContainer::getDependencies(const std::string& name, PluginList& list) {
  CriticalSectionLock guard(lock_);
  PluginSet set;
  collectDepsByName(name, set);
  list.insert(list.end(), set.begin(), set.end());
  std::sort(list.begin(), list.end(),
            [](const Plugin* a, const Plugin* b) { return a->name() < b->name(); });
}

void PluginContainer::getReferencedPlugins(const CriticalSectionLock& held, Plugin& plugin,
                                           PluginList& out) {
  auto add = [&](const std::string& value, const ParamInfo& meta) {
    if (value.empty()) return;
    if (!meta.isList) {
      const auto entry = findEntry(value);
      if (entry != plugins_.end()) out.push_back(entry->second.get());
      return;
    }
    std::vector<std::string> names;
    parseListValue(value, names);
    for (const auto& name : names) {
      const auto entry = findEntry(name);
      if (entry != plugins_.end()) out.push_back(entry->second.get());
    }
  };
  forEachReferenceEntry(plugin, static_cast<const TextMap&>(plugin.params(held)), add);
  forEachReferenceEntry(plugin, static_cast<const TextMap&>(plugin.userData(held)), add);
}

void PluginContainer::collectDependencyMap(const std::string& name,
                                           std::map<std::string, PluginRef>& map) {
  CriticalSectionLock guard(lock_);
  PluginSet set;
  collectDepsByName(name, set);
  for (Plugin* record : set) map[record->name()] = record;
}

// ---- JSON --------------------------------------------------------------------------------------

bool PluginContainer::getPluginJson(const std::string& name, std::string& out) {
  CriticalSectionLock guard(lock_);
  const auto entry = findEntry(name);
  if (entry == plugins_.end()) return false;
  entry->second->toJson(out);
  return true;
}

void PluginContainer::getPluginsJson(std::string& out) {
  CriticalSectionLock guard(lock_);
  PluginList all;
  for (const auto& [name, plugin] : plugins_) all.push_back(plugin.get());
  pluginsToJsonObject(all, out);
}

void PluginContainer::findByTypeJson(const std::string& type, std::string& out) {
  CriticalSectionLock guard(lock_);
  PluginList found;
  findByType(type, found);
  pluginsToJsonObject(found, out);
}

void PluginContainer::findByClassJson(const std::string& className, std::string& out) {
  CriticalSectionLock guard(lock_);
  PluginList found;
  findByClass(className, found);
  pluginsToJsonObject(found, out);
}

bool PluginContainer::loadJson(const std::string& text, std::string& outMainName, bool noExport,
                               bool notify) {
  return readJson(text, outMainName, true, noExport, notify, false, nullptr);
}

bool PluginContainer::updateJson(const std::string& text, std::string& outMainName,
                                 bool createWhenMissing, bool noExport, bool notify) {
  return readJson(text, outMainName, createWhenMissing, noExport, notify, true, nullptr);
}

bool PluginContainer::readJson(const std::string& text, std::string& outMainName,
                               bool createWhenMissing, bool noExport, bool notify, bool updateMode,
                               PluginRef* mainRecord) {
  CriticalSectionLock guard(lock_);
  const auto mark = writesStart(guard);
  const bool loaded =
      parsePluginJson(text, createWhenMissing, noExport, *this, outMainName, updateMode);
  writesDone(guard, mark);
  if (loaded && mainRecord) *mainRecord = findPluginRef(outMainName);
  if (loaded && notify) {
    const std::string mainName = outMainName;
    guard.unlock();
    fireHostEvents({{"pluginUpdated", {mainName}}});
  }
  return loaded;
}

// ---- files -------------------------------------------------------------------------------------

bool PluginContainer::loadXmlFile(const std::string& path, std::string& outMainName, bool notify) {
  return loadAssetXmlFile(path, *this, outMainName, notify, false);
}

bool PluginContainer::updateXmlFile(const std::string& path, std::string& outMainName,
                                    bool notify) {
  return loadAssetXmlFile(path, *this, outMainName, notify, true);
}

bool PluginContainer::loadXml(const std::string& xml, std::string& outMainName, bool notify) {
  return loadAssetXmlText(xml, *this, outMainName, notify, false);
}

bool PluginContainer::updateXml(const std::string& xml, std::string& outMainName, bool notify) {
  return loadAssetXmlText(xml, *this, outMainName, notify, true);
}

bool PluginContainer::loadXmlDiscard(const std::string& xml, bool notify) {
  std::string mainName;
  return loadXml(xml, mainName, notify);
}

bool PluginContainer::findFile(const std::string& path, std::string& outPath, int /*depth*/) {
  if (!canOpenForReading(path)) return false;
  outPath = path;
  return true;
}

bool PluginContainer::saveTNmat(const std::string& pluginName, const std::string& path,
                                const std::optional<std::string>& preview,
                                const std::optional<std::string>& mapsPrefix) {
  CriticalSectionLock guard(lock_);
  const auto entry = findEntry(pluginName);
  if (entry == plugins_.end()) return false;
  return saveAssetXml(*this, {entry->second.get()}, path, "tnmat", preview, mapsPrefix);
}

bool PluginContainer::saveTNopt(const std::string& path) {
  CriticalSectionLock guard(lock_);
  PluginList plugins;
  findByType("settings", plugins);
  findByType("image_filter", plugins);
  findByType("render_channel", plugins);
  return saveAssetXml(*this, plugins, path, "tnopt", std::nullopt, std::nullopt);
}

bool PluginContainer::loadTNopt(const std::string& path, bool notify) {
  // A file that cannot be read fails the load before anything changes.
  AssetLoadOptions options;
  options.notify = notify;
  options.updateMode = true;
  options.replacedTypes = {"settings", "image_filter", "render_channel"};
  options.wantsMainName = false;
  std::string mainName;
  return loadAssetFile(path, *this, mainName, options);
}

}  // namespace TarnCef
