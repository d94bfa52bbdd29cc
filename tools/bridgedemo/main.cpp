// bridge_demo: a host of tarncefapi.so as the extension module is one. It loads the library with
// dlopen, binds the functions it calls by name, makes a scene with a material and a texture,
// registers a recording handler for the events it names, gives the bridge its parent window and
// starts it (which launches the UI program beside the library), lets previews run, and pumps until
// the UI sends the request "demoDone" (or the time-out passes). Then it prints the scene's state
// and the distributed-rendering hosts, shuts the bridge down and prints every event it recorded, in
// the order they came.
//
//   bridge_demo <tarncefapi.so> <root folder of the renderer SDK> [time-out ms]
//
// Exit code: 0 when "demoDone" came, 1 when the time ran out, 2 when the library or a function is
// missing.
#include "TarnCef.h"
#include "bridge/EventHandler.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The functions the host calls, bound by name.
#define DEMO_FUNCTIONS(X)             \
  X(TarnCef_stringNew)                \
  X(TarnCef_stringCStr)               \
  X(TarnCef_stringDelete)             \
  X(TarnCef_stringListNew)            \
  X(TarnCef_stringListGetItem)        \
  X(TarnCef_stringListSize)           \
  X(TarnCef_stringListDelete)         \
  X(TarnCef_sceneNew)                 \
  X(TarnCef_sceneGetPlugin)           \
  X(TarnCef_sceneNewPlugin)           \
  X(TarnCef_pluginGetParam)           \
  X(TarnCef_pluginSetParam)           \
  X(TarnCef_registerEvent)            \
  X(TarnCef_eventRespond)             \
  X(TarnCef_setParentWindow)          \
  X(TarnCef_init)                     \
  X(TarnCef_previewStartup)           \
  X(TarnCef_windowShow)               \
  X(TarnCef_pumpMessage)              \
  X(TarnCef_drManagerGetEnabledHosts) \
  X(TarnCef_shutdown)

struct Api {
#define DEMO_MEMBER(name) decltype(&::name) name = nullptr;
  DEMO_FUNCTIONS(DEMO_MEMBER)
#undef DEMO_MEMBER
};

Api api;

// The events recorded, in the order the bridge fired them.
std::mutex recordLock;
std::vector<std::string> recorded;
std::atomic<bool> done{false};

class RecordingHandler : public kesto::EventHandler {
 public:
  RecordingHandler() {
    name = api.TarnCef_stringNew("");
    response = api.TarnCef_stringListNew();
  }
  ~RecordingHandler() override {
    api.TarnCef_stringDelete(name);
    api.TarnCef_stringListDelete(response);
  }
  int handle(TarnCefStringList& args, bool synchronous) override {
    std::string line = api.TarnCef_stringCStr(name);
    line += " [";
    const size_t count = api.TarnCef_stringListSize(args);
    for (size_t i = 0; i < count; ++i) {
      if (i) line += ", ";
      line +=
          std::string("\"") + api.TarnCef_stringListGetItem(args, static_cast<int32_t>(i)) + "\"";
    }
    line += synchronous ? "] sync" : "]";
    {
      std::lock_guard<std::mutex> guard(recordLock);
      recorded.push_back(line);
    }
    if (std::string(api.TarnCef_stringCStr(name)) == "demoDone") done = true;
    return 0;
  }
  void respond() override { api.TarnCef_eventRespond(this); }
};

std::string param(TarnCefScene* scene, const char* plugin, const char* key) {
  TarnCefPlugin* p = api.TarnCef_sceneGetPlugin(scene, plugin);
  if (!p) return "(no plugin)";
  TarnCefString out = api.TarnCef_stringNew("");
  std::string value =
      api.TarnCef_pluginGetParam(p, key, out) ? api.TarnCef_stringCStr(out) : "(no value)";
  api.TarnCef_stringDelete(out);
  return value;
}

}  // namespace

