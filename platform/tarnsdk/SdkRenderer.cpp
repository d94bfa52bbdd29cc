/*
 * Holds a renderer's plugins, their property values and a simulated render that runs on its own
 * thread. Setters check a value against the class schema and then either write it at once or queue
 * it until commit(); the getters, the picture and the JSON dump see only what has been written.
 * One mutex guards the store, the state and the callbacks, and methods ending in Locked expect the
 * caller to hold it already. A render thread makes pictures and reports through callbacks, which
 * are called with no lock held so that they may call back into the renderer. Stopping is
 * cooperative: a flag is set and the thread notices it between steps.
 */
#include "SdkRenderer.h"

#include "PropertyRefusal.h"

#include "SceneFile.h"
#include "SdkImage.h"
#include "SdkMemory.h"
#include "SdkRayCast.h"

#include <algorithm>
#include <chrono>
#include <sys/stat.h>
#include <cstring>

using namespace tarnsdk;

namespace {

std::atomic<int> g_liveRenderers{0};

// Passes of one render: image-updated after each, then image-ready.
constexpr int kRenderPasses = 3;

// True for anything that stat can reach, directories included; an error of any kind counts as
// absent.
bool fileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

std::vector<std::string> splitHosts(const std::string& text) {
  std::vector<std::string> out;
  size_t from = 0;
  while (from <= text.size()) {
    size_t cut = text.find(';', from);
    if (cut == std::string::npos) cut = text.size();
    // Empty parts are dropped, so "a;;b;" gives "a" and "b".
    if (cut > from) out.push_back(text.substr(from, cut - from));
    // After the last part `cut` is the text's size, so `from` ends up one past it and the loop
    // stops.
    from = cut + 1;
  }
  return out;
}

// How a render element's type is described: the kind the element info reports.
int elementKind(int type) {
  switch (type) {
    case 117:  // z-depth
      return 1;
    case 123:  // geometric normals
    case 131:  // normals and bump
      return 2;
    case 114:  // render id
    case 116:  // node id
      return 3;
    case 115:  // material id
      return 4;
    case 132:  // sample rate
      return 5;
    default:
      return 0;
  }
}

}  // namespace

namespace tarnsdk {
int liveRenderers() { return g_liveRenderers.load(); }
}  // namespace tarnsdk

TarnSdkRenderer::TarnSdkRenderer() { g_liveRenderers.fetch_add(1); }

TarnSdkRenderer::~TarnSdkRenderer() { g_liveRenderers.fetch_sub(1); }

// The caller must hold mutex_, and may use the pointer only while holding it, because another
// thread could delete the entry afterwards.
PluginEntry* TarnSdkRenderer::findLocked(int64_t id) {
  auto it = plugins_.find(id);
  return it == plugins_.end() ? nullptr : it->second.get();
}

// The two functions read the maps without locking, so the resolver may be used only while the
// caller holds mutex_. Locking inside them would deadlock, since the mutex is not recursive. An
// unknown name gives -1 and an unknown id an empty text.
NameResolver TarnSdkRenderer::resolverLocked() {
  NameResolver r;
  r.idOf = [this](std::string_view name) -> int64_t {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? -1 : it->second;
  };
  r.nameOf = [this](int64_t id) -> std::string {
    PluginEntry* p = findLocked(id);
    return p ? p->name : std::string();
  };
  return r;
}

// Keeps both maps in step. The caller must have checked that the name is free: a second entry
// under the same name would take over its place in byName_.
int64_t TarnSdkRenderer::addPluginLocked(const std::string& name, const SchemaClass* cls) {
  auto entry = std::make_unique<PluginEntry>();
  entry->id = nextId_++;
  entry->name = name;
  entry->cls = cls;
  // Copied out first, because `entry` is empty once it has been moved into the map.
  int64_t id = entry->id;
  byName_[name] = id;
  plugins_[id] = std::move(entry);
  return id;
}

// Returns 0 for a new plugin, 1 when the name is taken and 2 for an unknown class. The name is
// looked up before the class, so an existing name gives 1 and its id even if a different class was
// asked for.
int TarnSdkRenderer::newPlugin(const char* name, const char* className, int64_t* id) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (id) *id = -1;
  if (name && *name) {
    auto it = byName_.find(name);
    if (it != byName_.end()) {
      if (id) *id = it->second;
      return 1;  // exists: the caller gets its id
    }
  }
  const SchemaClass* cls = className ? findClass(className) : nullptr;
  if (!cls) return 2;
  std::string chosen = name && *name ? std::string(name) : std::string();
  if (chosen.empty()) {
    // A generated name: the class and the id it will get.
    chosen = cls->name + "@" + std::to_string(nextId_);
  }
  int64_t made = addPluginLocked(chosen, cls);
  if (id) *id = made;
  return 0;
}

