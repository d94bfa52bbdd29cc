// The plugin record: one renderer plugin instance of a scene, with its class, name, type category,
// no-export flag and two ordered maps of value texts (parameters and user data).
#pragma once

#include "scene/CountedRef.h"
#include "scene/CriticalSectionLock.h"
#include "scene/ReferrerLinks.h"
#include "scene/ValueRecords.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace TarnCef {

class PluginContainer;

// Key -> value text, keys in byte-wise order.
using TextMap = std::map<std::string, std::string>;

// The entry of a key, inserting an empty value when the key is missing.
std::string& textMapEntry(TextMap& map, const std::string& key);

class Plugin {
 public:
  // Both maps empty, reference count 0. Only a container creates records
  // (PluginContainer::newPlugin).
  Plugin(std::string className, std::string name, std::string type, bool noExport,
         PluginContainer* owner);
  ~Plugin();

  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  // Counted references (atomic); releasing the last one destroys the record.
  void addRef();
  void release();
  // Adds a reference unless none is left (the record is then being destroyed); true when added.
  bool tryAddRef();
  int32_t refCount() const { return refCount_.load(std::memory_order_acquire); }

  const std::string& className() const { return className_; }
  const std::string& type() const { return type_; }
  // The name changes only when the owning container renames the record, under its lock; read it
  // under that lock when another thread may rename.
  const std::string& name() const { return name_; }
  // The owning container's count of entry removals (PluginContainer::entryRemovals) right after it
  // last renamed the record, 0 when it never did: a walk that knew the count before tells by it
  // which records a rename moved since. Read under the owning container's lock.
  uint64_t renamedAt() const { return renamedAt_; }
  bool noExport() const { return noExport_.load(std::memory_order_relaxed); }
  void setNoExport(bool value) { noExport_.store(value, std::memory_order_relaxed); }

  // The container the record belongs to; null once it left it (deleted, cleared, container gone).
  PluginContainer* owner() const { return owner_.load(std::memory_order_acquire); }

  // The maps themselves, for code that holds the owning container's lock: the guard of that lock
  // is passed along, so a call without one does not compile. A record without an owner is private
  // to its maker, who passes the guard of whichever container it is about to join. Handing a map
  // out for writing tells the owner that the record's references may change (its referrer index
  // reads them again when next asked); code that only reads takes the const view.
  TextMap& params(const CriticalSectionLock& /*held*/) {
    noteValuesChanged();
    return params_;
  }
  const TextMap& params(const CriticalSectionLock& /*held*/) const { return params_; }
  TextMap& userData(const CriticalSectionLock& /*held*/) {
    noteValuesChanged();
    return userData_;
  }
  const TextMap& userData(const CriticalSectionLock& /*held*/) const { return userData_; }

  // The class name changes only when the upgrade of an older file converts a record into another
  // class; the guard of the owning container's lock (or of the maker's, for a record without an
  // owner) is passed along. The owner's index of classes follows.
  void setClassName(const CriticalSectionLock& held, std::string className);

  // Moves a parameter into the user data under another key, under the owning container's lock:
  // when the parameter exists, the user-data entry gets its text (inserted or overwritten; no frame
  // refresh) and the parameter is erased, and the result is true. With invert, the entry gets "1"
  // when the text reads as the integer 0 and "0" when it reads as another integer; a text that
  // does not read as an integer writes nothing, but the parameter is still erased. False, nothing
  // changed, when the parameter is missing.
  bool moveParamToUserData(const std::string& oldKey, const std::string& newKey, bool invert);
  // Erases the key from the parameters and from the user data, each where present, under the
  // owning container's lock.
  void removeParam(const std::string& key);

  // Raw reads: parse the entry without a metadata check. A missing key or an unreadable text
  // gives false and leaves the output as it was. Each takes the owning container's lock.
  bool readBool(const std::string& key, bool& out, bool fromUserData) const;
  bool readInt(const std::string& key, int& out, bool fromUserData) const;
  bool readFloat(const std::string& key, float& out, bool fromUserData) const;
  bool readColor(const std::string& key, TarnCefColor& out, bool fromUserData) const;
  bool readVector(const std::string& key, TarnCefVector& out, bool fromUserData) const;
  bool readMatrix(const std::string& key, TarnCefMatrix& out, bool fromUserData) const;
  bool readTransform(const std::string& key, TarnCefTransform& out, bool fromUserData) const;
  bool readText(const std::string& key, std::string& out, bool fromUserData) const;

