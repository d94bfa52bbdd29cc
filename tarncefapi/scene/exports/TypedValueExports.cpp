// Typed-value exports of the C interface: values of a plugin's parameters or user data read and
// written as booleans, integers, floats, lists, colours, vectors, matrices and transforms, checked
// against the key's metadata type. The record operations take the lock of the plugin's scene.
//
// Every getter reads into a local value and copies it out only when the read succeeded, so a
// failed call leaves the caller's value as it was.
#include "scene/exports/ExportCall.h"
#include "scene/exports/HandleObjects.h"
#include "scene/exports/PluginKeeper.h"

using TarnCef::cBool;
using TarnCef::exportCall;

namespace {

// The getter pattern: all three pointers tested, a zeroed local, the caller's value replaced only
// on success.
template <typename Local, typename Out, typename Read>
TarnCefBool typedGet(const char* exportName, TarnCefPlugin* plugin, const char* key, Out* out,
                     Read read) {
  // The keeper is a local of the whole call, so it is still held while the read runs and the
  // result is copied out.
  const TarnCef::PluginKeeper pluginKept(plugin);
  if (!pluginKept || !key || !out) return 0;
  // The export's name comes in as an argument because __func__ here would name this template
  // instead of the function the host called.
  return exportCall(exportName, TarnCefBool{0}, [&] {
    // Value initialisation zeroes scalars and plain structs, so a read that reports success after
    // filling only some fields hands out zeros there, not stack garbage.
    Local value{};
    if (!read(*plugin, std::string(key), value)) return cBool(false);
    *out = static_cast<Out>(value);
    // The result tells whether the read worked, not what was read: a stored false gives 1 here and
    // 0 in the caller's value.
    return cBool(true);
  });
}

// The setter counterpart: values come by pointer, so a null one can be refused before anything is
// written. Value is deduced from that pointer and no conversion happens here; a write lambda that
// needs another type converts for itself. A result of 0 covers a refused plugin, a null argument
// and a write that was turned down alike.
template <typename Value, typename Write>
TarnCefBool typedSet(const char* exportName, TarnCefPlugin* plugin, const char* key,
                     const Value* value, Write write) {
  const TarnCef::PluginKeeper pluginKept(plugin);
  if (!pluginKept || !key || !value) return 0;
  // The value is read through the host's pointer during the call, and the pointer is not kept by
  // this helper.
  return exportCall(exportName, TarnCefBool{0},
                    [&] { return cBool(write(*plugin, std::string(key), *value)); });
}

// The list getters append the items after what the list holds, all or none.
TarnCefBool listGet(const char* exportName, TarnCefPlugin* plugin, const char* key,
                    TarnCefStringList out, bool fromUserData) {
  // Plugin, key and list handle are all tested before the read, so a bad argument costs no lookup
  // and leaves the list as it was.
  const TarnCef::PluginKeeper pluginKept(plugin);
  if (!pluginKept || !key || !TarnCef::liveHandle(out)) return 0;
  return exportCall(exportName, TarnCefBool{0}, [&] {
    // The read fills a separate vector, so a failure partway cannot leave some of its items in the
    // host's list.
    std::vector<std::string> items;
    if (!plugin->getList(key, items, fromUserData)) return cBool(false);
    // Reserving is the last step that can throw. With 2 items held and 3 read, room for 5 is made
    // first; the moves below then need no allocation, which is what keeps the append all or none.
    out->items.reserve(out->items.size() + items.size());
    for (auto& item : items) out->items.push_back(std::move(item));
    return cBool(true);
  });
}

// Shared by both list setters. An empty live list is passed on as an empty value, while a null or
// dead handle is refused with 0, so the two cases stay distinct for the host.
TarnCefBool listSet(const char* exportName, TarnCefPlugin* plugin, const char* key,
                    TarnCefStringList value, bool toUserData) {
  const TarnCef::PluginKeeper pluginKept(plugin);
  if (!pluginKept || !key || !TarnCef::liveHandle(value)) return 0;
  // The items are passed straight from the host's list, with no copy made here, and the handle
  // remains the host's to delete.
  return exportCall(exportName, TarnCefBool{0},
                    [&] { return cBool(plugin->setList(key, value->items, toUserData)); });
}

}  // namespace

