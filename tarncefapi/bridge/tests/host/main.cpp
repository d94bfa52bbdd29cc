// A small host of the bridge for the end-to-end tests: it starts the link as the library does at
// start-up, registers recording event handlers, launches a UI program (the stand-in tarnkesto.exe
// or the Python client), runs a host script of exports and waits, shuts the UI down and writes a
// transcript.
//
//   bridge_test_host <host script> <transcript> <pid file> -- <UI program> <arguments...>
//
// Host script: {"handlers": [{"label", "event"}...], "launchTimeoutMs": n, "steps": [...]}, steps:
//   {"waitLaunched": true}                     pump until the UI announced itself
//   {"register": {"label", "event"}}            register one more recording handler
//   {"call": export name, "args": [texts or null]}
//   {"preview": action name, "file": path}      queue the action with the file's Base64, then the
//                                               same action without arguments
//   {"waitEvent": name}                         pump until a handler recorded that event
//   {"respond": label, "values": [texts]}       answer a query through that handler
//   {"waitUiEnd": true}                         wait for the UI program to end by itself
//   {"hang": true}                              pump for ever (the test kills the host)
//   {"shutdown": true}                          queue "shutdown", pump up to 3000 ms for the
//                                               confirmation, wait up to 1000 ms for the UI's end
//
// Transcript: the handler calls in the order they came ({"handler", "event", "args", "sync"}),
// then the host's own lines ({"host": ...}) in step order. The UI's process id goes to the pid file
// as soon as it is started.
#include "TarnCef.h"
#include "bridge/ActionsClient.h"
#include "bridge/BridgeState.h"
#include "bridge/BridgeTransport.h"
#include "bridge/EventHandler.h"
#include "bridge/EventRegistry.h"
#include "bridge/MessageSocket.h"
#include "bridge/OutboundActions.h"
#include "plat/Env.h"
#include "plat/Events.h"
#include "plat/MessageQueue.h"
#include "plat/Process.h"
#include "plat/Time.h"
#include "scene/SceneManager.h"
#include "scene/exports/HandleObjects.h"

#include <picojson.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using TarnCef::Message;

constexpr uint32_t kShutdownWaitMs = 3000;
constexpr uint32_t kUiExitWaitMs = 1000;
constexpr uint32_t kEventWaitMs = 60000;

int hostThread = 0;
std::mutex recordMutex;
std::vector<picojson::value> handlerLines;
std::vector<std::string> eventsSeen;

picojson::value texts(const std::vector<std::string>& items) {
  picojson::array array;
  for (const auto& item : items) array.emplace_back(item);
  return picojson::value(array);
}

// Records every call with its label; answers queries with what the script puts in its response.
class RecordingHandler : public kesto::EventHandler {
 public:
  explicit RecordingHandler(std::string label) : label_(std::move(label)) {
    name = TarnCef_stringNew("");
    response = TarnCef_stringListNew();
  }
  ~RecordingHandler() override {
    TarnCef_stringDelete(name);
    TarnCef_stringListDelete(response);
  }

  int handle(TarnCefStringList& args, bool synchronous) override {
    std::string event = TarnCef_stringCStr(name);
    {
      std::lock_guard<std::mutex> guard(recordMutex);
      picojson::object line;
      line["handler"] = picojson::value(label_);
      line["event"] = picojson::value(event);
      line["args"] = texts(args->items);
      line["sync"] = picojson::value(synchronous);
      handlerLines.emplace_back(line);
      eventsSeen.push_back(event);
    }
    plat::wakeThread(hostThread);
    return 0;
  }

  void respond() override { TarnCef_eventRespond(this); }

 private:
  std::string label_;
};

// The handlers live for the rest of the process, as the registry requires.
std::map<std::string, RecordingHandler*>& handlers() {
  static auto* byLabel = new std::map<std::string, RecordingHandler*>;
  return *byLabel;
}

void registerHandler(const picojson::value& spec) {
  std::string label = spec.get("label").to_str();
  auto* handler = new RecordingHandler(label);
  handlers()[label] = handler;
  TarnCef_registerEvent(spec.get("event").to_str().c_str(), handler);
}

