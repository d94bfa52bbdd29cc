// Bringing the whole bridge up once per process (TarnCef_init) and letting the renderer side go
// (TarnCef_shutdown).
//
// Start: the renderer SDK, the legacy material converter, the reply socket on the loopback
// interface from the first port upward with its poll thread serving dispatchRequest, the UI cache
// in the host's cache folder, the UI program, and a wait for its announcement that pumps the
// calling thread's messages and sleeps while none comes (the announcement wakes it). The bridge
// then stays up for the life of the process: a later start only returns true.
//
// Shutdown: asks the UI program to shut down and waits (pumping) for its confirmation, retires the
// preview manager (its renderers go, and it does no SDK work any more), frees the converter and
// the SDK library. The poll and actions threads, the sockets, the UI program when it did not end,
// the window keeper and every event registration stay. Without an SDK library (a start whose SDK
// failed, or after a shutdown) only a UI program that announced itself and was not asked yet is
// asked to shut down, with the same wait; before any start nothing happens.
//
// Both run on the host's UI thread.
#pragma once

#include "bridge/BridgeTransport.h"

#include <cstdint>
#include <string>

namespace TarnCef {

// The waits and the first port; the defaults are the system's, tests change them before the start.
struct StartupSettings {
  int firstPort = kFirstScenePort;
  uint32_t launchWaitMs = 20000;
  uint32_t shutdownWaitMs = 3000;
};

StartupSettings& startupSettings();

// The host application name the UI program and the cache folder get when the host gives none.
constexpr const char* kUnknownHostApp = "unknown_hostapp";

// TarnCef_init: the SDK start's result on the first call, true on every later one.
bool initBridge(const std::string& rootFolder, const std::string& hostAppName);

// Launches the UI program for the reply socket's port and waits for its announcement (at most
// launchWaitMs).
void startUi(int port, const std::string& hostAppName);

// TarnCef_shutdown.
void shutdownBridge();

}  // namespace TarnCef
