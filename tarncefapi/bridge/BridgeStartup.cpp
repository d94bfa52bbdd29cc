#include "bridge/BridgeStartup.h"

#include "bridge/ActionsClient.h"
#include "bridge/BridgeState.h"
#include "bridge/DispatchRequest.h"
#include "bridge/HostCacheFolder.h"
#include "bridge/LaunchUiProcess.h"
#include "bridge/PreviewManager.h"
#include "bridge/UiCache.h"
#include "plat/CrtRand.h"
#include "plat/MessageQueue.h"
#include "rendersdk/StartSdk.h"
#include "scene/DebugOutput.h"
#include "scene/ModuleFolder.h"
#include "scene/TNmatConverter.h"

#include <atomic>
#include <ctime>
#include <functional>

namespace TarnCef {

namespace {

// Pumps the calling thread's messages until the flag is set or the time has passed; the bridge
// wakes the thread when it sets the flag.
void waitForFlag(const std::atomic<bool>& flag, uint32_t timeoutMs) {
  BridgeState& state = bridgeState();
  state.waitingThread.store(plat::ensureThreadQueue(), std::memory_order_release);
  plat::pumpMessagesUntil(timeoutMs, [&] { return flag.load(std::memory_order_acquire); });
  state.waitingThread.store(0, std::memory_order_release);
}

}  // namespace

StartupSettings& startupSettings() {
  static StartupSettings* settings = new StartupSettings;
  return *settings;
}

bool initBridge(const std::string& rootFolder, const std::string& hostAppName) {
  BridgeState& state = bridgeState();
  if (state.initialised.load(std::memory_order_acquire)) return true;
  const bool started = startSdk(rootFolder);
  loadTNmatConverter();
  const int port = startTransport(dispatchRequest, startupSettings().firstPort);
  const std::string name = hostAppName.empty() ? std::string(kUnknownHostApp) : hostAppName;
  uiCache().setPath(hostCacheFolder(name) + "/" + kUiCacheFileName);
  if (port != 0) {
    startUi(port, name);
  } else {
    debugOutput("the UI program was not started: the link has no port");
  }
  plat::crtSrand(static_cast<unsigned>(std::time(nullptr)));
  state.initialised.store(true, std::memory_order_release);
  return started;
}

void startUi(int port, const std::string& hostAppName) {
  const std::string name = hostAppName.empty() ? std::string(kUnknownHostApp) : hostAppName;
  BridgeState& state = bridgeState();
  // Waiting starts before the program does, so that an early announcement wakes this thread.
  state.waitingThread.store(plat::ensureThreadQueue(), std::memory_order_release);
  launchUiProcess(std::to_string(port), hostCacheFolder(name), moduleFolder(), name);
  waitForFlag(state.launched, startupSettings().launchWaitMs);
}

void shutdownBridge() {
  BridgeState& state = bridgeState();
  const bool sdkLoaded = processSdkLoader() != nullptr;
  // A UI program that was launched is asked to close also when the SDK did not start (the renderer
  // side then has nothing to let go): once, whatever the number of calls.
  const auto client = currentActionsClient();
  const bool askUi = client && !state.uiShutdownAsked.exchange(true);
  if (!sdkLoaded && !askUi) return;
  if (askUi) enqueueAction(client.get(), Message{"shutdown", {}}, nullptr);
  waitForFlag(state.shutdownConfirmed, startupSettings().shutdownWaitMs);
  if (!sdkLoaded) return;
  PreviewManager::instance().retire();
  unloadTNmatConverter();
  freeSdkLibrary();
}

}  // namespace TarnCef