int TarnSdkRenderer::deletePlugin(int64_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = plugins_.find(id);
  if (it == plugins_.end()) return -1;
  // The name goes first, as it is read from the entry that the next line destroys. References held
  // by other plugins are left alone, and queued changes for this id are dropped by commit().
  byName_.erase(it->second->name);
  plugins_.erase(it);
  return 0;
}

int64_t TarnSdkRenderer::pluginId(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = byName_.find(name);
  return it == byName_.end() ? -1 : it->second;
}

bool TarnSdkRenderer::exists(int64_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  return findLocked(id) != nullptr;
}

const char* TarnSdkRenderer::pluginName(int64_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  PluginEntry* p = findLocked(id);
  // The text belongs to the entry, so the pointer ends with the plugin: deletePlugin and reset()
  // both invalidate it.
  return p ? p->name.c_str() : nullptr;
}

const char* TarnSdkRenderer::className(int64_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  PluginEntry* p = findLocked(id);
  return p ? p->cls->name.c_str() : nullptr;
}

// A null class name selects all the plugins. The ids come in ascending order, as the map is sorted
// by id.
std::vector<int64_t> TarnSdkRenderer::idsOfClass(const char* className) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<int64_t> ids;
  for (const auto& [id, p] : plugins_)
    if (!className || p->cls->name == className) ids.push_back(id);
  return ids;
}

// Null for an unknown plugin as well as for a property its class does not have; the setters answer
// both with -1.
const TarnSdkPropertyDefinition* TarnSdkRenderer::definitionLocked(int64_t id,
                                                                   const std::string& property) {
  PluginEntry* p = findLocked(id);
  return p ? findProperty(p->cls, property) : nullptr;
}

bool TarnSdkRenderer::refusedLocked(int64_t id, const std::string& property) {
  PluginEntry* p = findLocked(id);
  return p && isRefusedProperty(p->cls->name, property);
}

// The last step of the setters and of load(). The caller has found the property's definition under
// the same lock, which proves that the plugin exists, so the immediate write needs no null test.
int TarnSdkRenderer::storeLocked(int64_t id, const std::string& property, SdkValue value,
                                 int autoCommit) {
  if (autoCommit) {
    findLocked(id)->props[property] = std::move(value);
  } else {
    pending_.push_back(Pending{id, property, std::move(value)});
  }
  return 0;
}

// Returns -1 for an unknown plugin or property, 3 for a refused property or a value that does not
// fit its type, and 4 for a dangling reference. Nothing is stored or queued in these cases.
int TarnSdkRenderer::setValue(int64_t id, const std::string& property, SdkValue value,
                              int autoCommit) {
  std::lock_guard<std::mutex> lock(mutex_);
  const TarnSdkPropertyDefinition* def = definitionLocked(id, property);
  if (!def) return -1;
  if (refusedLocked(id, property) || !accepts(def->type, def->elements, value)) return 3;
  // A ref of -1 means "no plugin" and is allowed, so a reference can be cleared. The test is made
  // when the value is set, not again at commit.
  if (value.code == kPlugin && !value.outputRef && value.ref != -1 && !findLocked(value.ref))
    return 4;  // a reference to a plugin that does not exist
  return storeLocked(id, property, std::move(value), autoCommit);
}

int TarnSdkRenderer::setText(int64_t id, const std::string& property, const std::string& text,
                             int autoCommit) {
  std::lock_guard<std::mutex> lock(mutex_);
  const TarnSdkPropertyDefinition* def = definitionLocked(id, property);
  if (!def) return -1;
  SdkValue value;
  if (refusedLocked(id, property)) return 3;
  // Names in the text are resolved now, under the lock already held, so a plugin must exist before
  // a text can refer to it.
  if (!parseText(text, def->type, def->elements, resolverLocked(), value)) return 3;
  return storeLocked(id, property, std::move(value), autoCommit);
}

