// Console control events delivered to a handler on a dedicated thread.
//
//   SIGINT  -> CTRL_C_EVENT
//   SIGHUP  -> CTRL_CLOSE_EVENT
//   SIGTERM -> CTRL_SHUTDOWN_EVENT when sent by init (pid 1), CTRL_LOGOFF_EVENT otherwise
//   SIGQUIT keeps its default action, as CTRL-BREAK ends a program that does not handle it.
#pragma once

#include <functional>

namespace plat {

constexpr unsigned CTRL_C_EVENT = 0;
constexpr unsigned CTRL_BREAK_EVENT = 1;
constexpr unsigned CTRL_CLOSE_EVENT = 2;
constexpr unsigned CTRL_LOGOFF_EVENT = 5;
constexpr unsigned CTRL_SHUTDOWN_EVENT = 6;

// Returns true when it handled the event; false lets the default action end the process.
using ConsoleCtrlHandler = std::function<bool(unsigned ctrlType)>;

// Registers the one handler (an empty function removes it; events then take their default action).
// The first call blocks SIGINT, SIGHUP and SIGTERM in the calling thread, which every thread
// started afterwards inherits, and starts the thread that receives them: call it at program start,
// before other threads exist. The handler runs on that thread, one event at a time.
void setConsoleCtrlHandler(ConsoleCtrlHandler handler);

// Makes writes to a pipe whose reader has gone fail with an error instead of ending the process, as
// on Windows. Programs call it at start; libraries loaded into another program never do.
void ignoreBrokenPipeSignal();

}  // namespace plat
