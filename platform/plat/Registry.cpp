/*
 * Carries out the registry calls on handles that hold a path and rights instead of a pointer into
 * the tree. A call turns its names into UTF-8, copies the handle's entry from a process-wide
 * table, and then works inside one withRegistry transaction, walking down from the root by name.
 * Calls that alter the tree mark the root with tx.changed before the transaction ends. The table's
 * mutex is held just for the table access, not during the transaction. Rights given when a key is
 * opened stay with the handle and are tested by the later value and listing calls.
 */
#include "plat/Registry.h"

#include "plat/Errors.h"
#include "plat/Paths.h"
#include "plat/RegistryAccess.h"
#include "plat/RegistryPath.h"
#include "plat/RegistryStore.h"
#include "plat/RegistryText.h"

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace plat {

namespace {

// These flags choose a view of the tree and are no rights, so they are removed before the rights
// are stored in a handle.
constexpr REGSAM kViewFlags = KEY_WOW64_32KEY | KEY_WOW64_64KEY;
// Asking for any of these makes the access check treat an open as one for writing.
constexpr REGSAM kWriteRights =
    KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | REG_DELETE | WRITE_DAC | WRITE_OWNER;

// What a handle stands for. Keys are found by path on every use, so that a change made by another
// process is seen; a handle whose key has gone answers ERROR_KEY_DELETED.
struct OpenKey {
  // Kept from the time of opening, so a handle stays with its own tree even if the machine root
  // changes later.
  std::string machineRoot;
  RegistryRoot root = RegistryRoot::LocalMachine;
  // Names from the root down, as stored in the tree and with the view already applied. Empty for
  // the root itself.
  std::vector<std::string> path;
  REGSAM access = 0;
};

struct HandleTable {
  std::mutex lock;
  std::unordered_map<uintptr_t, OpenKey> keys;
  // Grows by 4 with each handle and does not go back when one is closed, so a stale handle is
  // reported as invalid instead of reaching a key opened later.
  uintptr_t next = 0x1000;
};

HandleTable& handles() {
  static HandleTable table;
  return table;
}

// The four predefined roots have no table entry: 0x80000002 becomes RegistryRoot(2) with an empty
// path, all rights and the machine root as it is now. Other handles are copied out under the lock,
// so another thread may close the handle while the caller goes on with its copy.
unsigned lookup(HKEY key, OpenKey& out) {
  uintptr_t v = reinterpret_cast<uintptr_t>(key);
  if (v >= 0x80000000u && v <= 0x80000003u) {
    out.machineRoot = machineRoot();
    out.root = RegistryRoot(v - 0x80000000u);
    out.path.clear();
    out.access = KEY_ALL_ACCESS;
    return ERROR_SUCCESS;
  }
  HandleTable& t = handles();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.keys.find(v);
  if (it == t.keys.end()) return ERROR_INVALID_HANDLE;
  out = it->second;
  return ERROR_SUCCESS;
}

HKEY addHandle(OpenKey key) {
  HandleTable& t = handles();
  std::lock_guard<std::mutex> g(t.lock);
  uintptr_t id = t.next;
  t.next += 4;
  t.keys.emplace(id, std::move(key));
  return reinterpret_cast<HKEY>(id);
}

// The text must end with a zero; null is taken as an empty name.
std::string narrow(const char16_t* text) {
  if (!text) return std::string();
  return utf8FromUtf16(std::u16string_view(text));
}

// Tested by the calls that write values. Query and delete pass such a name on and simply find
// nothing if it is not stored.
bool validValueName(const std::string& name) {
  return name.find_first_of("\r\n") == std::string::npos;
}

// The key at `names` below a root, collecting the names as stored; null when missing.
RegistryKey* walk(RegistryKey* root, const std::vector<std::string>& names,
                  std::vector<std::string>* stored) {
  // When a name is missing, this list holds just the part found so far, so callers may use it only
  // after a non-null result.
  if (stored) stored->clear();
  RegistryKey* k = root;
  for (const auto& n : names) {
    k = k->findSubkey(n);
    if (!k) return nullptr;
    if (stored) stored->push_back(k->name());
  }
  return k;
}

// Path of the key that an open or create call names, with the view applied.
unsigned targetPath(const OpenKey& base, const char16_t* subKey, REGSAM sam,
                    std::vector<std::string>& out) {
  std::vector<std::string> names;
  unsigned r = splitRegistryPath(narrow(subKey), names);
  if (r != ERROR_SUCCESS) return r;
  out = base.path;
  out.insert(out.end(), names.begin(), names.end());
  // The mapping needs the full path from the root, because the subkey text alone does not show
  // where in the tree it lies. Without the 32-bit flag the path stays as it is.
  if (sam & KEY_WOW64_32KEY) mapRegistryPathTo32BitView(base.root, out);
  return ERROR_SUCCESS;
}

// Looks up the handle and the path that an open, create or delete call names; `opened` receives the
// machine, root and rights of the handle to make.
unsigned startKeyCall(HKEY key, const char16_t* subKey, REGSAM sam, OpenKey& base, OpenKey& opened,
                      std::vector<std::string>& path) {
  unsigned r = lookup(key, base);
  if (r != ERROR_SUCCESS) return r;
  opened.machineRoot = base.machineRoot;
  opened.root = base.root;
  // The rights are noted as asked for, not yet granted; the caller checks them inside its
  // transaction and makes a handle only if that succeeds.
  opened.access = sam & ~kViewFlags;
  return targetPath(base, subKey, sam, path);
}

// The tree of the handle's root, once the handle's own key is known to exist.
unsigned baseHive(RegistryTransaction& tx, const OpenKey& base, RegistryKey*& hive) {
  unsigned e = tx.hive(base.root, hive);
  if (e != ERROR_SUCCESS) return e;
  // Without this test, a create call through a handle to a deleted key would quietly build that
  // key again as a parent of the new one.
  return walk(hive, base.path, nullptr) ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

// Runs fn on the key of an open handle that holds `needed` rights.
template <typename Fn>
unsigned onKey(HKEY key, REGSAM needed, bool write, Fn fn) {
  OpenKey h;
  unsigned r = lookup(key, h);
  if (r != ERROR_SUCCESS) return r;
  // Every needed bit must be held: a handle opened with KEY_QUERY_VALUE alone cannot set a value.
  if ((h.access & needed) != needed) return ERROR_ACCESS_DENIED;
  return withRegistry(h.machineRoot, write, [&](RegistryTransaction& tx) {
    RegistryKey* hive = nullptr;
    unsigned e = tx.hive(h.root, hive);
    if (e != ERROR_SUCCESS) return e;
    RegistryKey* k = walk(hive, h.path, nullptr);
    if (!k) return ERROR_KEY_DELETED;
    e = fn(*k);
    // A call that failed, such as deleting a value that is not there, does not mark the root as
    // changed.
    if (write && e == ERROR_SUCCESS) tx.changed(h.root);
    return e;
  });
}

}  // namespace

unsigned regOpenKey(HKEY key, const char16_t* subKey, REGSAM sam, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  OpenKey base, opened;
  std::vector<std::string> path;
  unsigned r = startKeyCall(key, subKey, sam, base, opened, path);
  if (r != ERROR_SUCCESS) return r;
  r = withRegistry(base.machineRoot, false, [&](RegistryTransaction& tx) {
    RegistryKey* hive = nullptr;
    unsigned e = baseHive(tx, base, hive);
    if (e != ERROR_SUCCESS) return e;
    // Fills opened.path with the stored spelling, which the access check below and the new handle
    // both use.
    if (!walk(hive, path, &opened.path)) return ERROR_FILE_NOT_FOUND;
    if (registryAccessDenied(base.machineRoot, base.root, opened.path, (sam & kWriteRights) != 0))
      return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
  });
  if (r != ERROR_SUCCESS) return r;
  *result = addHandle(std::move(opened));
  return ERROR_SUCCESS;
}

unsigned regCreateKey(HKEY key, const char16_t* subKey, REGSAM sam, HKEY* result,
                      uint32_t* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  OpenKey base, opened;
  std::vector<std::string> path;
  unsigned r = startKeyCall(key, subKey, sam, base, opened, path);
  if (r != ERROR_SUCCESS) return r;
  // Counts the full path, the base key's part included, after the view has been applied. It is
  // tested before the key is looked up, so it holds for existing keys too.
  if (path.size() > kMaxRegistryKeyDepth) return ERROR_INVALID_PARAMETER;
  bool created = false;
  r = withRegistry(base.machineRoot, true, [&](RegistryTransaction& tx) {
    RegistryKey* hive = nullptr;
    unsigned e = baseHive(tx, base, hive);
    if (e != ERROR_SUCCESS) return e;
    // An existing key is just opened: it needs no right to create on the base handle, and the root
    // is not marked as changed.
    if (walk(hive, path, &opened.path)) {
      if (registryAccessDenied(base.machineRoot, base.root, opened.path, (sam & kWriteRights) != 0))
        return ERROR_ACCESS_DENIED;
      return ERROR_SUCCESS;
    }
    // Creating acts on the base key, so the right comes from the base handle and not from the
    // rights asked for in sam.
    if (!(base.access & KEY_CREATE_SUB_KEY) ||
        registryAccessDenied(base.machineRoot, base.root, path, true))
      return ERROR_ACCESS_DENIED;
    RegistryKey* k = hive;
    opened.path.clear();
    // Starts at the root and passes through the levels that exist as well as the new ones,
    // collecting each name as the tree holds it. The partial path left by the failed walk was
    // cleared for this.
    for (const auto& name : path) {
      k = &k->subkey(name);
      opened.path.push_back(k->name());
    }
    created = true;
    tx.changed(base.root);
    return ERROR_SUCCESS;
  });
  if (r != ERROR_SUCCESS) return r;
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = addHandle(std::move(opened));
  return ERROR_SUCCESS;
}

unsigned regCreateKeyWithValues(HKEY key, const char16_t* subKey, REGSAM sam,
                                const RegistryValueWrite* values, size_t count,
                                uint32_t* disposition) {
  if (count && !values) return ERROR_INVALID_PARAMETER;
  struct Value {
    std::string name;
    uint32_t type;
    std::vector<uint8_t> bytes;
  };
  // All values are copied and checked before the transaction starts, so a bad one in the middle of
  // the array leaves neither a key nor some of the values behind.
  std::vector<Value> checked;
  for (size_t i = 0; i < count; ++i) {
    const RegistryValueWrite& v = values[i];
    if (!v.data && v.size) return ERROR_INVALID_PARAMETER;
    Value value{narrow(v.name), v.type,
                v.data ? std::vector<uint8_t>(v.data, v.data + v.size) : std::vector<uint8_t>()};
    if (!validValueName(value.name)) return ERROR_INVALID_PARAMETER;
    checked.push_back(std::move(value));
  }
  // No handle is returned, so the right to set values has to be part of the request itself.
  if (count && !(sam & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  OpenKey base, opened;
  std::vector<std::string> path;
  unsigned r = startKeyCall(key, subKey, sam, base, opened, path);
  if (r != ERROR_SUCCESS) return r;
  if (path.size() > kMaxRegistryKeyDepth) return ERROR_INVALID_PARAMETER;
  bool created = false;
  r = withRegistry(base.machineRoot, true, [&](RegistryTransaction& tx) {
    RegistryKey* hive = nullptr;
    unsigned e = baseHive(tx, base, hive);
    if (e != ERROR_SUCCESS) return e;
    RegistryKey* k = walk(hive, path, &opened.path);
    if (k) {
      // Always checked as a write, even when sam asks for reading or there are no values.
      if (registryAccessDenied(base.machineRoot, base.root, opened.path, true))
        return ERROR_ACCESS_DENIED;
    } else {
      if (!(base.access & KEY_CREATE_SUB_KEY) ||
          registryAccessDenied(base.machineRoot, base.root, path, true))
        return ERROR_ACCESS_DENIED;
      k = hive;
      for (const auto& name : path) k = &k->subkey(name);
      created = true;
    }
    // Done in the same transaction as the creation, so the key and its values are handed over as
    // one change.
    for (Value& value : checked) k->setValue(value.name, value.type, std::move(value.bytes));
    tx.changed(base.root);
    return ERROR_SUCCESS;
  });
  if (r != ERROR_SUCCESS) return r;
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

unsigned regCloseKey(HKEY key) {
  uintptr_t v = reinterpret_cast<uintptr_t>(key);
  // The predefined roots are not in the table; closing them succeeds and has no effect.
  if (v >= 0x80000000u && v <= 0x80000003u) return ERROR_SUCCESS;
  HandleTable& t = handles();
  std::lock_guard<std::mutex> g(t.lock);
  // erase gives the number of entries removed, so closing a handle a second time answers
  // ERROR_INVALID_HANDLE.
  return t.keys.erase(v) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// With no data buffer this only reports type and size, so a caller can ask for the size first. For
// a value of 10 bytes and a buffer of 4, size becomes 10, nothing is copied and ERROR_MORE_DATA is
// returned, with the type already set.
unsigned regQueryValue(HKEY key, const char16_t* valueName, uint32_t* type, uint8_t* data,
                       uint32_t* size) {
  if (data && !size) return ERROR_INVALID_PARAMETER;
  std::string name = narrow(valueName);
  return onKey(key, KEY_QUERY_VALUE, false, [&](RegistryKey& k) {
    const RegistryValue* v = k.findValue(name);
    if (!v) return ERROR_FILE_NOT_FOUND;
    if (type) *type = v->type;
    uint32_t needed = uint32_t(v->data.size());
    if (data) {
      if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
      }
      // An empty value may have no data pointer at all, which memcpy must not be given.
      if (needed) std::memcpy(data, v->data.data(), needed);
    }
    if (size) *size = needed;
    return ERROR_SUCCESS;
  });
}

unsigned regSetValue(HKEY key, const char16_t* valueName, uint32_t type, const uint8_t* data,
                     uint32_t size) {
  if (!data && size) return ERROR_INVALID_PARAMETER;
  std::string name = narrow(valueName);
  if (!validValueName(name)) return ERROR_INVALID_PARAMETER;
  // Null data with size 0 gives an empty value; null with any other size was refused above.
  std::vector<uint8_t> bytes(data, data + size);
  return onKey(key, KEY_SET_VALUE, true, [&](RegistryKey& k) {
    k.setValue(name, type, std::move(bytes));
    return ERROR_SUCCESS;
  });
}

unsigned regDeleteValue(HKEY key, const char16_t* valueName) {
  std::string name = narrow(valueName);
  return onKey(key, KEY_SET_VALUE, true, [&](RegistryKey& k) {
    return k.removeValue(name) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
}

unsigned regDeleteKey(HKEY key, const char16_t* subKey, REGSAM view) {
  if (!subKey) return ERROR_INVALID_PARAMETER;
  OpenKey base;
  unsigned r = lookup(key, base);
  if (r != ERROR_SUCCESS) return r;
  std::vector<std::string> path;
  r = targetPath(base, subKey, view, path);
  if (r != ERROR_SUCCESS) return r;
  if (path.empty()) return ERROR_ACCESS_DENIED;  // a root cannot be deleted
  return withRegistry(base.machineRoot, true, [&](RegistryTransaction& tx) {
    RegistryKey* hive = nullptr;
    unsigned e = baseHive(tx, base, hive);
    if (e != ERROR_SUCCESS) return e;
    // A key is removed through its parent, so the last name is split off: a\b\c is looked up as
    // a\b and then c. The test for an empty path above makes end() - 1 valid.
    std::vector<std::string> parentPath(path.begin(), path.end() - 1);
    RegistryKey* parent = walk(hive, parentPath, nullptr);
    RegistryKey* target = parent ? parent->findSubkey(path.back()) : nullptr;
    if (!target) return ERROR_FILE_NOT_FOUND;
    // Only a key without subkeys can be deleted, so a caller has to remove a branch from the
    // bottom up. A missing key is reported before any denial.
    if (registryAccessDenied(base.machineRoot, base.root, path, true) || !target->subkeys().empty())
      return ERROR_ACCESS_DENIED;
    parent->removeSubkey(path.back());
    tx.changed(base.root);
    return ERROR_SUCCESS;
  });
}

unsigned regEnumKey(HKEY key, uint32_t index, char16_t* name, uint32_t* nameSize) {
  if (!name || !nameSize) return ERROR_INVALID_PARAMETER;
  return onKey(key, KEY_ENUMERATE_SUB_KEYS, false, [&](RegistryKey& k) {
    if (index >= k.subkeys().size()) return ERROR_NO_MORE_ITEMS;
    std::u16string w = utf16FromUtf8(k.subkeys()[index]->name());
    // Sizes are in UTF-16 units. The buffer must also hold the closing zero, but the size returned
    // leaves it out: "Software" needs room for 9 and reports 8. When the buffer is too small,
    // nameSize keeps the caller's value.
    if (w.size() + 1 > *nameSize) return ERROR_MORE_DATA;
    std::memcpy(name, w.data(), w.size() * sizeof(char16_t));
    name[w.size()] = 0;
    *nameSize = uint32_t(w.size());
    return ERROR_SUCCESS;
  });
}

unsigned regQueryInfoKey(HKEY key, uint32_t* subKeys, uint32_t* maxSubKeyLen, uint32_t* values,
                         uint32_t* maxValueNameLen, uint32_t* maxValueLen) {
  return onKey(key, KEY_QUERY_VALUE, false, [&](RegistryKey& k) {
    // Names are measured after conversion to UTF-16, without a closing zero, so a buffer for
    // regEnumKey needs one unit more than longestKey. Value data is measured in bytes. A key with
    // no entries gives zeros.
    uint32_t longestKey = 0, longestName = 0, largest = 0;
    for (const auto& s : k.subkeys())
      longestKey = std::max(longestKey, uint32_t(utf16FromUtf8(s->name()).size()));
    for (const auto& v : k.values()) {
      longestName = std::max(longestName, uint32_t(utf16FromUtf8(v.name).size()));
      largest = std::max(largest, uint32_t(v.data.size()));
    }
    if (subKeys) *subKeys = uint32_t(k.subkeys().size());
    if (maxSubKeyLen) *maxSubKeyLen = longestKey;
    if (values) *values = uint32_t(k.values().size());
    if (maxValueNameLen) *maxValueNameLen = longestName;
    if (maxValueLen) *maxValueLen = largest;
    return ERROR_SUCCESS;
  });
}

}  // namespace plat
