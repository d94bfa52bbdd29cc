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
//
// The end of the session (log-off, shut-down, a termination signal) is a termination request:
// nobody is left to answer, and the run must end. The front end's thread takes it up first, with
// the same handleCancelRequest: from then on the front ends grant every cancel without asking
// (sessionEnding), also while a step runs, and the run ends as a cancel the user has confirmed
// (Installer::cancelConfirmed: an installation under way is reverted when the run ends).
#pragma once

// Posts a request and wakes a console read that waits (plat::wakeConsoleInput); safe from any
// thread.
void postCancelRequest();
// Posts a termination request and wakes a console read that waits; safe from any thread.
void postTerminationRequest();
// True while a posted request (a termination included) waits.
bool cancelRequestPending();
// The number of posted cancel requests that wait (a termination not counted).
int pendingCancelRequests();
// True from the moment a termination was taken up until the run is over (dropCancelRequest): the
// front ends then grant a cancel without asking.
bool sessionEnding();
// On the front end's thread: takes the waiting requests and passes them to the active engine with
// the active front end. A waiting termination goes first: the session is marked as ending, the
// cancel requests that wait with it are dropped, and the front end's confirmation (granted without
// a question) ends the run (Installer::cancelConfirmed); 1 is returned. Otherwise the cancel
// requests are passed on one after another until the engine is aborted (the requests left then ask
// for what is granted already and are dropped). Returns the number of requests passed on: 0 when
// none waited (or no engine or front end was active to take them).
int handleCancelRequest();
// Forgets the waiting requests and the session's end (when the front end's run is over).
void dropCancelRequest();