int TarnSdkRenderer::setRaw(int64_t id, const std::string& property, const void* bytes,
                            size_t byteCount, int autoCommit) {
  std::lock_guard<std::mutex> lock(mutex_);
  const TarnSdkPropertyDefinition* def = definitionLocked(id, property);
  // A property whose `elements` is -1 is not filled from raw bytes and gets the same answer as an
  // unknown one.
  if (!def || def->elements == -1) return -1;
  SdkValue value;
  // Bytes per list element: 4 for a number, 12 for the three floats of a vector or colour. So 24
  // bytes make two vectors, while 20 are refused below.
  size_t per;
  switch (def->type) {
    case kInt:
      value.code = kIntList;
      per = 4;
      break;
    case kFloat:
      value.code = kFloatList;
      per = 4;
      break;
    case kVector:
      value.code = kVectorList;
      per = 12;
      break;
    case kColor:
      value.code = kColorList;
      per = 12;
      break;
    default:
      return 3;
  }
  // Tested before any copying. Zero bytes are valid even with a null pointer and store an empty
  // list.
  if (byteCount % per != 0 || (byteCount > 0 && !bytes)) return 3;
  if (value.code == kIntList) {
    value.ints.resize(byteCount / 4);
    if (byteCount) std::memcpy(value.ints.data(), bytes, byteCount);
  } else {
    value.floats.resize(byteCount / 4);
    if (byteCount) std::memcpy(value.floats.data(), bytes, byteCount);
  }
  return storeLocked(id, property, std::move(value), autoCommit);
}

// False means that the plugin or the value is absent. A queued change is not visible here before
// commit(), nor is a schema default filled in.
bool TarnSdkRenderer::getWords(int64_t id, const std::string& property,
                               std::vector<uint32_t>& out) {
  std::lock_guard<std::mutex> lock(mutex_);
  PluginEntry* p = findLocked(id);
  if (!p) return false;
  auto it = p->props.find(property);
  if (it == p->props.end()) return false;
  encodeWords(it->second, out);
  return true;
}

bool TarnSdkRenderer::getText(int64_t id, const std::string& property, std::string& out) {
  std::lock_guard<std::mutex> lock(mutex_);
  PluginEntry* p = findLocked(id);
  if (!p) return false;
  auto it = p->props.find(property);
  if (it == p->props.end()) return false;
  out = formatText(it->second, resolverLocked());
  return true;
}

int TarnSdkRenderer::commit() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& change : pending_) {
    // Changes are applied in the order they were made, so the last one for a property wins. A
    // plugin deleted in the meantime is passed over.
    if (PluginEntry* p = findLocked(change.id)) p->props[change.property] = std::move(change.value);
  }
  pending_.clear();
  // Counts the calls, including those that had nothing to apply.
  ++commits_;
  return 0;
}

std::string TarnSdkRenderer::lastLoadError() {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastLoadError_;
}

uint64_t TarnSdkRenderer::commitCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return commits_;
}

// Empties the store and the queue but leaves nextId_ running, so an id from before the reset does
// not come to mean a new plugin. Hosts, callbacks and the commit count also stay.
void TarnSdkRenderer::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  plugins_.clear();
  byName_.clear();
  pending_.clear();
}

// Adds the file's plugins to those already there. Returns -1 when the file cannot be read, 2 when
// a plugin was skipped, 3 when a value was, and 0 otherwise. As 3 is set in the later pass, it
// replaces a 2; in both cases the rest of the file is still loaded.
int TarnSdkRenderer::load(const std::string& path, int autoCommit) {
  SceneFile scene;
  std::string error;
  // The file is read before the lock is taken, so slow input does not hold up other threads.
  const bool read = readSceneFile(path, scene, error);
  std::lock_guard<std::mutex> lock(mutex_);
  lastLoadError_ = read ? std::string() : error;
  if (!read) return -1;
  int result = 0;
  std::vector<int64_t> ids;
  for (const auto& plugin : scene.plugins) {
    const SchemaClass* cls = findClass(plugin.className);
    // Names added earlier in this loop count too, so the second of two equal names in one file is
    // skipped, as is one already in the store.
    if (!cls || byName_.count(plugin.name)) {
      result = 2;
      // Keeps `ids` parallel to the file's list; the second pass skips the values of such a
      // plugin.
      ids.push_back(-1);
      continue;
    }
    ids.push_back(addPluginLocked(plugin.name, cls));
  }
  // Values second, so that they may name plugins that the file lists later.
  for (size_t i = 0; i < scene.plugins.size(); ++i) {
    if (ids[i] < 0) continue;
    for (const auto& [property, text] : scene.plugins[i].values) {
      const TarnSdkPropertyDefinition* def = definitionLocked(ids[i], property);
      SdkValue value;
      if (!def || !parseText(text, def->type, def->elements, resolverLocked(), value)) {
        result = 3;
        continue;
      }
      // autoCommit governs only the values: the plugins themselves were added at once, in the
      // first pass.
      storeLocked(ids[i], property, std::move(value), autoCommit);
    }
  }
  return result;
}