// ThreadSanitizer's default suppressions, read only by a ThreadSanitizer build of this program. The
// ZeroMQ library is not built with the sanitizer: the hand-over of message buffers between its I/O
// thread and the caller's thread goes through its own lock-free queues, which the sanitizer cannot
// see, so every received message would be reported as a race. Races whose stacks do not touch the
// library are still reported.
extern "C" const char* __tsan_default_suppressions() { return "race:libzmq.so\n"; }

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bridge_demo <tarncefapi.so> <SDK root folder> [time-out ms]\n");
    return 2;
  }
  const long timeoutMs = argc > 3 ? std::atol(argv[3]) : 60000;
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
    return 2;
  }
#define DEMO_BIND(name)                                                   \
  api.name = reinterpret_cast<decltype(api.name)>(dlsym(library, #name)); \
  if (!api.name) {                                                        \
    std::fprintf(stderr, "the library has no %s\n", #name);               \
    return 2;                                                             \
  }
  DEMO_FUNCTIONS(DEMO_BIND)
#undef DEMO_BIND

  // The scene the UI edits: a red material and a checker texture.
  TarnCefScene* scene = api.TarnCef_sceneNew("demo", 1);
  api.TarnCef_sceneNewPlugin(scene, "/Mat", "MtlSingleBRDF", 0);
  api.TarnCef_sceneNewPlugin(scene, "/Mat/Brdf", "BRDFTarnMtl", 0);
  api.TarnCef_sceneNewPlugin(scene, "/Tex", "TexChecker", 0);
  api.TarnCef_pluginSetParam(scene, api.TarnCef_sceneGetPlugin(scene, "/Mat"), "brdf", "/Mat/Brdf");
  api.TarnCef_pluginSetParam(scene, api.TarnCef_sceneGetPlugin(scene, "/Mat/Brdf"), "diffuse",
                             "AColor(1, 0, 0, 1)");
  std::printf("scene \"demo\": /Mat (MtlSingleBRDF), /Mat/Brdf (BRDFTarnMtl), /Tex (TexChecker)\n");

  for (const char* event : {"setParam", "newPlugin", "pluginCreated", "beforePreviewStarted",
                            "drHostAdded", "addDRHost", "demoDone"})
    api.TarnCef_registerEvent(event, new RecordingHandler);

  api.TarnCef_setParentWindow(nullptr);
  const bool sdk = api.TarnCef_init(argv[2], "Tarn Demo") != 0;
  std::printf("TarnCef_init: renderer SDK %s\n", sdk ? "started" : "not started");
  api.TarnCef_previewStartup();
  // The UI waits for its main window before it sends anything.
  api.TarnCef_windowShow("main");

  long waited = 0;
  while (!done && waited < timeoutMs) {
    api.TarnCef_pumpMessage();
    usleep(10000);
    waited += 10;
  }
  std::printf("UI session %s\n", done ? "finished" : "timed out");
  std::printf("/Mat/Brdf diffuse = %s\n", param(scene, "/Mat/Brdf", "diffuse").c_str());
  std::printf("/Tex2 = %s\n", api.TarnCef_sceneGetPlugin(scene, "/Tex2") ? "present" : "absent");
  TarnCefString hosts = api.TarnCef_stringNew("");
  api.TarnCef_drManagerGetEnabledHosts(hosts);
  std::printf("enabled render hosts: %s\n", api.TarnCef_stringCStr(hosts));
  api.TarnCef_stringDelete(hosts);

  api.TarnCef_shutdown();
  std::printf("TarnCef_shutdown: done\n");
  std::lock_guard<std::mutex> guard(recordLock);
  std::printf("events the host's handlers got:\n");
  for (const std::string& line : recorded) std::printf("  %s\n", line.c_str());
  std::fflush(stdout);
  // The bridge's threads run to the end of the process; leave without running static destructors.
  _exit(done ? 0 : 1);
}
