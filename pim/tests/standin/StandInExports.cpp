// The functions of the stand-in that the module's tests rely on (see README.md).
#include "TarnCef.h"
#include "bridge/EventHandler.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// What a string handle points to. Functions with an out parameter write into this text in place,
// so the handle stays the same while its contents change.
struct TarnCefStringData {
  std::string text;
};
struct TarnCefStringListData {
  std::vector<std::string> items;
};
// A map that carries its own iteration state, so there is one walk at a time per map. The cursor
// points into this object's own entries; a copied record would still point into the original's.
struct TarnCefStringMapData {
  std::map<std::string, std::string> entries;
  std::map<std::string, std::string>::iterator cursor = entries.end();
  bool started = false;
};

// The scenes and plugins are plain records; the module only passes their addresses around.
namespace TarnCef {
// The order of the plugins is also the order in which a search by type reports them.
class Scene {
 public:
  std::string name;
  std::vector<std::pair<std::string, std::string>> plugins;  // name, type
};
class Plugin {
 public:
  std::string name;
};
}  // namespace TarnCef

namespace {

// Guards the log file, the handler table, the plugin cache and the thread list. It is not
// recursive: code that holds it must not call record() or handlersOf(), which take it themselves.
std::mutex g_lock;

std::string jsonText(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

// Appends one JSON object per line, such as {"call":"windowHide","args":["main"]}. The path is
// read from the environment on each call, so logging can be switched on, off or to another file
// while the process runs.
void record(const char* call, const std::vector<std::string>& args) {
  const char* path = std::getenv("PIM_STANDIN_LOG");
  if (!path || !*path) return;
  std::string line = "{\"call\":" + jsonText(call) + ",\"args\":[";
  // The comma goes in front of every argument but the first.
  for (size_t i = 0; i < args.size(); ++i) line += (i ? "," : "") + jsonText(args[i]);
  line += "]}\n";
  std::lock_guard<std::mutex> guard(g_lock);
  // The file is opened and closed for each line, so a reader sees a call as soon as it has
  // returned. If the file can't be opened, the line is dropped.
  if (FILE* f = std::fopen(path, "ab")) {
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
  }
}

// Makes a null argument visible in the log; building a std::string from a null pointer would be
// undefined.
std::string text(const char* s) { return s ? s : "<null>"; }

// The table is created on first use and never destroyed, so threads that are still running at
// process exit can go on using it. Touch it only with g_lock held.
std::map<std::string, std::vector<kesto::EventHandler*>>& handlers() {
  static auto* table = new std::map<std::string, std::vector<kesto::EventHandler*>>;
  return *table;
}

// Returns a copy, so that the handlers run without the lock. A handler may then call exports that
// take the lock, such as those that log.
std::vector<kesto::EventHandler*> handlersOf(const std::string& name) {
  std::lock_guard<std::mutex> guard(g_lock);
  auto it = handlers().find(name);
  return it == handlers().end() ? std::vector<kesto::EventHandler*>() : it->second;
}

// The same object on every call, so scenes can be compared by address.
TarnCef::Scene* sceneA() {
  static auto* scene = new TarnCef::Scene{
      "scene-a", {{"/Brick", "material"}, {"/Glass", "material"}, {"/Sun", "light"}}};
  return scene;
}
TarnCef::Scene* sceneB() {
  static auto* scene = new TarnCef::Scene{"scene-b", {}};
  return scene;
}
// Atomic because it is read and set without g_lock. Null until a scene has been made active.
std::atomic<TarnCef::Scene*> g_active{nullptr};

// Creates the plugin object on first request and returns the same address from then on. A name
// that the scene doesn't list gives null and leaves no entry in the cache.
TarnCef::Plugin* pluginOf(TarnCef::Scene* scene, const std::string& name) {
  static std::map<std::pair<TarnCef::Scene*, std::string>, TarnCef::Plugin*>* plugins =
      new std::map<std::pair<TarnCef::Scene*, std::string>, TarnCef::Plugin*>;
  for (const auto& entry : scene->plugins) {
    if (entry.first != name) continue;
    std::lock_guard<std::mutex> guard(g_lock);
    // The index operator inserts a null pointer for a new key; the reference lets the next line
    // fill it in place.
    auto& plugin = (*plugins)[{scene, name}];
    if (!plugin) plugin = new TarnCef::Plugin{name};
    return plugin;
  }
  return nullptr;
}

// The thread list needs g_lock, while the counter is atomic and can be read at any time.
struct FiredThreads {
  std::vector<std::thread> threads;
  std::atomic<int> finished{0};
};
FiredThreads& fired() {
  // Never destroyed: the destructor of a std::thread that was not joined would terminate the
  // process.
  static auto* threads = new FiredThreads;
  return *threads;
}

}  // namespace

extern "C" {

// ---- strings, lists, maps ----

TarnCefString TarnCef_stringNew(const char* s) noexcept {
  // Null gives an empty string, not a null handle. The caller owns the result and frees it with
  // TarnCef_stringDelete.
  return new TarnCefStringData{s ? s : ""};
}
// The pointer is good only until the text is changed or the string is deleted.
const char* TarnCef_stringCStr(TarnCefString s) noexcept { return s ? s->text.c_str() : nullptr; }
void TarnCef_stringDelete(TarnCefString s) noexcept { delete s; }

TarnCefStringList TarnCef_stringListNew(void) noexcept { return new TarnCefStringListData; }
TarnCefStringList TarnCef_stringListCopy(TarnCefStringList list) noexcept {
  // A full copy with its own items; both lists have to be deleted separately.
  return list ? new TarnCefStringListData(*list) : nullptr;
}
void TarnCef_stringListAddItem(TarnCefStringList list, const char* s) noexcept {
  if (list && s) list->items.push_back(s);
}
void TarnCef_stringListRemoveItem(TarnCefStringList list, int32_t index) noexcept {
  // An index outside the list is ignored. Removing an item moves the later ones down by one.
  if (list && index >= 0 && size_t(index) < list->items.size())
    list->items.erase(list->items.begin() + index);
}
const char* TarnCef_stringListGetItem(TarnCefStringList list, int32_t index) noexcept {
  // Null stands for "no such item". A returned pointer must not be used after the list has been
  // changed.
  if (!list || index < 0 || size_t(index) >= list->items.size()) return nullptr;
  return list->items[size_t(index)].c_str();
}
size_t TarnCef_stringListSize(TarnCefStringList list) noexcept {
  return list ? list->items.size() : 0;
}
void TarnCef_stringListClear(TarnCefStringList list) noexcept {
  if (list) list->items.clear();
}
void TarnCef_stringListDelete(TarnCefStringList list) noexcept { delete list; }

TarnCefStringMap TarnCef_stringMapNew(void) noexcept { return new TarnCefStringMapData; }
// Has to come before the first use of the cursor, and can be called again to restart the walk. On
// an empty map the walk is done at once.
void TarnCef_stringMapStart(TarnCefStringMap map) noexcept {
  if (!map) return;
  map->cursor = map->entries.begin();
  map->started = true;
}
void TarnCef_stringMapNext(TarnCefStringMap map) noexcept {
  // Stops at the end, since stepping past end() is undefined.
  if (map && map->started && map->cursor != map->entries.end()) ++map->cursor;
}
TarnCefBool TarnCef_stringMapIsDone(TarnCefStringMap map) noexcept {
  // A null map and a walk that was not started both count as done, so a loop over them ends
  // without touching the cursor.
  return !map || !map->started || map->cursor == map->entries.end();
}
TarnCefString TarnCef_stringMapGetKey(TarnCefStringMap map, TarnCefString out) noexcept {
  // When the walk is done, the caller's string keeps its old text. The handle comes back in either
  // case.
  if (map && out && !TarnCef_stringMapIsDone(map)) out->text = map->cursor->first;
  return out;
}
TarnCefString TarnCef_stringMapGetValue(TarnCefStringMap map, TarnCefString out) noexcept {
  if (map && out && !TarnCef_stringMapIsDone(map)) out->text = map->cursor->second;
  return out;
}
void TarnCef_stringMapDelete(TarnCefStringMap map) noexcept { delete map; }

// ---- start-up and UI ----

TarnCefBool TarnCef_init(const char* root, const char* hostApp) noexcept {
  // The working directory and TARN_PATH are logged as they are at the moment of the call, so a
  // test can check what was set up before it. If the directory can't be read, an empty text is
  // logged.
  char cwd[4096] = "";
  if (!::getcwd(cwd, sizeof cwd)) cwd[0] = 0;
  const char* tarnPath = std::getenv("TARN_PATH");
  record("init", {text(root), text(hostApp), cwd, tarnPath ? tarnPath : "<unset>"});
  return 1;
}
void TarnCef_setParentWindow(void* window) noexcept {
  // Logs only whether there is a window, because the address would differ from run to run.
  record("setParentWindow", {window ? "window" : "null"});
}
TarnCefRenderer* TarnCef_getPreviewRenderer(const char* kind) noexcept {
  record("getPreviewRenderer", {text(kind)});
  // Callers get no renderer and have to cope with null.
  return nullptr;
}

void TarnCef_registerEvent(const char* name, TarnCefEventHandler* handler) noexcept {
  if (!name || !handler) return;
  // Writes the event name into the string the handler already has; a handler without one is still
  // registered.
  if (handler->name) handler->name->text = name;
  {
    // The lock ends with this block because record() takes the same one. The table keeps the bare
    // pointer, so the handler must live as long as its event can be called. Registering it twice
    // makes it run twice.
    std::lock_guard<std::mutex> guard(g_lock);
    handlers()[name].push_back(handler);
  }
  record("registerEvent", {name});
}
void TarnCef_eventRespond(TarnCefEventHandler* handler) noexcept {
  if (!handler) return;
  // The event name comes first, followed by the response items in their order.
  std::vector<std::string> args{handler->name ? handler->name->text : "<null>"};
  if (handler->response) {
    for (const std::string& item : handler->response->items) args.push_back(item);
  }
  record("eventRespond", args);
}

namespace {
// Runs the handlers on the caller's thread, in the order they were registered. They share one
// list, which is deleted after the last one returns, so a handler that needs the values later has
// to copy them.
void callHandlers(const char* name, std::vector<std::string> values) {
  if (!name) return;
  TarnCefStringList list = TarnCef_stringListNew();
  list->items = std::move(values);
  for (kesto::EventHandler* handler : handlersOf(name)) handler->handle(list, false);
  TarnCef_stringListDelete(list);
}
}  // namespace

void TarnCef_handlerCall1(const char* name, const char* a) noexcept {
  callHandlers(name, {text(a)});
}
void TarnCef_handlerCall2(const char* name, const char* a, const char* b) noexcept {
  callHandlers(name, {text(a), text(b)});
}
void TarnCef_handlerCall3(const char* name, const char* a, const char* b, const char* c) noexcept {
  callHandlers(name, {text(a), text(b), text(c)});
}

void TarnCef_windowLoadURL(const char* w, const char* url) noexcept {
  record("windowLoadURL", {text(w), text(url)});
}
void TarnCef_windowShow(const char* w) noexcept { record("windowShow", {text(w)}); }
void TarnCef_windowShowInactive(const char* w) noexcept { record("windowShowInactive", {text(w)}); }
void TarnCef_windowHide(const char* w) noexcept { record("windowHide", {text(w)}); }
void TarnCef_windowSendMessage(const char* w, const char* m, const char* d) noexcept {
  record("windowSendMessage", {text(w), text(m), text(d)});
}
void TarnCef_windowShowDevTools(const char* w) noexcept { record("windowShowDevTools", {text(w)}); }
TarnCefBool TarnCef_sceneSelectPlugin(const char* name) noexcept {
  record("sceneSelectPlugin", {text(name)});
  return 1;
}
void TarnCef_refreshUI(void) noexcept { record("refreshUI", {}); }
TarnCefBool TarnCef_launchRender(const char* mode) noexcept {
  record("launchRender", {text(mode)});
  return 1;
}

// ---- build information: texts that need escaping in JSON ----

const char* TarnCef_buildNumber(void) noexcept { return "42"; }
// Contains a quote and a backslash, the two characters that JSON escapes with a plain backslash.
const char* TarnCef_buildHash(void) noexcept { return "ab\"c\\d"; }
const char* TarnCef_buildDate(void) noexcept { return "Jan  2 2025"; }
// Ends in a tab, which covers the escaping of control characters.
const char* TarnCef_buildTime(void) noexcept { return "12:34:56\t"; }

// ---- utilities ----

TarnCefBool TarnCef_utilsFileExists(const char* path) noexcept {
  record("utilsFileExists", {text(path)});
  // The question is put to the file system as "can be read", after the call has been logged.
  return path && ::access(path, R_OK) == 0;
}
TarnCefBool TarnCef_utilsFileWritable(const char* path) noexcept {
  record("utilsFileWritable", {text(path)});
  // A path that doesn't exist gives 0 as well.
  return path && ::access(path, W_OK) == 0;
}
TarnCefBool TarnCef_utilsGetPluginsJSON(TarnCefString out) noexcept {
  if (!out) return 0;
  out->text = "{\"BRDFLayered\":{\"brdfs\":\"plugin list\"}}";
  return 1;
}
TarnCefBool TarnCef_utilsGetLimitedMeta(const char* cls, const char* param, TarnCefBool* isRef,
                                        TarnCefBool* isList) noexcept {
  record("utilsGetLimitedMeta", {text(cls), text(param)});
  // All four pointers are needed. Where the result is 0, the two flags are left as the caller had
  // them.
  if (!cls || !param || !isRef || !isList) return 0;
  const std::string c = cls, p = param;
  if (c == "BRDFLayered" && p == "brdfs") {
    *isRef = 1;
    *isList = 1;
    return 1;
  }
  // A list but not a reference, so that the two flags can be told apart; for "brdfs" both are 1.
  if (c == "BRDFLayered" && p == "weights") {
    *isRef = 0;
    *isList = 1;
    return 1;
  }
  return 0;
}

// ---- distributed rendering ----

int32_t TarnCef_drManagerGetMode(void) noexcept {
  const char* mode = std::getenv("PIM_STANDIN_DR_MODE");
  // Read on each call. A text that is no number gives 0, the same as an unset variable.
  return mode ? int32_t(std::atoi(mode)) : 0;
}
TarnCefBool TarnCef_drManagerGetEnabledHosts(TarnCefString out) noexcept {
  const char* hosts = std::getenv("PIM_STANDIN_DR_HOSTS");
  // The value "!fail" stands for a failing call and leaves the output alone. An unset variable is
  // a success with an empty text.
  if (hosts && std::strcmp(hosts, "!fail") == 0) return 0;
  if (!out) return 0;
  out->text = hosts ? hosts : "";
  return 1;
}

// ---- scenes ----

TarnCefScene* TarnCef_sceneGet(const char* name) noexcept {
  if (!name) return nullptr;
  if (std::strcmp(name, "scene-a") == 0) return sceneA();
  if (std::strcmp(name, "scene-b") == 0) return sceneB();
  return nullptr;
}
TarnCefScene* TarnCef_sceneGetActive(void) noexcept { return g_active.load(); }
TarnCefBool TarnCef_sceneSetActive(TarnCefScene* scene) noexcept {
  record("sceneSetActive", {scene ? scene->name : "<null>"});
  g_active.store(scene);
  // Null is allowed and clears the active scene, but the result is then 0.
  return scene != nullptr;
}
TarnCefBool TarnCef_sceneFindPluginsByType(TarnCefScene* scene, const char* type,
                                           TarnCefStringList out) noexcept {
  if (!scene || !type || !out) return 0;
  // Matches are appended and earlier items in the list stay. The result is false when nothing
  // matched, so the caller can't tell that from a null argument.
  bool any = false;
  for (const auto& entry : scene->plugins) {
    if (entry.second != type) continue;
    out->items.push_back(entry.first);
    any = true;
  }
  return any;
}
TarnCefPlugin* TarnCef_sceneGetPlugin(TarnCefScene* scene, const char* name) noexcept {
  // Both pointers are checked here because pluginOf() uses them unchecked.
  return scene && name ? pluginOf(scene, name) : nullptr;
}
TarnCefString TarnCef_pluginGetName(TarnCefPlugin* plugin, TarnCefString out) noexcept {
  // The name goes into the caller's string, and the same handle is returned, so nothing new has to
  // be freed.
  if (plugin && out) out->text = plugin->name;
  return out;
}

// ---- test entries ----

__attribute__((visibility("default"))) void TarnCefStandIn_fireFromThread(const char* name,
                                                                          const char* argument,
                                                                          int synchronous) {
  // The texts are copied before the thread starts, since the caller's pointers may be gone by the
  // time it runs.
  std::string eventName = text(name);
  std::string value = text(argument);
  // Held while the thread is added to the list. The new thread waits in handlersOf() until it is
  // released.
  std::lock_guard<std::mutex> guard(g_lock);
  fired().threads.emplace_back([eventName, value, synchronous] {
    // Each thread builds and deletes its own list, so threads fired at the same time share no
    // arguments.
    TarnCefStringList list = TarnCef_stringListNew();
    list->items.push_back(value);
    for (kesto::EventHandler* handler : handlersOf(eventName)) handler->handle(list, synchronous);
    TarnCef_stringListDelete(list);
    // Counted last, after the handlers have returned and the list is gone.
    fired().finished.fetch_add(1);
  });
}

// Lets a test see without blocking whether a handler is still waiting. The count covers the whole
// process and is not reset by joining, so compare it with an earlier reading.
__attribute__((visibility("default"))) int TarnCefStandIn_finishedThreads() {
  return fired().finished.load();
}

__attribute__((visibility("default"))) int TarnCefStandIn_joinThreads() {
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    // The threads are moved out under the lock and joined without it. They need g_lock themselves
    // to find their handlers, so joining with the lock held would hang.
    threads.swap(fired().threads);
  }
  for (std::thread& t : threads) t.join();
  // Joined threads stay in the vector, so its size is the number joined by this call. A thread
  // fired in the meantime is left for the next call.
  return int(threads.size());
}

}  // extern "C"