// Keeps the order of first mention and ignores repeats: adding "a;b" and then "b;c" leaves
// "a;b;c".
void TarnSdkRenderer::addHosts(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& host : splitHosts(text))
    if (std::find(hosts_.begin(), hosts_.end(), host) == hosts_.end()) hosts_.push_back(host);
}

void TarnSdkRenderer::removeHosts(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& host : splitHosts(text))
    hosts_.erase(std::remove(hosts_.begin(), hosts_.end(), host), hosts_.end());
}

std::string TarnSdkRenderer::hosts() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string out;
  for (const auto& host : hosts_) {
    if (!out.empty()) out += ';';
    out += host;
  }
  return out;
}

int TarnSdkRenderer::newRenderElement(int type, const char* text1, const char*, int64_t* id) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (id) *id = -1;
  const SchemaClass* cls = findClass(kRenderElementClass);
  if (!cls) return 2;
  std::string name = text1 && *text1 ? std::string(text1) : "RenderElement" + std::to_string(type);
  // Each attempt starts again from the base name, so a type 117 without a text gives
  // "RenderElement117", then "RenderElement117_1" and "RenderElement117_2", not a growing chain of
  // suffixes.
  for (int n = 1; byName_.count(name); ++n)
    name = (text1 && *text1 ? std::string(text1) : "RenderElement" + std::to_string(type)) + "_" +
           std::to_string(n);
  int64_t made = addPluginLocked(name, cls);
  PluginEntry* p = findLocked(made);
  p->elementType = type;
  SdkValue alias;
  alias.code = kInt;
  alias.ints.push_back(type);
  // Written directly to the entry, so a new element is complete without a commit.
  p->props["alias"] = alias;
  SdkValue label;
  label.code = kText;
  label.text = name;
  p->props["name"] = label;
  if (id) *id = made;
  return 0;
}

std::vector<int64_t> TarnSdkRenderer::renderElementsOf(int type) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<int64_t> ids;
  for (const auto& [id, p] : plugins_)
    if (p->elementType != 0 && p->elementType == type) ids.push_back(id);
  return ids;
}

bool TarnSdkRenderer::renderElementInfo(int64_t id, TarnSdkRenderElementInfo& info) {
  std::lock_guard<std::mutex> lock(mutex_);
  PluginEntry* p = findLocked(id);
  if (!p || p->elementType == 0) return false;
  info.kind = elementKind(p->elementType);
  info.secondCode = p->elementType;
  // Points into the entry, like the result of pluginName, and is valid only as long as the plugin
  // exists.
  info.name = p->name.c_str();
  return true;
}

void TarnSdkRenderer::setCallback(Event event, void (*fn)(), void* user) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The function is kept under a general pointer type. Each place that calls it casts it back to
  // the signature belonging to its event, so the function registered must match the event.
  callbacks_[event] = Callback{fn, user};
}

// Returns a copy, so the lock is released before the function is called. Calling it under the lock
// would deadlock as soon as it used the renderer.
TarnSdkRenderer::Callback TarnSdkRenderer::callback(Event event) {
  std::lock_guard<std::mutex> lock(mutex_);
  return callbacks_[event];
}

void TarnSdkRenderer::joinWorker() {
  std::thread worker;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The thread object is moved out so that the join happens without the lock. The render thread
    // takes mutex_ itself and could not finish if it were held here. It also means that just one
    // caller gets the thread to join.
    worker = std::move(worker_);
  }
  if (!worker.joinable()) return;
  if (worker.get_id() == std::this_thread::get_id()) {
    worker.detach();  // called from a callback of this render: the thread ends by itself
  } else {
    worker.join();
  }
}