// The test double of the request dispatcher: announcement, queries and a failing command; every
// request's handlers are called before the one reply.
void dispatch(const Message& request) {
  zmq::socket_t& socket = *TarnCef::bridgeState().replySocket.load();
  Message reply{":resp", {}};
  if (request.name == "tarncefLaunched") {
    TarnCef::onUiLaunched(request);
    plat::wakeThread(hostThread);
  } else if (request.name == "query") {
    TarnCef::eventRegistry().fireEventHandlers(request, true, false);
  } else if (request.name == "getSceneId") {
    reply.args = {"hostScene"};
  } else if (request.name == "fail") {
    throw std::runtime_error("failing on purpose");
  }
  TarnCef::eventRegistry().fireEventHandlers(request, false, false);
  TarnCef::sendMessage(socket, reply);
}

const char* textOrNull(const picojson::value& value) {
  return value.is<picojson::null>() ? nullptr : value.get<std::string>().c_str();
}

// Calls an export by name; its result as JSON (null for exports without one).
picojson::value callExport(const std::string& name, const picojson::array& a) {
  auto arg = [&](size_t i) { return i < a.size() ? textOrNull(a[i]) : nullptr; };
  if (name == "TarnCef_windowLoadURL") {
    TarnCef_windowLoadURL(arg(0), arg(1));
  } else if (name == "TarnCef_windowShow") {
    TarnCef_windowShow(arg(0));
  } else if (name == "TarnCef_windowShowInactive") {
    TarnCef_windowShowInactive(arg(0));
  } else if (name == "TarnCef_windowHide") {
    TarnCef_windowHide(arg(0));
  } else if (name == "TarnCef_windowSendMessage") {
    TarnCef_windowSendMessage(arg(0), arg(1), arg(2));
  } else if (name == "TarnCef_windowShowDevTools") {
    TarnCef_windowShowDevTools(arg(0));
  } else if (name == "TarnCef_sceneSelectPlugin") {
    return picojson::value(TarnCef_sceneSelectPlugin(arg(0)) != 0);
  } else if (name == "TarnCef_refreshUI") {
    TarnCef_refreshUI();
  } else if (name == "TarnCef_launchRender") {
    return picojson::value(TarnCef_launchRender(arg(0)) != 0);
  } else if (name == "TarnCef_handlerCall1") {
    TarnCef_handlerCall1(arg(0), arg(1));
  } else if (name == "TarnCef_handlerCall2") {
    TarnCef_handlerCall2(arg(0), arg(1), arg(2));
  } else if (name == "TarnCef_handlerCall3") {
    TarnCef_handlerCall3(arg(0), arg(1), arg(2), arg(3));
  } else {
    throw std::runtime_error("no such export in the host: " + name);
  }
  return picojson::value();
}