extern "C" {

// ---- getters -----------------------------------------------------------------------------------

TarnCefBool TarnCef_pluginGetTypedValueBool(TarnCefPlugin* plugin, const char* param,
                                            TarnCefBool* out, TarnCefBool fromUserData) noexcept {
  // The local is a C++ bool because getBool fills a bool reference; typedGet casts it to the
  // interface's own boolean type on the way out. The lambda may capture fromUserData by reference
  // since typedGet runs it before returning.
  return typedGet<bool>(__func__, plugin, param, out,
                        [&](TarnCef::Plugin& p, const std::string& key, bool& value) {
                          return p.getBool(key, value, fromUserData != 0);
                        });
}

TarnCefBool TarnCef_pluginGetTypedValueInteger(TarnCefPlugin* plugin, const char* param,
                                               int32_t* out, TarnCefBool fromUserData) noexcept {
  // The local is an int to match the reference getInt takes, and the cast in typedGet turns it
  // into the fixed-width int32_t of the interface.
  return typedGet<int>(__func__, plugin, param, out,
                       [&](TarnCef::Plugin& p, const std::string& key, int& value) {
                         return p.getInt(key, value, fromUserData != 0);
                       });
}

TarnCefBool TarnCef_pluginGetTypedValueFloat(TarnCefPlugin* plugin, const char* param, float* out,
                                             TarnCefBool fromUserData) noexcept {
  // Local and output are both float, so the cast in typedGet changes nothing and no precision is
  // lost on the way out.
  return typedGet<float>(__func__, plugin, param, out,
                         [&](TarnCef::Plugin& p, const std::string& key, float& value) {
                           return p.getFloat(key, value, fromUserData != 0);
                         });
}

TarnCefBool TarnCef_pluginGetTypedValueListString(TarnCefPlugin* plugin, const char* param,
                                                  TarnCefStringList out,
                                                  TarnCefBool fromUserData) noexcept {
  // Appending means a host that reuses one list handle for several reads must clear it in between,
  // or the results pile up.
  return listGet(__func__, plugin, param, out, fromUserData != 0);
}

TarnCefBool TarnCef_pluginGetTypedValueListPlugin(TarnCefPlugin* plugin, const char* param,
                                                  TarnCefStringList out,
                                                  TarnCefBool fromUserData) noexcept {
  // Takes the same path as the string list: the host receives texts, not plugin pointers, and
  // nothing at this level tells the two kinds of list apart.
  return listGet(__func__, plugin, param, out, fromUserData != 0);
}

TarnCefBool TarnCef_pluginGetTypedValueColor(TarnCefPlugin* plugin, const char* param,
                                             TarnCefColor* out, TarnCefBool fromUserData) noexcept {
  // The interface struct itself is the local, so the whole colour is replaced at once or not at
  // all.
  return typedGet<TarnCefColor>(
      __func__, plugin, param, out,
      [&](TarnCef::Plugin& p, const std::string& key, TarnCefColor& value) {
        return p.getColor(key, value, fromUserData != 0);
      });
}

TarnCefBool TarnCef_pluginGetTypedValueVector(TarnCefPlugin* plugin, const char* param,
                                              TarnCefVector* out,
                                              TarnCefBool fromUserData) noexcept {
  // Naming the local type explicitly is required, as it appears in no argument of typedGet and
  // cannot be deduced.
  return typedGet<TarnCefVector>(
      __func__, plugin, param, out,
      [&](TarnCef::Plugin& p, const std::string& key, TarnCefVector& value) {
        return p.getVector(key, value, fromUserData != 0);
      });
}

TarnCefBool TarnCef_pluginGetTypedValueMatrix(TarnCefPlugin* plugin, const char* param,
                                              TarnCefMatrix* out,
                                              TarnCefBool fromUserData) noexcept {
  return typedGet<TarnCefMatrix>(
      __func__, plugin, param, out,
      [&](TarnCef::Plugin& p, const std::string& key, TarnCefMatrix& value) {
        // The flag is normalised by the comparison with 0, so any nonzero value from the host
        // selects the user data.
        return p.getMatrix(key, value, fromUserData != 0);
      });
}

TarnCefBool TarnCef_pluginGetTypedValueTransform(TarnCefPlugin* plugin, const char* param,
                                                 TarnCefTransform* out,
                                                 TarnCefBool fromUserData) noexcept {
  return typedGet<TarnCefTransform>(
      __func__, plugin, param, out,
      [&](TarnCef::Plugin& p, const std::string& key, TarnCefTransform& value) {
        // The transform is filled as one value; a failed read never leaves the caller with a new
        // matrix part beside an old offset.
        return p.getTransform(key, value, fromUserData != 0);
      });
}

// ---- setters -----------------------------------------------------------------------------------

TarnCefBool TarnCef_pluginSetTypedValueBool(TarnCefPlugin* plugin, const char* param,
                                            const TarnCefBool* value,
                                            TarnCefBool toUserData) noexcept {
  return typedSet(__func__, plugin, param, value,
                  [&](TarnCef::Plugin& p, const std::string& key, TarnCefBool v) {
                    // Both host flags are compared with 0 before they go on: a value of 2 is
                    // written as true, not passed on as a number.
                    return p.setBool(key, v != 0, toUserData != 0);
                  });
}

TarnCefBool TarnCef_pluginSetTypedValueInteger(TarnCefPlugin* plugin, const char* param,
                                               const int32_t* value,
                                               TarnCefBool toUserData) noexcept {
  return typedSet(__func__, plugin, param, value,
                  [&](TarnCef::Plugin& p, const std::string& key, int32_t v) {
                    // The int32_t goes on unchanged; any limit on the number is up to setInt,
                    // whose refusal comes back as 0.
                    return p.setInt(key, v, toUserData != 0);
                  });
}

TarnCefBool TarnCef_pluginSetTypedValueFloat(TarnCefPlugin* plugin, const char* param,
                                             const float* value, TarnCefBool toUserData) noexcept {
  return typedSet(__func__, plugin, param, value,
                  [&](TarnCef::Plugin& p, const std::string& key, float v) {
                    // No test for NaN or infinity is made at this level, so such values reach
                    // setFloat as the host gave them.
                    return p.setFloat(key, v, toUserData != 0);
                  });
}

TarnCefBool TarnCef_pluginSetTypedValueListString(TarnCefPlugin* plugin, const char* param,
                                                  TarnCefStringList value,
                                                  TarnCefBool toUserData) noexcept {
  // Unlike the scalar setters, the value is a list handle, so it goes through listSet, which tests
  // that the handle is live and not merely that it is non-null.
  return listSet(__func__, plugin, param, value, toUserData != 0);
}

TarnCefBool TarnCef_pluginSetTypedValueListPlugin(TarnCefPlugin* plugin, const char* param,
                                                  TarnCefStringList value,
                                                  TarnCefBool toUserData) noexcept {
  // The items are texts here too; this function does not look up whether they name plugins in the
  // scene.
  return listSet(__func__, plugin, param, value, toUserData != 0);
}

TarnCefBool TarnCef_pluginSetTypedValueColor(TarnCefPlugin* plugin, const char* param,
                                             const TarnCefColor* value,
                                             TarnCefBool toUserData) noexcept {
  return typedSet(__func__, plugin, param, value,
                  [&](TarnCef::Plugin& p, const std::string& key, const TarnCefColor& v) {
                    // The struct is taken by const reference, so setColor reads the host's own
                    // memory; the host must not change it from another thread during the call.
                    return p.setColor(key, v, toUserData != 0);
                  });
}

TarnCefBool TarnCef_pluginSetTypedValueVector(TarnCefPlugin* plugin, const char* param,
                                              const TarnCefVector* value,
                                              TarnCefBool toUserData) noexcept {
  return typedSet(__func__, plugin, param, value,
                  [&](TarnCef::Plugin& p, const std::string& key, const TarnCefVector& v) {
                    // Nothing is checked or scaled here: the components reach setVector exactly as
                    // given.
                    return p.setVector(key, v, toUserData != 0);
                  });
}

TarnCefBool TarnCef_pluginSetTypedValueMatrix(TarnCefPlugin* plugin, const char* param,
                                              const TarnCefMatrix* value,
                                              TarnCefBool toUserData) noexcept {
  return typedSet(__func__, plugin, param, value,
                  [&](TarnCef::Plugin& p, const std::string& key, const TarnCefMatrix& v) {
                    return p.setMatrix(key, v, toUserData != 0);
                  });
}

TarnCefBool TarnCef_pluginSetTypedValueTransform(TarnCefPlugin* plugin, const char* param,
                                                 const TarnCefTransform* value,
                                                 TarnCefBool toUserData) noexcept {
  return typedSet(__func__, plugin, param, value,
                  [&](TarnCef::Plugin& p, const std::string& key, const TarnCefTransform& v) {
                    // The setter's own verdict becomes the result, so the host should test for 0
                    // rather than assume that valid pointers mean the value was stored.
                    return p.setTransform(key, v, toUserData != 0);
                  });
}

}  // extern "C"