// Returns 0 whether it starts a render or finds one already running.
int TarnSdkRenderer::startRender(bool sequence) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ >= kStateRendering) return 0;
  }
  joinWorker();  // a finished render's thread
  std::lock_guard<std::mutex> lock(mutex_);
  // Tested again because the lock was given up for the join, and another thread may have started a
  // render in between.
  if (state_ >= kStateRendering) return 0;
  state_ = kStateRendering;
  {
    // The one place here where both locks are held: mutex_ first, then control.lock. Code that
    // holds control.lock must not wait for mutex_, or the two could block each other.
    std::lock_guard<std::mutex> guard(control.lock);
    control.aborted = false;
    if (sequence) control.sequenceDone = false;
  }
  // Cleared before the thread exists; a flag left from an earlier stop would end the new render at
  // once.
  stop_.store(false);
  // The thread's first step asks for a callback and so waits for mutex_, which means worker_ is
  // set before any callback runs. Assigning here requires worker_ to hold no joinable thread,
  // which joinWorker has seen to.
  worker_ = std::thread([this, sequence] { renderLoop(sequence); });
  return 0;
}

int TarnSdkRenderer::stopRender() {
  // The flag must come before the join, which would otherwise wait for the whole render. From a
  // render callback the thread is not joined, so this returns while the loop is still winding
  // down.
  stop_.store(true);
  joinWorker();
  std::lock_guard<std::mutex> lock(mutex_);
  if (state_ >= kStateRendering) state_ = kStateIdle;
  return 0;
}

int TarnSdkRenderer::state() {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_;
}

TarnSdkImage* TarnSdkRenderer::makeImage() {
  int width = 0, height = 0;
  {
    // The size is copied under its own lock, and that lock is released before mutex_ is taken,
    // which keeps to the lock order of startRender.
    std::lock_guard<std::mutex> lock(control.lock);
    width = control.width;
    height = control.height;
  }
  // The ball's colour when no BRDFTarnMtl has a usable "diffuse".
  float colour[3] = {0.8f, 0.8f, 0.8f};
  tarnsdk::RayScene scene;
  bool meshes = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Nodes with meshes are ray cast; a scene without any (a material preview) gets the ball.
    meshes = tarnsdk::collectRayScene(plugins_, width, height, scene);
    // The ball takes the diffuse colour of the first material that has one.
    for (const auto& [id, p] : plugins_) {
      if (p->cls->name != "BRDFTarnMtl") continue;
      auto it = p->props.find("diffuse");
      if (it == p->props.end()) continue;
      const SdkValue& v = it->second;
      if ((v.code == kColor || v.code == kAColor) && v.floats.size() >= 3) {
        std::copy(v.floats.begin(), v.floats.begin() + 3, colour);
        break;
      }
    }
  }
  // Both kinds of drawing run after the lock is released, since they use only copies. The caller
  // owns the result and frees it with tarnsdk::release, which accepts null.
  if (meshes) return tarnsdk::rayCast(scene);
  return renderBall(colour, kRenderPasses - 1, kRenderPasses, width, height);
}

void TarnSdkRenderer::defaultPasses() {
  // The stop flag is looked at between passes, so a pass that has begun still delivers its image
  // and its progress.
  for (int pass = 0; pass < kRenderPasses && !stop_.load(); ++pass) {
    Callback updated = callback(kImageUpdated);
    // Without a listener no picture is made, which saves the drawing.
    if (updated.fn) {
      TarnSdkImage* image = makeImage();
      reinterpret_cast<TarnSdkImageUpdatedCallback>(updated.fn)(nullptr, 0, image, updated.user);
      // The picture lives only for the duration of the callback. The qualified name is needed
      // because a plain `release` would find the renderer's own method.
      tarnsdk::release(image);
    }
    Callback progress = callback(kProgress);
    if (progress.fn)
      reinterpret_cast<TarnSdkProgressCallback>(progress.fn)("Rendering image", pass + 1,
                                                             kRenderPasses, progress.user);
  }
}

// Plays the steps in order and replaces the default passes entirely. It returns false when
// stopped, either before a step or by the end of the last one.
bool TarnSdkRenderer::runScript(const std::vector<RenderStep>& steps) {
  for (const RenderStep& step : steps) {
    if (stop_.load()) return false;
    switch (step.kind) {
      case RenderStep::Progress: {
        Callback c = callback(kProgress);
        if (c.fn)
          reinterpret_cast<TarnSdkProgressCallback>(c.fn)(step.text.c_str(), step.first,
                                                          step.second, c.user);
        break;
      }
      case RenderStep::Log: {
        Callback c = callback(kDumpMessage);
        if (c.fn)
          reinterpret_cast<TarnSdkDumpMessageCallback>(c.fn)(step.text.c_str(), step.first, c.user);
        break;
      }
      case RenderStep::Image: {
        Callback c = callback(kImageUpdated);
        if (c.fn) {
          TarnSdkImage* image = makeImage();
          reinterpret_cast<TarnSdkImageUpdatedCallback>(c.fn)(nullptr, 0, image, c.user);
          tarnsdk::release(image);
        }
        break;
      }
      case RenderStep::Wait:
        // The test that wrote the script makes the file when the render may go on.
        while (!stop_.load() && !fileExists(step.text))
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        break;
    }
  }
  return !stop_.load();
}