  // Raw writes without a metadata check. A parameter is only overwritten when the key exists (no
  // frame refresh); a user-data key is inserted or overwritten and the texture frames of the
  // plugin are refreshed when it has an owner (the result is then the refresh's).
  bool writeBool(const std::string& key, bool value, bool toUserData);
  bool writeInt(const std::string& key, int value, bool toUserData);
  bool writeFloat(const std::string& key, float value, bool toUserData);
  bool writeColor(const std::string& key, const TarnCefColor& value, bool toUserData);
  bool writeVector(const std::string& key, const TarnCefVector& value, bool toUserData);
  bool writeMatrix(const std::string& key, const TarnCefMatrix& value, bool toUserData);
  bool writeTransform(const std::string& key, const TarnCefTransform& value, bool toUserData);
  bool writeText(const std::string& key, const std::string& value, bool toUserData);

  // Typed getters: the key's metadata must exist with an accepted type, then the raw read.
  bool getBool(const std::string& key, bool& out, bool fromUserData) const;
  bool getInt(const std::string& key, int& out, bool fromUserData) const;
  bool getFloat(const std::string& key, float& out, bool fromUserData) const;
  bool getColor(const std::string& key, TarnCefColor& out, bool fromUserData) const;
  bool getVector(const std::string& key, TarnCefVector& out, bool fromUserData) const;
  bool getMatrix(const std::string& key, TarnCefMatrix& out, bool fromUserData) const;
  bool getTransform(const std::string& key, TarnCefTransform& out, bool fromUserData) const;
  bool getString(const std::string& key, std::string& out, bool fromUserData) const;
  // Appends the items of a list of strings or plugin references.
  bool getList(const std::string& key, std::vector<std::string>& out, bool fromUserData) const;

  // Typed setters: the key's metadata must exist with an accepted type, then the raw write.
  bool setBool(const std::string& key, bool value, bool toUserData);
  bool setInt(const std::string& key, int value, bool toUserData);
  bool setFloat(const std::string& key, float value, bool toUserData);
  bool setColor(const std::string& key, const TarnCefColor& value, bool toUserData);
  bool setVector(const std::string& key, const TarnCefVector& value, bool toUserData);
  bool setMatrix(const std::string& key, const TarnCefMatrix& value, bool toUserData);
  bool setTransform(const std::string& key, const TarnCefTransform& value, bool toUserData);
  bool setString(const std::string& key, const std::string& value, bool toUserData);
  bool setList(const std::string& key, const std::vector<std::string>& items, bool toUserData);

  // The plugin JSON object of the record, written under the owning container's lock.
  void toJson(std::string& out) const;

  // "linear_workflow" read as a bool from the user data, else from the parameters; false when
  // neither reads.
  bool linearWorkflow() const;

 private:
  friend class PluginContainer;
  friend class Scene;
  friend class ReferrerIndex;

  // The owner is told once until its referrer index has read the record again; the caller holds
  // the owner's lock (or the record has no owner).
  void noteValuesChanged() {
    if (!referencesPending_) tellOwnerValuesChanged();
  }
  void tellOwnerValuesChanged();

  // Set by the owning container under its lock.
  void setName(std::string name, uint64_t renamedAt) {
    name_ = std::move(name);
    renamedAt_ = renamedAt;
  }
  void setOwner(PluginContainer* owner) { owner_.store(owner, std::memory_order_release); }

  // The text of a key, copied under the owner's lock; false when absent.
  bool lockedLookup(const std::string& key, std::string& out, bool fromUserData) const;
  // Stores a value text by the raw-write rules.
  bool storeText(const std::string& key, std::string text, bool toUserData);

  std::string className_;
  std::string name_;
  std::string type_;
  std::atomic<bool> noExport_;
  TextMap params_;
  TextMap userData_;
  std::atomic<PluginContainer*> owner_;
  // The owner's referrer index will read the record again (see noteValuesChanged); guarded by the
  // owner's lock.
  bool referencesPending_ = false;
  // The state that the referrer index of the container holding the record keeps for it.
  InlineReferrerLinks referrerLinks_;
  uint64_t renamedAt_ = 0;
  std::atomic<int32_t> refCount_{0};
};

// A counted reference to a record.
using PluginRef = CountedRef<Plugin>;

// Stores the record in the slot: the new record's count is raised first, then the old one's lowered
// (destroying it at zero), so assigning the record the slot already holds is safe.
void assignPluginRef(PluginRef& slot, Plugin* record);

}  // namespace TarnCef