std::string base64(const std::string& bytes) {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    unsigned group = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
    out += kLetters[(group >> 18) & 63];
    out += kLetters[(group >> 12) & 63];
    out += i + 1 < bytes.size() ? kLetters[(group >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kLetters[group & 63] : '=';
  }
  return out;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool eventSeen(const std::string& name) {
  std::lock_guard<std::mutex> guard(recordMutex);
  for (const auto& seen : eventsSeen) {
    if (seen == name) return true;
  }
  return false;
}

picojson::object hostLine(const char* what) {
  picojson::object line;
  line["host"] = picojson::value(what);
  return line;
}

int run(const std::string& scriptPath, const std::string& transcriptPath,
        const std::string& pidPath, const std::vector<std::string>& uiArgv) {
  picojson::value script;
  std::string error = picojson::parse(script, readFile(scriptPath));
  if (!error.empty()) throw std::runtime_error("host script: " + error);
  hostThread = plat::ensureThreadQueue();
  std::vector<picojson::value> hostLines;

  // A scene with one plugin for the selection export.
  TarnCef::getSceneManager()
      .newScene("hostScene", true)
      ->newPlugin("MtlSingleBRDF", "/Mat/A", "material", false);
  for (const auto& spec : script.get("handlers").get<picojson::array>()) registerHandler(spec);

  int port = TarnCef::startTransport(dispatch);
  if (port == 0) throw std::runtime_error("no port for the link");
  plat::setEnv("TARNCEF_SCENE_PORT", TarnCef::bridgeState().portText);
  plat::setEnv("TARNCEF_HOST_APP", "Bridge test host");
  plat::setEnv("TARNCEF_PARENT_PID", std::to_string(plat::currentProcessId()));
  plat::ChildProcess ui;
  if (!plat::spawnProcess(uiArgv, plat::SpawnOptions{}, ui)) {
    throw std::runtime_error("cannot start " + uiArgv[0]);
  }
  std::ofstream(pidPath) << ui.pid() << "\n";

  uint32_t launchTimeout = 20000;
  if (script.get("launchTimeoutMs").is<double>()) {
    launchTimeout = static_cast<uint32_t>(script.get("launchTimeoutMs").get<double>());
  }
  auto launched = [] { return TarnCef::bridgeState().launched.load(); };
  for (const auto& step : script.get("steps").get<picojson::array>()) {
    if (step.contains("waitLaunched")) {
      picojson::object line = hostLine("launched");
      line["value"] = picojson::value(plat::pumpMessagesUntil(launchTimeout, launched));
      hostLines.emplace_back(line);
    } else if (step.contains("register")) {
      registerHandler(step.get("register"));
    } else if (step.contains("call")) {
      std::string name = step.get("call").to_str();
      picojson::value result = callExport(name, step.get("args").get<picojson::array>());
      if (!result.is<picojson::null>()) {
        picojson::object line = hostLine("call");
        line["export"] = picojson::value(name);
        line["result"] = result;
        hostLines.emplace_back(line);
      }
    } else if (step.contains("preview")) {
      std::string action = step.get("preview").to_str();
      TarnCef::queueAction(Message{action, {base64(readFile(step.get("file").to_str()))}});
      TarnCef::queueAction(Message{action, {}});
    } else if (step.contains("waitEvent")) {
      std::string name = step.get("waitEvent").to_str();
      picojson::object line = hostLine("event");
      line["name"] = picojson::value(name);
      line["seen"] =
          picojson::value(plat::pumpMessagesUntil(kEventWaitMs, [&] { return eventSeen(name); }));
      hostLines.emplace_back(line);
    } else if (step.contains("respond")) {
      RecordingHandler* handler = handlers().at(step.get("respond").to_str());
      TarnCef_stringListClear(handler->response);
      for (const auto& value : step.get("values").get<picojson::array>()) {
        TarnCef_stringListAddItem(handler->response, value.to_str().c_str());
      }
      handler->respond();
    } else if (step.contains("waitUiEnd")) {
      int exitCode = -1;
      picojson::object line = hostLine("uiEndedEarly");
      line["value"] = picojson::value(plat::waitProcess(ui, kEventWaitMs, &exitCode));
      hostLines.emplace_back(line);
    } else if (step.contains("hang")) {
      plat::pumpMessagesUntil(plat::INFINITE, [] { return false; });
    } else if (step.contains("shutdown")) {
      TarnCef::queueAction(Message{"shutdown", {}});
      picojson::object confirmed = hostLine("shutdownConfirmed");
      confirmed["value"] = picojson::value(plat::pumpMessagesUntil(
          kShutdownWaitMs, [] { return TarnCef::bridgeState().shutdownConfirmed.load(); }));
      hostLines.emplace_back(confirmed);
      int exitCode = -1;
      picojson::object ended = hostLine("uiEnded");
      ended["withinOneSecond"] = picojson::value(plat::waitProcess(ui, kUiExitWaitMs, &exitCode));
      ended["exitCode"] = picojson::value(static_cast<double>(exitCode));
      hostLines.emplace_back(ended);
    }
  }
  if (const auto client = TarnCef::currentActionsClient()) {
    picojson::object line = hostLine("stillQueued");
    std::vector<std::string> names;
    for (const auto& action : client->queuedActions()) names.push_back(action.name);
    line["actions"] = texts(names);
    hostLines.emplace_back(line);
  }

  std::ofstream out(transcriptPath, std::ios::binary);
  std::lock_guard<std::mutex> guard(recordMutex);
  for (const auto& line : handlerLines) out << line.serialize() << "\n";
  for (const auto& line : hostLines) out << line.serialize() << "\n";
  return out.good() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6 || std::string(argv[4]) != "--") {
    std::fprintf(stderr,
                 "usage: bridge_test_host <script> <transcript> <pid file> -- <UI program> ...\n");
    return 2;
  }
  try {
    std::vector<std::string> uiArgv(argv + 5, argv + argc);
    // The link's threads are still running when main returns: exit() must not disturb them.
    return run(argv[1], argv[2], argv[3], uiArgv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bridge_test_host: %s\n", e.what());
    return 1;
  }
}
