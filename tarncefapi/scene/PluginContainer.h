// A plugin container: the plugins of one scene by name, guarded by one re-entrant lock. Every
// operation takes the lock for its duration (re-entrantly, so operations call one another and a
// caller may hold it across several); events are fired only after the operation's own hold is
// released.
#pragma once

#include "scene/CountedRef.h"
#include "scene/CriticalSectionLock.h"
#include "scene/HostEvents.h"
#include "scene/Plugin.h"
#include "scene/PluginNameIndex.h"
#include "scene/PluginTypeIndex.h"
#include "scene/ReferrerIndex.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace TarnCef {

class ClassSummaryCache;
class ErasedNames;
class PurgeReach;
struct ClassSummary;

class PluginContainer {
 public:
  // Plain pointers: valid while the plugin stays in the container, and for other threads only under
  // the container's lock.
  using PluginList = std::vector<Plugin*>;
  // Records ordered by identity.
  using PluginSet = std::set<Plugin*>;
  // Plugin name -> counted reference, names in byte-wise order.
  using PluginMap = PluginNameIndex::Map;

  PluginContainer(const PluginContainer&) = delete;
  PluginContainer& operator=(const PluginContainer&) = delete;

  // Counted references (atomic); releasing the last one destroys the container. Inline, so that
  // the extension module, which compiles the same definitions, can hold a reference to a scene of
  // the library (the destruction still runs the library's own destructor through the vtable).
  void addRef() { refCount_.fetch_add(1, std::memory_order_relaxed); }
  void release() {
    if (refCount_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  int32_t refCount() const { return refCount_.load(std::memory_order_acquire); }
  // Set by the scene manager as it deletes the scene: the host's pointers to its plugins and the
  // iterators that walk it are refused from then on, though a lock or an iterator may keep the
  // scene in memory a while longer.
  bool deletedFromProcess() const { return deleted_.load(std::memory_order_acquire); }
  void markDeletedFromProcess() { deleted_.store(true, std::memory_order_release); }
  // A reference unless the count already fell to zero (the container is being destroyed).
  bool tryAddRef() {
    int32_t count = refCount_.load(std::memory_order_relaxed);
    while (count > 0) {
      if (refCount_.compare_exchange_weak(count, count + 1, std::memory_order_relaxed)) return true;
    }
    return false;
  }

  // ---- virtual operations, in slot order ----

  // Erases every plugin; records that live on elsewhere lose their owner.
  virtual ~PluginContainer();
  virtual void lock();
  virtual void unlock();
  virtual bool getParam(const std::string& pluginName, const std::string& param, std::string& out);
  // Refused for a missing plugin or a value the metadata check refuses (also for a parameter the
  // metadata does not list). No event, no frame refresh.
  virtual bool setParam(const std::string& pluginName, const std::string& param,
                        const std::string& value);
  // A bare record under the sanitised name, or null for a name that is not valid or taken.
  virtual Plugin* newPlugin(const std::string& className, const std::string& name,
                            const std::string& type, bool noExport);
  virtual Plugin* getPlugin(const std::string& name);
  virtual bool getPluginJson(const std::string& name, std::string& out);
  // As setParam, but keys the metadata does not list are accepted.
  virtual bool setUserData(const std::string& pluginName, const std::string& key,
                           const std::string& value);
  virtual bool getUserData(const std::string& pluginName, const std::string& key, std::string& out);
  virtual bool getNoExport(const std::string& name, bool& out);
  virtual bool setNoExport(const std::string& name, bool value);
  // Every plugin whose name begins with the parent name and "/", at any depth, in name order.
  virtual PluginList getChildren(const std::string& parentName);
  // Fires "pluginDeleted" [name, type, class] with notify.
  virtual bool deletePlugin(const std::string& name, bool notify, bool clearReferences,
                            bool withChildren);
  // The existing plugins of the names become the candidates of purgeUnreferenced; false when none
  // exists.
  virtual bool purgeByNames(const std::set<std::string>& names, bool notify);
  // Deletes the candidates that nothing outside the set references; fires "assetsPurged" [type,
  // names...] once per type with notify. False for an empty set.
  virtual bool purgeUnreferenced(const PluginSet& candidates, bool notify);
  // Deletes every plugin of the type; fires "assetsPurged" [type, names...] with notify when the
  // type had plugins. Always true.
  virtual bool deleteByType(const std::string& type, bool notify);
  virtual void clear();
  virtual bool hasPlugin(const std::string& name);
  // The base itself when no plugin holds it, else the base followed by the smallest number from 1
  // that no plugin holds. Remembers per base how far the numbers are taken, so that naming many
  // plugins after one base costs one look-up each.
  std::string firstFreeNumberedName(const std::string& base);
  virtual void getPluginsJson(std::string& out);
  virtual void findByTypeJson(const std::string& type, std::string& out);
  // Appends, in name order, the plugins whose type equals the text.
  virtual void findByType(const std::string& type, PluginList& list);
  virtual void findByClassJson(const std::string& className, std::string& out);
  virtual void findByClass(const std::string& className, PluginList& list);
  // Adds the plugin and, once, everything it references (directly or through others) to the set.
  virtual void collectDeps(Plugin* plugin, PluginSet& set);
  // Sets the entries of the map, under each plugin's name, to the named plugin and everything it
  // references (the records are shared, not copied).
  virtual void collectDependencyMap(const std::string& name, std::map<std::string, PluginRef>& map);
  // Appends the dependency set of the named plugin (itself included) and sorts the list by name.
  virtual void getDependencies(const std::string& name, PluginList& list);
  virtual void collectDepsByName(const std::string& name, PluginSet& set);
  virtual std::string createPluginName(const std::string& className, const std::string& wantedName,
                                       bool noExport, bool notify, bool withoutChildren);
  // Creates through the plugin factory, refreshes the texture frames and, with notify, fires
  // "pluginUpdated" [new name].
  virtual bool createPlugin(const std::string& className, const std::string& wantedName,
                            std::string& outName, bool noExport, bool notify, bool withoutChildren);
  // Plugin JSON in create mode (parsePluginJson); "pluginUpdated" [main name] with notify.
  virtual bool loadJson(const std::string& text, std::string& outMainName, bool noExport,
                        bool notify);
  virtual bool updateJson(const std::string& text, std::string& outMainName, bool createWhenMissing,
                          bool noExport, bool notify);
  virtual bool loadXmlFile(const std::string& path, std::string& outMainName, bool notify);
  virtual bool loadXmlDiscard(const std::string& xml, bool notify);
  virtual bool loadXml(const std::string& xml, std::string& outMainName, bool notify);
  virtual bool updateXmlFile(const std::string& path, std::string& outMainName, bool notify);
  virtual bool updateXml(const std::string& xml, std::string& outMainName, bool notify);
  // True with the out path = path when the file opens for reading; no search, no lock.
  virtual bool findFile(const std::string& path, std::string& outPath, int depth);
  // Writes the plugin with its dependencies as a tnmat file (file values pointing into the maps
  // folder when one is given); false for an unknown plugin or a file that cannot be written.
  virtual bool saveTNmat(const std::string& pluginName, const std::string& path,
                         const std::optional<std::string>& preview,
                         const std::optional<std::string>& mapsPrefix);
  // Writes the plugins of the types "settings", "image_filter" and "render_channel", in that
  // order, as a tnopt file.
  virtual bool saveTNopt(const std::string& path);
  // Replaces the plugins of those three types by the file's: false, nothing changed, when the file
  // cannot be opened or read; the old settings are deleted ("assetsPurged" per type with notify)
  // only once the file has been read, in the same hold of the lock as the merge. A file without
  // settings ("<tnopt/>", what saveTNopt writes for a container without any) replaces them by
  // none.
  virtual bool loadTNopt(const std::string& path, bool notify);

  // ---- non-virtual ----

  // loadJson (or, in update mode, updateJson) with the main plugin's record, when asked for,
  // caught in the same hold of the lock as the read (before the event fires), as
  // AssetLoadOptions::mainRecord tells.
  bool readJson(const std::string& text, std::string& outMainName, bool createWhenMissing,
                bool noExport, bool notify, bool updateMode, PluginRef* mainRecord);

  // Forwards to the metadata registry's prototype builder; the container is not used.
  static bool getPluginPrototype(const std::string& className, std::string& out);

  // A counted reference to the named plugin, or an empty one; keeps the record alive for work
  // done outside the lock.
  PluginRef findPluginRef(const std::string& name);

  // deleteByType for a caller that holds the lock: the events are appended for it to fire once
  // the lock is left.
  bool deleteByTypeLocked(const CriticalSectionLock& held, const std::string& type, bool notify,
                          std::vector<PendingEvent>& events);

  // ---- referenced files ----

  // The texts of the parameter and then user-data entries whose metadata type is "string", of the
  // named plugin and everything it references, or with no name of every plugin (empty values
  // too), under the lock.
  void collectStringValues(std::set<std::string>& out,
                           const std::optional<std::string>& pluginName);
  // Those texts that findFile (depth 1) resolves, as the resolved paths: sorted, no repeats. The
  // list is emptied first.
  void collectExistingFiles(std::vector<std::string>& out,
                            const std::optional<std::string>& pluginName);
  // Packs files into a zip archive with the archiver program: the files of the list, or when no
  // list (or an empty one) is given the existing files of the whole container, and then the scene
  // file when one is given. The zip path gets ".zip" unless it ends in exactly that. The archiver
  // ("<archiver> a -tzip <zip> <files...>") writes into a fresh private temporary folder; once it
  // ended with exit code 0 the archive is moved to the zip path, replacing a file there. False
  // (reported on the debugger output) when nothing was packed: an empty archiver or zip path, an
  // archiver that cannot be started or fails, or an archive that cannot be moved.
  bool packScene(const std::string& archiver, const std::string& zipPath,
                 const std::string& sceneFile, const std::vector<std::string>* files);
  // Saves the plugin as a tnmat file with copies of its existing files in the folder "maps" beside
  // it; the saved values point at "./maps/<name>". Files of the same name from different folders
  // get distinct copies ("wood.png", "wood_1.png", ...); a file already in that folder is not
  // copied. False for a name shorter than two bytes, a maps folder that cannot be made, a copy that
  // fails (nothing is written then) or a save that fails.
  bool saveTNmatWithMaps(const std::string& pluginName, const std::string& path,
                         const std::optional<std::string>& preview);

  // Stores the record under its name, the container taking a reference and becoming its owner; a
  // different record held under that name leaves the container. For the readers' merge, which
  // holds the lock.
  void adoptRecord(const PluginRef& record);

  // The same for an entry taken out of another container (takeAllEntries): the entry itself, name
  // and reference, moves into the map without a copy.
  void adoptEntry(PluginMap::node_type entry);

  // Takes every entry out of the map at once, the records leaving the container (their owner is
  // reset). For the readers' merge, which holds the lock and hands the entries on to adoptEntry.
  PluginMap takeAllEntries();

  // Into a container that holds no plugin: every entry of the other one moves over at once (its
  // records owned by this container from then on), with the name index and the numbering hints
  // that describe them; the other container is left empty. Both locks are held by the caller.
  void takeOverAllEntries(PluginContainer& from);
  // Makes room for `count` more entries, so that a merge of many adds them without the name index
  // growing step by step.
  void reserveEntries(size_t count);

  // Stores the record under its name with a reference of its own, without becoming its owner: the
  // record stays its owner's (whose lock guards its values) and is shared with this container, as
  // a preview scene shares the plugins it shows. A different record held under that name leaves
  // the container.
  void shareRecord(const PluginRef& record);

  // The plugin map, for code that holds the lock (iterators, readers, writers); the guard is the
  // proof.
  const PluginMap& plugins(const CriticalSectionLock& /*held*/) const { return plugins_; }
  // How many entries have left that map so far (erased, taken out, renamed away, cleared): while
  // the count stays, every position in the map that a holder of the lock kept is still good.
  uint64_t entryRemovals(const CriticalSectionLock& /*held*/) const { return entryRemovals_; }
  // An entry found by a name, with the name's std::hash.
  struct NamedEntry {
    PluginMap::const_iterator entry;
    size_t hash;
  };
  // The entry of the name in that map, or its end; found through the name index.
  PluginMap::const_iterator findEntry(const CriticalSectionLock& /*held*/,
                                      std::string_view name) const {
    const PluginMap::iterator* entry = index_.find(name);
    return entry ? PluginMap::const_iterator(*entry) : plugins_.end();
  }
  // Appends the plugins that the plugin's reference entries name (parameters, then user data, each
  // in key order; a plugin named twice is appended twice); names without a plugin are left out.
  void getReferencedPlugins(const CriticalSectionLock& held, Plugin& plugin, PluginList& out);
  CriticalSection& criticalSection() { return lock_; }

  // The referrer index's place as an operation that makes or writes records starts, and the
  // reading of what it made pending since as it ends, when none of the maps it handed out is
  // written any more (ReferrerIndex::settleSince): every such operation leaves the records it wrote
  // indexed, so that no delete or rename after building or loading a scene reads the whole scene.
  ReferrerIndex::PendingMark writesStart(const CriticalSectionLock& /*held*/) const {
    return referrers_.pendingMark();
  }
  void writesDone(const CriticalSectionLock& held, ReferrerIndex::PendingMark mark) {
    referrers_.settleSince(held, mark);
  }

  // The record, which this container owns, changed its class from the old one (the upgrade of an
  // older file): its entry moves in the index of classes. The caller holds the lock.
  void recordClassChanged(Plugin& record, const std::string& oldClass);

  // The record, which this container owns, was handed out for writing (Plugin::noteValuesChanged):
  // the referrer index reads its references again when next asked. The caller holds the lock.
  void pluginValuesChanged(Plugin& record) { referrers_.changed(record); }
  // The plugins whose references name the name or lie below it (a superset: see ReferrerIndex),
  // once each; for code that holds the lock.
  void referrersOf(const CriticalSectionLock& held, std::string_view name,
                   std::vector<Plugin*>& out) {
    referrers_.referrersOf(held, name, out);
  }

 protected:
  PluginContainer();

  // The work of the operations that fire events, done under the lock; the events they cause are
  // appended for the caller to fire once the lock is left.
  bool deleteLocked(const CriticalSectionLock& held, const std::string& name, bool notify,
                    bool clearReferences, bool withChildren, std::vector<PendingEvent>& events);
  // An entry a deletion takes, with the std::hash of its name (worked out once, for the name
  // index, the referrer index and the erased names alike; 0 until then, and a name whose hash is
  // 0 is merely hashed again), and whether it is still in the type index (a deletion by type takes
  // its type's entries out of it at once).
  struct TakenEntry {
    PluginMap::iterator entry;
    size_t hash = 0;
    bool typeIndexed = true;
  };
  using TakenEntries = std::vector<TakenEntry>;
  // Appends the entry, and with children the entries below its name, to `taken`.
  void collectTaken(PluginMap::iterator entry, bool withChildren, TakenEntries& taken);
  // Removes the taken entries (each once) from the map and the indexes, the records leaving the
  // container; with clearReferences, first clears in every record that stays the references to
  // the taken names and to names below them, as deleting them one by one does. Empties `taken`.
  void eraseTaken(const CriticalSectionLock& held, TakenEntries& taken, bool clearReferences);
  // The references to the taken names in the records that stay: the referrer index hands over the
  // records that name each taken name (or one below it), once each, and forgets those names.
  void clearReferencesToTaken(const CriticalSectionLock& held, const TakenEntries& taken);
  // The links of the records that stay to their own frames among the taken names (which the
  // referrer index leaves out: see isOwnFrameLink): each taken frame's holder is its parent.
  void clearOwnFrameLinksToTaken(const CriticalSectionLock& held, const TakenEntries& taken);
  // The taken names as ErasedNames, made on first need.
  class TakenNames;
  // The same in one record, found through the taken name `found`: a value equal to it is cleared
  // at once, any other is looked up among the taken names. `onlyFound` tells that the referrer
  // index knows the record to give that name alone (ReferrerIndex::givesOnly).
  void clearTakenNamesIn(const CriticalSectionLock& held, Plugin& remaining,
                         const std::string& found, bool onlyFound, TakenNames& erased,
                         ClassSummaryCache& summaries);
  // purgeUnreferenced of the candidates (a record given twice counts once), whose records the
  // caller keeps alive; false when there are none. `found`, when given, holds the entry of each
  // candidate under its own name with the name's hash (see PurgeReach).
  bool purgeLocked(const CriticalSectionLock& held, const std::vector<Plugin*>& candidates,
                   bool notify, std::vector<PendingEvent>& events,
                   const std::vector<NamedEntry>* found = nullptr);

  // The map's entries enter and leave through these alone, which keep the name index in step.
  // The entry of the name, or the map's end.
  PluginMap::iterator findEntry(std::string_view name) {
    const PluginMap::iterator* entry = index_.find(name);
    return entry ? *entry : plugins_.end();
  }
  // Inserts a new name's entry before the hint (where it belongs in name order).
  PluginMap::iterator insertEntry(PluginMap::const_iterator hint, std::string name,
                                  PluginRef record);
  // The same for a name the map is known not to hold.
  void placeNode(PluginMap::node_type& node, PluginMap::const_iterator hint);
  // An entry taken out of the map for a rename, which puts the record back under its new name at
  // once: the referrer index keeps what it read of the record, whose references the rename does
  // not change.
  PluginMap::node_type extractRenamed(PluginMap::iterator entry);
  // Puts a record taken out by extractRenamed back under the node's key; false, the record gone
  // from the referrer index, when that name is held.
  bool placeRenamed(PluginMap::node_type& node);
  // An entry entered the map: the name and type indexes and the referrer index learn of it.
  void noteEntered(PluginMap::iterator entry);
  // Whether the key lies below the key of an entry whose record is of the type ("/a/b" below
  // "/a"): a deletion by type takes such an entry with the one above it.
  bool isBelowEntryOfType(const std::string& key, const std::string& type);

  // Removes an entry: the record leaves the container (its owner is reset) and the map's reference
  // is released.
  PluginMap::iterator eraseEntry(PluginMap::iterator entry);
  // A name left the map (erased or renamed away): a numbered name it frees lowers the hint of
  // firstFreeNumberedName. The caller holds the lock.
  void noteNameFreed(const std::string& name);

  // The value text of a parameter or user-data key of a plugin, under the lock.
  bool lookupValue(const std::string& pluginName, const std::string& key, bool fromUserData,
                   std::string& out);
  // Stores a value that passes the metadata check, under the lock.
  bool storeValue(const std::string& pluginName, const std::string& key, const std::string& value,
                  bool toUserData);

  // collectDeps into any set of records with insert() (the ordered PluginSet, or the hash set of a
  // purge, which marks every remaining plugin). The walk keeps its own list of plugins still to
  // visit, so a long chain of references takes no deeper calls than a short one.
  // The summaries keep the class descriptions looked up over many calls.
  template <typename Set>
  void collectDepsInto(const CriticalSectionLock& held, Plugin* plugin, Set& set,
                       ClassSummaryCache& summaries);
  // Appends the plugins that the map's reference entries name to the list (the summary is that of
  // the map's plugin's class).
  void collectReferencedFromMap(const ClassSummary& summary, const TextMap& map,
                                std::vector<Plugin*>& out);
  void findPluginsByField(const std::string& value, bool byClass, PluginList& list);

  PluginMap plugins_;
  // Every entry of plugins_ by its name.
  PluginNameIndex index_;
  // Every entry of plugins_ whose record is not null by the record's type, and by its class; kept
  // in step by the same entry points as index_. The index of classes is made at the first question
  // by class (classesKept_): a container that is never asked one pays nothing for it.
  PluginTypeIndex types_;
  PluginTypeIndex classes_;
  bool classesKept_ = false;
  // The records of plugins_ by the names their references give; kept in step by the same entry
  // points as index_.
  ReferrerIndex referrers_;
  CriticalSection lock_;
  // Per base of firstFreeNumberedName: every number below the hint is held by a plugin.
  std::unordered_map<std::string, long long> numberHints_;
  // See entryRemovals; counted wherever an entry leaves plugins_.
  uint64_t entryRemovals_ = 0;
  // The list of a bulk deletion's entries (by type, or a purge's), kept from one to the next and
  // given back when the map is cleared: a list of a whole type's entries freed after the records
  // would make the allocator gather up every small block they freed (a free of a large block does
  // that), which costs as much again as freeing them.
  TakenEntries bulkTaken_;

 private:
  std::atomic<int32_t> refCount_{0};
  std::atomic<bool> deleted_{false};
};

using ContainerRef = CountedRef<PluginContainer>;

// Releases the slot's container reference (destroying the container at zero) and empties the slot.
void releaseContainerRef(ContainerRef& slot);

// Releases every container reference of the map, as releaseContainerRef does, and empties it.
void destroyContainerRefMap(std::map<std::string, ContainerRef>& map);

}  // namespace TarnCef
