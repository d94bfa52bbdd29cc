// A cancel request of the console control handler, handed over to the front end's thread.
//
// The console control handler runs on a thread of its own. It does not reach the engine or the
// front end from there: it only posts a request. The front end's own thread takes the request up
// (the console front end while it waits, the graphical one from its timer) with
// handleCancelRequest, which asks the active engine to cancel with the active front end
// (Installer::requestCancel, which asks the front end to confirm) on that thread.
//
// Requests are counted, not merged: two CTRL-C that come before the front end takes the first are
// two requests, and each is answered.
#pragma once

// Posts a request and wakes a console read that waits (plat::wakeConsoleInput); safe from any
// thread.
void postCancelRequest();
// True while a posted request waits.
bool cancelRequestPending();
// The number of posted requests that wait.
int pendingCancelRequests();
// On the front end's thread: takes the waiting requests one after another and passes each to the
// active engine with the active front end, until the engine is aborted (the requests left then ask
// for what is granted already and are dropped). Returns the number of requests passed on: 0 when
// none waited (or no engine or front end was active to take them).
int handleCancelRequest();
// Forgets the waiting requests (when the front end's run is over).
void dropCancelRequest();
