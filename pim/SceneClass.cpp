/*
 * Implements the Ruby class Tarn::Scene as native functions that convert Ruby arguments, call the
 * TarnCef exports and turn the answers into Ruby values. defineSceneClass binds the functions;
 * sceneAllocate gives each object a SceneHandle and sceneInitialize puts a native scene in it.
 * Most methods run inside rubyEntry and hold the scene through keptSceneOf for the length of the
 * call. Where a plugin is looked up and then read, this happens under a SceneLock, with the
 * results copied to C++ strings so that Ruby objects can be made after the lock is left.
 */
#include "pim/SceneClass.h"

#include "pim/ModuleState.h"
#include "pim/RubyBoundary.h"
#include "pim/RubyChecks.h"
#include "pim/RubyText.h"
#include "pim/RubyTypeName.h"
#include "pim/SceneHandle.h"
#include "pim/SceneIterators.h"
#include "pim/TarnCefHandles.h"

#include <map>
#include <string>
#include <vector>

namespace pim {

namespace {

VALUE g_sceneClass = Qnil;  // registered with the collector by defineSceneClass

constexpr const char* kDeletedPrefix = "___deleted___";
constexpr const char* kDefaultOptionsFile = "/SU Default.tnopt";

// "Name" arguments must be Strings; "text" arguments may be anything that answers to_s. Either is
// taken whole: a NUL byte in it raises ArgumentError, as in a path, rather than acting on the text
// before it (delete_plugin("/R\0x") would delete /R).
std::string nameArg(VALUE value) { return toWholeString(value, false); }
std::string textArg(VALUE value) { return toWholeString(value, true); }

// Returns the raw pointer and keeps nothing, so it fits calls where no Ruby code runs between this
// read and the native call. Methods that convert arguments in between use keptSceneOf.
TarnCefScene* sceneOf(VALUE self) { return sceneHandleOf(self).scene; }

// The scene's plugin of that name, or null. The pointer is used only under the scene's lock taken
// before the look-up (SceneLock), or while an iterator of the scene holds it.
TarnCefPlugin* pluginOf(TarnCefScene* scene, const std::string& name) {
  return TarnCefApi.TarnCef_sceneGetPlugin(scene, name.c_str());
}

// Returns a copy, so the text outlives both the plugin pointer and the lock under which it was
// read.
std::string pluginClass(TarnCefPlugin* plugin) {
  ScopedString text("");
  TarnCefApi.TarnCef_pluginGetClass(plugin, text.get());
  return text.text();
}

std::string pluginType(TarnCefPlugin* plugin) {
  ScopedString text("");
  TarnCefApi.TarnCef_pluginGetType(plugin, text.get());
  return text.text();
}

// The plugin object of the scene's plugin of that name, or nil. Its class and name are read under
// the scene's lock; the object is made after the lock is left.
VALUE pluginObjectOf(VALUE self, TarnCefScene* scene, const std::string& name) {
  std::string cls;
  std::string own;
  {
    SceneLock lock(scene);
    TarnCefPlugin* plugin = pluginOf(scene, name);
    if (!plugin) return Qnil;
    cls = pluginClass(plugin);
    // The name is read back from the plugin instead of reusing the argument, so the Ruby object
    // carries the name the scene itself reports.
    own = pluginName(plugin);
  }
  return makePluginObject(self, cls, own);
}

// A null plugin from an export becomes nil in Ruby and raises no error.
VALUE nameOrNil(TarnCefPlugin* plugin) { return plugin ? newUtf8String(pluginName(plugin)) : Qnil; }

// ---- the walks ----

// The names of the scene's plugins in name order, read while the two iterators hold the scene's
// lock; both are deleted (the lock given up) before the names are returned.
std::vector<std::string> pluginNames(TarnCefScene* scene) {
  SceneIteratorHolder it(TarnCefApi.TarnCef_sceneBegin(scene));
  SceneIteratorHolder end(TarnCefApi.TarnCef_sceneEnd(scene));
  std::vector<std::string> names;
  // Iterators that are equal from the start give an empty list.
  while (!TarnCefApi.TarnCef_sceneIteratorIsEqual(it.get(), end.get())) {
    names.push_back(pluginName(TarnCefApi.TarnCef_sceneIteratorDeref(it.get())));
    TarnCefApi.TarnCef_sceneIteratorNext(it.get());
  }
  return names;
}

// The class of the scene's plugin of that name, read under the scene's lock; false when the scene
// holds no such plugin.
bool pluginClassOf(TarnCefScene* scene, const std::string& name, std::string& cls) {
  // cls is written only on success; after a false result it still holds what the caller put there.
  SceneLock lock(scene);
  TarnCefPlugin* plugin = pluginOf(scene, name);
  if (!plugin) return false;
  cls = pluginClass(plugin);
  return true;
}

// Yields the plugin object of every plugin (of the class, when one is given), in name order. No
// lock of the scene is held while the block runs: a block that waits for another Ruby thread which
// uses the scene, or a switch to such a thread in the middle of the block, would otherwise leave
// that thread waiting for the lock while it holds the interpreter, and the walk waiting for the
// interpreter. The names are listed first; each is looked up again when its turn comes, so a
// plugin deleted or renamed meanwhile (by the block, another thread or the UI) is skipped and one
// made meanwhile is not visited. The walk ends early once the object no longer holds the scene it
// walks (delete!, or the scene manager dropped it); the caller keeps the scene meanwhile.
void walkPlugins(VALUE self, TarnCefScene* scene, const std::string* onlyClass) {
  // A reference and not a copy: the check in the loop must see what the block did to this object,
  // such as a delete! that empties the handle.
  const auto& handle = *static_cast<const SceneHandle*>(DATA_PTR(self));
  for (const std::string& name : pluginNames(scene)) {
    if (handle.scene != scene || !handle.sceneIsCurrent()) break;
    std::string cls;
    if (!pluginClassOf(scene, name, cls)) continue;
    // The class is compared as whole text, case included. Unlike Enumerable's grep, no === is
    // called, so a pattern finds nothing unless it is spelled like the class.
    if (!onlyClass || cls == *onlyClass) {
      VALUE object = makePluginObject(self, cls, name);
      // The block may leave by break or by an error. protect turns that into a C++ exception, so
      // the strings and the caller's hold on the scene are released on the way out.
      protect([&] { return rb_yield(object); });
    }
  }
}

// The plugin's parameters as a Hash, keys as Strings or Symbols; nil for a missing plugin. The
// parameters are read under the scene's lock, the Hash is made after it is left.
VALUE paramsHash(TarnCefScene* scene, const std::string& name, bool symbolKeys) {
  std::vector<std::pair<std::string, std::string>> params;  // in the iterator's order
  {
    SceneLock lock(scene);
    TarnCefPlugin* plugin = pluginOf(scene, name);
    if (!plugin) return Qnil;
    // Declared after the lock, so the iterator is destroyed while the lock is still held.
    ParamIteratorHolder it(TarnCefApi.TarnCef_pluginBeginParams(scene, plugin));
    for (;;) {
      bool done;
      {
        // The end iterator lives only for the comparison, so it is gone before the parameter is
        // read and the walk steps on.
        ParamIteratorHolder end(TarnCefApi.TarnCef_pluginEndParams(scene, plugin));
        done = TarnCefApi.TarnCef_paramIteratorIsEqual(it.get(), end.get()) != 0;
      }
      if (done) break;
      ScopedString value("");
      ScopedString key("");
      TarnCefApi.TarnCef_paramIteratorGetValue(it.get(), value.get());
      TarnCefApi.TarnCef_paramIteratorGetName(it.get(), key.get());
      params.emplace_back(key.text(), value.text());
      TarnCefApi.TarnCef_paramIteratorNext(it.get());
    }
  }
  VALUE hash = rb_hash_new();
  for (const auto& [key, value] : params) {
    // The Hash keeps the iterator's order. If a key came twice, the later value would win at the
    // position of the first.
    VALUE rubyKey = symbolKeys ? textToSymbol(key) : newUtf8String(key);
    rb_hash_aset(hash, rubyKey, newUtf8String(value));
  }
  return hash;
}

// ---- methods ----

VALUE sceneAllocate(VALUE klass) {
  // The handle exists from allocation on, before initialize has run; initialize checks for this
  // same data type before it uses the handle.
  return TypedData_Wrap_Struct(klass, &sceneHandleType(), new SceneHandle);
}

// Chooses a free id, creates the native scene under it and stores both in the handle. The optional
// second argument asks for the new scene to become the active one and counts as true when left
// out.
VALUE sceneInitialize(int argc, VALUE* argv, VALUE self) {
  return rubyEntry([&] {
    if (argc < 1 || argc > 2) raiseRuby(rb_eArgError, "Expected (1..2) arguments");
    // The type check comes first because DATA_PTR means something only for a data object.
    if (!rb_typeddata_is_kind_of(self, &sceneHandleType()) || DATA_PTR(self) == nullptr) {
      raiseRuby(rb_eArgError, "invalid self");
    }
    auto& handle = *static_cast<SceneHandle*>(DATA_PTR(self));
    const std::string id = nameArg(argv[0]);
    const bool makeActive = argc < 2 || isTruthy(argv[1]);
    std::string chosen = id;
    // Tries the id itself, then numbered forms until one is free. With main and main#0 taken, the
    // tries are main, main#0 and main#1, and the last is chosen.
    for (unsigned long n = 0; sceneByName(chosen); ++n) chosen = id + "#" + std::to_string(n);
    // The name is looked up once more: a scene that has appeared under it since the loop is used
    // instead of creating another.
    TarnCefScene* scene = sceneByName(chosen);
    if (!scene) scene = TarnCefApi.TarnCef_sceneNew(chosen.c_str(), makeActive ? 1 : 0);
    // The handle takes the chosen id before the failure check, so it has the id even when no scene
    // could be made.
    handle.id = chosen;
    if (!scene) {
      raiseRuby(rb_eStandardError, "Failed to create new Tarn::Scene with id \"" + chosen + "\"");
    }
    // Reached only with a scene, so a failed creation leaves the handle's scene as it was.
    handle.hold(scene);
    rb_ivar_set(self, rb_intern("@views"), rb_hash_new());
    return self;
  });
}

VALUE sceneActivate(VALUE self) {
  return rubyEntry([&] {
    SceneHandle& handle = sceneHandleOf(self);
    // A refusal by the export becomes a StandardError, so a caller never sees false from activate.
    if (!TarnCefApi.TarnCef_sceneSetActive(handle.scene)) {
      raiseRuby(rb_eStandardError, "Failed to make\"" + handle.id + "\" the active Tarn scene!");
    }
    return Qtrue;
  });
}

VALUE sceneEach(VALUE self) {
  return rubyEntry([&] {
    // The block may call delete! on this very object, so the walk needs its own hold on the scene
    // to go on comparing and using the pointer.
    const SceneKeep kept = keptSceneOf(self);
    TarnCefScene* scene = kept.get();
    requireBlock();
    walkPlugins(self, scene, nullptr);
    return self;
  });
}

VALUE sceneGrep(VALUE self, VALUE cls) {
  return rubyEntry([&] {
    const SceneKeep kept = keptSceneOf(self);
    TarnCefScene* scene = kept.get();
    requireBlock();
    // Converted once, before the walk starts, because to_s may run Ruby code. A Symbol works as
    // well as a String: :Light looks for the class Light.
    const std::string wanted = textArg(cls);
    walkPlugins(self, scene, &wanted);
    return self;
  });
}

VALUE sceneGetPluginJson(VALUE self, VALUE plugin) {
  return rubyEntry([&] {
    const SceneKeep kept = keptSceneOf(self);
    TarnCefScene* scene = kept.get();
    const std::string name = nameArg(plugin);
    ScopedString json("");
    // A failed export gives nil, so any String that comes back is what the export wrote.
    if (!TarnCefApi.TarnCef_sceneGetPluginJSON(scene, name.c_str(), json.get())) return Qnil;
    return newUtf8String(json.text());
  });
}

VALUE sceneGetPluginJsonWithDependencies(VALUE self, VALUE plugin) {
  return rubyEntry([&] {
    const SceneKeep kept = keptSceneOf(self);
    TarnCefScene* scene = kept.get();
    const std::string name = nameArg(plugin);
    // The entries are copied out so that the native map is gone before Ruby objects are made. The
    // std::map also sorts them, so the Hash lists its keys in byte order.
    std::map<std::string, std::string> entries;
    {
      StringMapHolder map(TarnCefApi.TarnCef_stringMapNew());
      // When the export fails, entries stays empty and the caller gets an empty Hash, not the nil
      // of get_plugin_json.
      if (TarnCefApi.TarnCef_sceneGetPluginFullJSON(scene, name.c_str(), map.get())) {
        TarnCefApi.TarnCef_stringMapStart(map.get());
        while (!TarnCefApi.TarnCef_stringMapIsDone(map.get())) {
          ScopedString key("");
          ScopedString value("");
          TarnCefApi.TarnCef_stringMapGetKey(map.get(), key.get());
          TarnCefApi.TarnCef_stringMapGetValue(map.get(), value.get());
          entries[key.text()] = value.text();
          TarnCefApi.TarnCef_stringMapNext(map.get());
        }
      }
    }
    VALUE hash = rb_hash_new();
    for (const auto& [key, value] : entries)
      rb_hash_aset(hash, newUtf8String(key), newUtf8String(value));
    return hash;
  });
}

VALUE sceneLoadXml(VALUE self, VALUE xml) {
  return rubyEntry([&] {
    const SceneKeep kept = keptSceneOf(self);
    TarnCefScene* scene = kept.get();
    // The temporary string from nameArg lives until the end of the full expression, so the pointer
    // stays valid during the call.
    return nameOrNil(TarnCefApi.TarnCef_sceneLoadXml(scene, nameArg(xml).c_str(), 1));
  });
}

VALUE sceneUpdateXml(VALUE self, VALUE xml) {
  return rubyEntry([&] {
    const SceneKeep kept = keptSceneOf(self);
    TarnCefScene* scene = kept.get();
    return nameOrNil(TarnCefApi.TarnCef_sceneUpdateXml(scene, nameArg(xml).c_str()));
  });
}

VALUE sceneClear(VALUE self) {
  return rubyEntry([&] {
    TarnCefApi.TarnCef_sceneClear(sceneOf(self));
    return Qnil;
  });
}

VALUE sceneName(VALUE self) {
  // Answers from the handle and not from the native scene. An object created with the id main may
  // answer main#0 if main was taken.
  return rubyEntry([&] { return newUtf8String(sceneHandleOf(self).id); });
}

VALUE sceneDelete(VALUE self) {
  return rubyEntry([&] {
    SceneHandle& handle = sceneHandleOf(self);
    // The native delete needs the pointer, so it must run before the handle lets go of it. After
    // hold(nullptr) a walk in progress on this object sees that the scene has changed and stops.
    TarnCefApi.TarnCef_sceneDelete(handle.scene);
    handle.hold(nullptr);
    // The old id stays readable behind the prefix: main becomes ___deleted___main.
    handle.id = kDeletedPrefix + handle.id;
    return Qtrue;
  });
}

VALUE sceneClearSearchPaths(VALUE self) {
  return rubyEntry([&] {
    TarnCefApi.TarnCef_sceneClearSearchPaths(sceneOf(self));
    return Qnil;
  });
}

VALUE sceneAddSearchPath(VALUE self, VALUE folder) {
  return rubyEntry([&] {
    const SceneKeep kept = keptSceneOf(self);
    TarnCefScene* scene = kept.get();
    TarnCefApi.TarnCef_sceneAddSearchPath(scene, toPathString(folder).c_str());
    return Qnil;
  });
}

// The UI is refreshed whether or not the file loaded, and a failure is returned as false instead
// of being raised.
VALUE loadOptions(TarnCefScene* scene, const std::string& path) {
  const bool loaded = TarnCefApi.TarnCef_sceneLoadTNopt(scene, path.c_str()) != 0;
  TarnCefApi.TarnCef_refreshUI();
  return toRubyBool(loaded);
}

VALUE sceneLoadDefaultOptions(VALUE self) {
  // The file constant begins with a slash, so it is appended to the module's folder without a
  // separator.
  return rubyEntry(
      [&] { return loadOptions(sceneOf(self), moduleFolder() + kDefaultOptionsFile); });
}

VALUE sceneLoadTnopt(VALUE self, VALUE path) {
  return rubyEntry([&] {
    const SceneKeep kept = keptSceneOf(self);
    TarnCefScene* scene = kept.get();
    return loadOptions(scene, toPathString(path));
  });
}

// set_param and set_userdata_param: the host hears of a change only when the export made it.
VALUE setPluginText(VALUE self, VALUE plugin, VALUE key, VALUE value, bool userData) {
  return rubyEntry([&] {
    const SceneKeep kept = keptSceneOf(self);
    TarnCefScene* scene = kept.get();
    const std::string name = nameArg(plugin);
    // Key and value are converted before the lock is taken, since their to_s may run Ruby code
    // that uses the scene.
    const std::string k = textArg(key);
    const std::string v = textArg(value);
    // Both exports are called with the same arguments, so one code path serves parameters and user
    // data; the flag also picks the event name below.
    auto set = userData ? TarnCefApi.TarnCef_pluginSetUserData : TarnCefApi.TarnCef_pluginSetParam;
    bool changed;
    {
      SceneLock lock(scene);
      TarnCefPlugin* p = pluginOf(scene, name);
      // A missing plugin makes this false without calling the export, so the method returns nil,
      // raises nothing and sends no event.
      changed = p && set(scene, p, k.c_str(), v.c_str());
    }
    if (changed) {
      // Sent after the lock is left, so that whatever handles the event does not run under it.
      TarnCefApi.TarnCef_handlerCall3(userData ? "setUserData" : "setParam", name.c_str(),
                                      k.c_str(), v.c_str());
    }
    return Qnil;
  });
}

VALUE getPluginText(VALUE self, VALUE plugin, VALUE key, bool userData) {
  return rubyEntry([&] {
    const SceneKeep kept = keptSceneOf(self);
    TarnCefScene* scene = kept.get();
    const std::string name = nameArg(plugin);
    const std::string k = textArg(key);
    auto get = userData ? TarnCefApi.TarnCef_pluginGetUserData : TarnCefApi.TarnCef_pluginGetParam;
    std::string text;
    {
      SceneLock lock(scene);
      TarnCefPlugin* p = pluginOf(scene, name);
      // Nil covers two cases, no such plugin here and a failed read below; a value that was read
      // comes back as a String even when it is empty.
      if (!p) return Qnil;
      ScopedString out("");
      if (!get(p, k.c_str(), out.get())) return Qnil;
      text = out.text();
    }
    return newUtf8String(text);
  });
}

VALUE sceneSetParam(VALUE self, VALUE plugin, VALUE param, VALUE value) {
  return setPluginText(self, plugin, param, value, false);
}

VALUE sceneGetParam(VALUE self, VALUE plugin, VALUE param) {
  return getPluginText(self, plugin, param, false);
}

// The same path as set_param with the flag set, which selects the user data export and the
// setUserData event.
VALUE sceneSetUserdataParam(VALUE self, VALUE plugin, VALUE key, VALUE value) {
  return setPluginText(self, plugin, key, value, true);
}

VALUE sceneGetUserdataParam(VALUE self, VALUE plugin, VALUE key) {
  return getPluginText(self, plugin, key, true);
}

// An unknown name gives nil, as a missing key does in a Hash.
VALUE sceneIndex(VALUE self, VALUE plugin) {
  return rubyEntry([&] {
    const SceneKeep kept = keptSceneOf(self);
    TarnCefScene* scene = kept.get();
    return pluginObjectOf(self, scene, nameArg(plugin));
  });
}

// Keys are Strings here; get_plugin_params returns the same data with Symbol keys.
VALUE sceneGetPluginStructure(VALUE self, VALUE plugin) {
  return rubyEntry([&] {
    const SceneKeep kept = keptSceneOf(self);
    TarnCefScene* scene = kept.get();
    // A String only: anything else is refused as by the strict conversion.
    return paramsHash(scene, nameArg(plugin), false);
  });
}

VALUE sceneSetPluginStructure(VALUE self, VALUE plugin, VALUE values) {
  return rubyEntry([&] {
    const SceneKeep kept = keptSceneOf(self);
    TarnCefScene* scene = kept.get();
    // RB_TEST is false for nil and for false, so both raise this ArgumentError; other values that
    // are no Hash get the TypeError below.
    if (!RB_TEST(values)) raiseRuby(rb_eArgError, "Scene::setPlugin was passed nil for values");
    if (rubyTypeCode(values) != kRubyHash) {
      raiseRuby(rb_eTypeError,
                std::string("Expected Hash but got ") + rubyTypeName(rubyTypeCode(values)));
    }
    const std::string name = nameArg(plugin);
    const std::string notFound = name + " not found in scene!";
    // This early test spares the conversions when the plugin is missing. Its pointer is only
    // compared with null; the one used for writing is looked up again under the lock.
    if (!pluginOf(scene, name)) raiseRuby(rb_eStandardError, notFound);
    // The pairs are converted (their to_s may run any Ruby code) before the scene's lock is taken:
    // Ruby code under the lock could let another Ruby thread wait for it while holding the
    // interpreter. A to_s that deletes or renames the plugin ends the setting as a plugin not
    // found, with nothing set.
    std::vector<std::pair<std::string, std::string>> pairs;
    VALUE entries = hashEntries(values);
    // Keys and values alternate in the list: a Hash of two pairs is read at 0 and 1, then at 2 and
    // 3. The bound i + 1 keeps the value's index inside the list.
    for (long i = 0; i + 1 < RARRAY_LEN(entries); i += 2) {
      pairs.emplace_back(textArg(RARRAY_AREF(entries, i)), textArg(RARRAY_AREF(entries, i + 1)));
    }
    std::string updated;
    {
      SceneLock lock(scene);
      TarnCefPlugin* p = pluginOf(scene, name);
      if (!p) raiseRuby(rb_eStandardError, notFound);
      // The result of a single set is not checked, so the method returns true once the plugin was
      // found under the lock.
      for (const auto& [k, v] : pairs)
        TarnCefApi.TarnCef_pluginSetParam(scene, p, k.c_str(), v.c_str());
      // The name is copied under the lock, because the event that needs it is sent after the
      // plugin pointer has lost its protection.
      updated = pluginName(p);
    }
    // One event covers the whole Hash, however many pairs it had; an empty Hash sends it too.
    TarnCefApi.TarnCef_handlerCall1("pluginUpdated", updated.c_str());
    RB_GC_GUARD(entries);
    RB_GC_GUARD(values);
    return Qtrue;
  });
}

VALUE sceneSetScenePath(VALUE self, VALUE path) {
  return rubyEntry([&] {
    const SceneKeep kept = keptSceneOf(self);
    TarnCefScene* scene = kept.get();
    TarnCefApi.TarnCef_sceneSetPath(scene, toPathString(path).c_str());
    return Qnil;
  });
}

VALUE sceneCreatePlugin(int argc, VALUE* argv, VALUE self) {
  return rubyEntry([&] {
    // The pointer is not used; the call makes sceneHandleOf look at the object before the
    // arguments are examined.
    sceneOf(self);
    if (argc < 1) raiseRuby(rb_eArgError, "At least 1 parameter expected");
    // Left-out arguments are filled in for Plugin.new: create_plugin("A") passes the scene, "A",
    // "A", nil and false, and create_plugin("A", "B") changes the third to "B". Arguments after
    // the fourth are ignored.
    const VALUE args[5] = {self, argv[0], argc > 1 ? argv[1] : argv[0], argc > 2 ? argv[2] : Qnil,
                           argc > 3 ? argv[3] : Qfalse};
    return protect([&] {
      // The class is resolved at each call and inside protect, since the look-up raises when the
      // constant is not there.
      VALUE cls = rb_path2class("Tarn::Scene::Plugin");
      return rb_funcallv(cls, rb_intern("new"), 5, args);
    });
  });
}

// Shared body of create_plugin_from_json and update_plugin_from_json; the flag selects the export
// and the wording of the argument error. Both return the name of the resulting plugin, not a
// plugin object.
VALUE pluginFromJson(VALUE self, int argc, VALUE* argv, bool update) {
  return rubyEntry([&] {
    const SceneKeep kept = keptSceneOf(self);
    TarnCefScene* scene = kept.get();
    if (argc < 1) {
      raiseRuby(rb_eArgError, update ? "Tarn::Scene.update_plugin_from_json expects at least 1 "
                                       "parameter"
                                     : "Tarn::Scene.create_plugin_from_json expects at least 1 "
                                       "parameter");
    }
    const std::string json = nameArg(argv[0]);
    const TarnCefBool first = argc > 1 && isTruthy(argv[1]) ? 1 : 0;
    // Only the update export receives this flag; on creation a third argument has no effect.
    const TarnCefBool second = argc > 2 && isTruthy(argv[2]) ? 1 : 0;
    ScopedString error("");
    TarnCefPlugin* plugin =
        update ? TarnCefApi.TarnCef_sceneUpdateJSON(scene, json.c_str(), first, second, error.get())
               : TarnCefApi.TarnCef_sceneLoadJSON(scene, json.c_str(), first, error.get());
    // The export writes its reason into error, and that text becomes the message of the
    // StandardError.
    if (!plugin) raiseRuby(rb_eStandardError, error.text());
    return newUtf8String(pluginName(plugin));
  });
}

VALUE sceneCreatePluginFromJson(int argc, VALUE* argv, VALUE self) {
  return pluginFromJson(self, argc, argv, false);
}

VALUE sceneUpdatePluginFromJson(int argc, VALUE* argv, VALUE self) {
  return pluginFromJson(self, argc, argv, true);
}

// A text of the scene's plugin of that name (read under the scene's lock), or nil.
VALUE pluginText(VALUE self, VALUE plugin, std::string (*read)(TarnCefPlugin*)) {
  return rubyEntry([&] {
    const std::string name = nameArg(plugin);
    const SceneKeep kept = keptSceneOf(self);
    TarnCefScene* scene = kept.get();
    std::string text;
    {
      SceneLock lock(scene);
      TarnCefPlugin* p = pluginOf(scene, name);
      if (!p) return Qnil;
      text = read(p);
    }
    return newUtf8String(text);
  });
}

VALUE sceneGetPluginKlass(VALUE self, VALUE plugin) {
  return pluginText(self, plugin, pluginClass);
}

VALUE sceneGetPluginType(VALUE self, VALUE plugin) { return pluginText(self, plugin, pluginType); }

VALUE sceneRenamePlugin(VALUE self, VALUE oldName, VALUE newName) {
  return rubyEntry([&] {
    const SceneKeep kept = keptSceneOf(self);
    TarnCefScene* scene = kept.get();
    const std::string from = nameArg(oldName);
    const std::string to = nameArg(newName);
    // A refused rename is reported as false and raises nothing.
    return toRubyBool(TarnCefApi.TarnCef_sceneRenamePlugin(scene, from.c_str(), to.c_str()));
  });
}

VALUE sceneDuplicatePlugin(int argc, VALUE* argv, VALUE self) {
  return rubyEntry([&] {
    const SceneKeep kept = keptSceneOf(self);
    TarnCefScene* scene = kept.get();
    if (argc < 1 || argc > 2) raiseRuby(rb_eArgError, "Expected 1..2 arguments");
    const std::string source = nameArg(argv[0]);
    // Without a second argument the export receives an empty name. The name the copy really got
    // comes back in made, so the look-up below uses that and not the wanted one.
    const std::string wanted = argc == 2 ? nameArg(argv[1]) : std::string();
    ScopedString made("");
    if (!TarnCefApi.TarnCef_sceneDuplicatePlugin(scene, source.c_str(), wanted.c_str(),
                                                 made.get())) {
      raiseRuby(rb_eStandardError, "Failed to duplicate plugin");
    }
    VALUE object = pluginObjectOf(self, scene, made.text());
    // The copy is looked up by name in a separate step, so it can be gone by then even though the
    // duplication succeeded.
    if (!RB_TEST(object)) raiseRuby(rb_eStandardError, "Failed to recover plugin from scene");
    return object;
  });
}

VALUE sceneDeletePlugin(VALUE self, VALUE plugin) {
  return rubyEntry([&] {
    const SceneKeep kept = keptSceneOf(self);
    TarnCefScene* scene = kept.get();
    return toRubyBool(TarnCefApi.TarnCef_sceneDeletePlugin(scene, nameArg(plugin).c_str()));
  });
}

VALUE sceneHasPlugin(VALUE self, VALUE plugin) {
  return rubyEntry([&] {
    const SceneKeep kept = keptSceneOf(self);
    TarnCefScene* scene = kept.get();
    // The pointer is only compared with null and never followed, so no SceneLock is taken.
    return toRubyBool(pluginOf(scene, nameArg(plugin)) != nullptr);
  });
}

VALUE sceneGetPluginParams(VALUE self, VALUE plugin) {
  return rubyEntry([&] {
    const SceneKeep kept = keptSceneOf(self);
    TarnCefScene* scene = kept.get();
    return paramsHash(scene, nameArg(plugin), true);
  });
}

VALUE sceneFindFile(VALUE self, VALUE path) {
  return rubyEntry([&] {
    cefSceneOf(self);
    const SceneKeep kept = keptSceneOf(self);
    TarnCefScene* scene = kept.get();
    const std::string wanted = toPathString(path);
    ScopedString found("");
    TarnCefApi.TarnCef_sceneFindFile(scene, wanted.c_str(), found.get());
    // The export's result is not examined: the caller gets whatever text it left in found, and
    // never nil.
    return newUtf8String(found.text());
  });
}

VALUE sceneSetNoExport(VALUE self, VALUE plugin, VALUE flag) {
  return rubyEntry([&] {
    const std::string name = nameArg(plugin);
    const SceneKeep kept = keptSceneOf(self);
    TarnCefScene* scene = kept.get();
    SceneLock lock(scene);
    TarnCefPlugin* p = pluginOf(scene, name);
    return toRubyBool(TarnCefApi.TarnCef_pluginSetNoExport(p, isTruthy(flag) ? 1 : 0));
  });
}

VALUE sceneGetNoExport(VALUE self, VALUE plugin) {
  return rubyEntry([&] {
    const std::string name = nameArg(plugin);
    const SceneKeep kept = keptSceneOf(self);
    TarnCefScene* scene = kept.get();
    // Declared after kept, so the lock is given up before the hold on the scene ends.
    SceneLock lock(scene);
    TarnCefPlugin* p = pluginOf(scene, name);
    // A missing plugin answers false, just like a plugin whose flag is off, so the two cannot be
    // told apart here.
    return toRubyBool(p && TarnCefApi.TarnCef_pluginGetNoExport(p));
  });
}

VALUE sceneGetUniqueName(VALUE self, VALUE wanted) {
  return rubyEntry([&] {
    const SceneKeep kept = keptSceneOf(self);
    TarnCefScene* scene = kept.get();
    const std::string name = nameArg(wanted);
    ScopedString unique("");
    if (!TarnCefApi.TarnCef_sceneGetUniqueName(scene, name.c_str(), unique.get())) {
      // A failure gives an empty String, so callers have to test for empty and not for nil.
      return newUtf8String("");
    }
    return newUtf8String(unique.text());
  });
}

// Defined below as a private method, so Ruby code reaches it only from within the scene object. It
// returns the name of the new plugin, or nil when none was made.
VALUE sceneCreateDefaultPlugin(VALUE self, VALUE cls, VALUE name, VALUE noExport) {
  return rubyEntry([&] {
    const SceneKeep kept = keptSceneOf(self);
    TarnCefScene* scene = kept.get();
    const std::string className = textArg(cls);
    std::string pluginName = nameArg(name);
    // Ensures the leading slash: Sun becomes /Sun, /Sun stays as it is and an empty name becomes a
    // single slash.
    if (pluginName.empty() || pluginName[0] != '/') pluginName = "/" + pluginName;
    return nameOrNil(TarnCefApi.TarnCef_sceneNewPlugin(scene, pluginName.c_str(), className.c_str(),
                                                       isTruthy(noExport) ? 1 : 0));
  });
}

// Casts functions with different parameter lists to the one pointer type the table can hold.
#define PIM_SCENE_METHOD(function) RUBY_METHOD_FUNC(function)

// One row of the method table. The arity is the number of Ruby arguments besides self; -1 stands
// for a function that takes argc, argv and self.
struct SceneMethod {
  const char* name;
  VALUE (*function)(ANYARGS);
  int arity;
};

// The arity in a row must match its function's parameters. The cast hides a mismatch from the
// compiler, and Ruby would then call the function with the wrong arguments.
const SceneMethod kSceneMethods[] = {
    {"initialize", PIM_SCENE_METHOD(sceneInitialize), -1},
    {"activate", PIM_SCENE_METHOD(sceneActivate), 0},
    {"each", PIM_SCENE_METHOD(sceneEach), 0},
    {"grep", PIM_SCENE_METHOD(sceneGrep), 1},
    {"get_plugin_json", PIM_SCENE_METHOD(sceneGetPluginJson), 1},
    {"get_plugin_json_with_dependencies", PIM_SCENE_METHOD(sceneGetPluginJsonWithDependencies), 1},
    {"load_xml", PIM_SCENE_METHOD(sceneLoadXml), 1},
    {"update_xml", PIM_SCENE_METHOD(sceneUpdateXml), 1},
    {"clear!", PIM_SCENE_METHOD(sceneClear), 0},
    {"name", PIM_SCENE_METHOD(sceneName), 0},
    {"delete!", PIM_SCENE_METHOD(sceneDelete), 0},
    {"clear_search_paths", PIM_SCENE_METHOD(sceneClearSearchPaths), 0},
    {"add_search_path", PIM_SCENE_METHOD(sceneAddSearchPath), 1},
    {"load_default_options", PIM_SCENE_METHOD(sceneLoadDefaultOptions), 0},
    {"load_tnopt", PIM_SCENE_METHOD(sceneLoadTnopt), 1},
    {"set_param", PIM_SCENE_METHOD(sceneSetParam), 3},
    {"get_param", PIM_SCENE_METHOD(sceneGetParam), 2},
    {"set_userdata_param", PIM_SCENE_METHOD(sceneSetUserdataParam), 3},
    {"get_userdata_param", PIM_SCENE_METHOD(sceneGetUserdataParam), 2},
    {"[]", PIM_SCENE_METHOD(sceneIndex), 1},
    {"get_plugin_structure", PIM_SCENE_METHOD(sceneGetPluginStructure), 1},
    {"set_plugin_structure", PIM_SCENE_METHOD(sceneSetPluginStructure), 2},
    {"set_scene_path", PIM_SCENE_METHOD(sceneSetScenePath), 1},
    {"create_plugin", PIM_SCENE_METHOD(sceneCreatePlugin), -1},
    {"create_plugin_from_json", PIM_SCENE_METHOD(sceneCreatePluginFromJson), -1},
    {"update_plugin_from_json", PIM_SCENE_METHOD(sceneUpdatePluginFromJson), -1},
    {"get_plugin_klass", PIM_SCENE_METHOD(sceneGetPluginKlass), 1},
    {"get_plugin_type", PIM_SCENE_METHOD(sceneGetPluginType), 1},
    {"rename_plugin", PIM_SCENE_METHOD(sceneRenamePlugin), 2},
    {"duplicate_plugin", PIM_SCENE_METHOD(sceneDuplicatePlugin), -1},
    {"delete_plugin", PIM_SCENE_METHOD(sceneDeletePlugin), 1},
    {"has_plugin?", PIM_SCENE_METHOD(sceneHasPlugin), 1},
    {"get_plugin_params", PIM_SCENE_METHOD(sceneGetPluginParams), 1},
    {"find_file", PIM_SCENE_METHOD(sceneFindFile), 1},
    {"set_no_export", PIM_SCENE_METHOD(sceneSetNoExport), 2},
    {"get_no_export", PIM_SCENE_METHOD(sceneGetNoExport), 1},
    {"get_unique_name", PIM_SCENE_METHOD(sceneGetUniqueName), 1},
};

#undef PIM_SCENE_METHOD

}  // namespace

// Makes the Ruby object for a plugin that is already in the scene. It allocates and sets the
// instance variables directly, so initialize does not run, whereas create_plugin goes through new.
VALUE makePluginObject(VALUE scene, const std::string& className, const std::string& name) {
  VALUE klass = textToSymbol(className);
  VALUE nameText = newUtf8String(name);
  return protect([&] {
    VALUE pluginClass = rb_path2class("Tarn::Scene::Plugin");
    VALUE object = rb_obj_alloc(pluginClass);
    VALUE table = rb_const_get(pluginClass, rb_intern("PLUGINS_INFO"));
    // @info is nil when the class has no entry in the table, or when PLUGINS_INFO is no longer a
    // Hash.
    VALUE info = RB_TYPE_P(table, T_HASH) ? rb_hash_lookup(table, klass) : Qnil;
    // The reference keeps the scene's Ruby object alive as long as the plugin object is.
    rb_ivar_set(object, rb_intern("@scene"), scene);
    rb_ivar_set(object, rb_intern("@klass"), klass);
    rb_ivar_set(object, rb_intern("@name"), nameText);
    rb_ivar_set(object, rb_intern("@info"), info);
    return object;
  });
}

// Nil until defineSceneClass has run.
VALUE sceneClass() { return g_sceneClass; }

void defineSceneClass(VALUE tarn) {
  VALUE cls = rb_define_class_under(tarn, "Scene", rb_cObject);
  // The collector is told the variable's address, not its value, so one registration also covers a
  // later assignment; the nil test avoids a second one.
  if (NIL_P(g_sceneClass)) rb_gc_register_address(&g_sceneClass);
  g_sceneClass = cls;
  // Enumerable builds its methods, such as map and select, on each. The grep defined on the class
  // itself takes precedence over Enumerable's.
  rb_include_module(cls, rb_mEnumerable);
  rb_define_alloc_func(cls, sceneAllocate);
  // The parentheses around rb_define_method keep a macro of that name from expanding, so the plain
  // function is called with an arity known only at run time.
  for (const SceneMethod& m : kSceneMethods) {
    (rb_define_method)(cls, m.name, m.function, m.arity);
  }
  (rb_define_private_method)(cls, "create_default_plugin",
                             RUBY_METHOD_FUNC(sceneCreateDefaultPlugin), 3);
}

}  // namespace pim