// Runs on the render thread. The order is start, passes, flags and state, then image-ready and the
// closing callback, so a listener to image-ready already sees the finished state.
void TarnSdkRenderer::renderLoop(bool sequence) {
  auto call = [this](Event e) {
    Callback c = callback(e);
    if (c.fn) reinterpret_cast<TarnSdkPlainCallback>(c.fn)(c.user);
  };
  call(kRenderStart);
  if (sequence) call(kSequenceStart);
  std::vector<RenderStep> steps;
  if (readRenderScript(steps)) {
    runScript(steps);
  } else {
    defaultPasses();
  }
  // Read once, so that the flags, the state and the choice of callbacks below agree even if a stop
  // arrives meanwhile.
  bool stopped = stop_.load();
  bool releaseNow;
  {
    std::lock_guard<std::mutex> guard(control.lock);
    control.aborted = stopped;
    if (sequence && !stopped) control.sequenceDone = true;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    state_ = stopped ? kStateIdle : kStateFinished;
  }
  if (!stopped) call(kImageReady);
  if (sequence && !stopped) call(kSequenceDone);
  // Called for a stopped render too, unlike image-ready and sequence-done.
  Callback last = callback(kRenderLast);
  if (last.fn) reinterpret_cast<TarnSdkRenderLastCallback>(last.fn)(0, last.user);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Read after the last callback, since any of them may have called release(). The deletion
    // waits until this block has closed, because the lock guard must not outlive the mutex inside
    // the object.
    releaseNow = releaseWhenDone_;
  }
  if (releaseNow) delete this;  // released from one of the callbacks above
}

void TarnSdkRenderer::release() {
  stop_.store(true);
  std::thread worker;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Moved out under the lock, as in joinWorker, so that waiting for the thread does not hold
    // mutex_.
    worker = std::move(worker_);
  }
  Callback closed = callback(kRendererClose);
  if (closed.fn) reinterpret_cast<TarnSdkPlainCallback>(closed.fn)(closed.user);
  // A thread cannot join itself, and deleting here would pull the object from under renderLoop,
  // which still has to return through it. The deletion is therefore left to the end of that loop.
  if (worker.joinable() && worker.get_id() == std::this_thread::get_id()) {
    worker.detach();
    std::lock_guard<std::mutex> lock(mutex_);
    releaseWhenDone_ = true;  // the render thread frees the renderer when it ends
    return;
  }
  // The render thread uses this object until it ends, so the join has to come before the deletion.
  if (worker.joinable()) worker.join();
  delete this;
}

std::string TarnSdkRenderer::dumpJson() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Sorted by name, so the order of the output does not depend on the ids or on the order of
  // creation.
  std::map<std::string, const PluginEntry*> byName;
  for (const auto& [id, p] : plugins_) byName[p->name] = p.get();
  NameResolver names = resolverLocked();
  std::string out = "{\"plugins\":[\n";
  bool first = true;
  for (const auto& [name, p] : byName) {
    if (!first) out += ",\n";
    first = false;
    out += "{\"name\":";
    appendJsonString(name, out);
    out += ",\"class\":";
    appendJsonString(p->cls->name, out);
    out += ",\"props\":{";
    bool firstProp = true;
    for (const auto& [prop, value] : p->props) {
      if (!firstProp) out += ",";
      firstProp = false;
      appendJsonString(prop, out);
      out += ":";
      appendJson(value, names, out);
    }
    out += "}}";
  }
  out += "\n],\"hosts\":";
  // The list is joined here again because hosts() would lock mutex_ a second time.
  std::string hostText;
  for (const auto& host : hosts_) {
    if (!hostText.empty()) hostText += ';';
    hostText += host;
  }
  appendJsonString(hostText, out);
  out += "}\n";
  return out;
}
