// A point where a test can hold the installer program, so that it can kill it there.
//
// Only when the environment variable QUILL_INSTALLER_TEST_HOLD is "<point>:<count>" (for example
// "copy:3") does anything happen: reaching that point for the count-th time in the process writes
// the marker file "installer-test-hold.txt" (holding the variable's value) into the user's
// temporary folder and waits there, for at most ten minutes, to be killed, or goes on once the test
// has deleted the marker. Users never set it; it costs one look-up per call.
#pragma once

// The points: "copy" after each file record of the copy step that is not skipped, "uninstall"
// after each file record of the replay of an action log, "record" after each record of the copy
// step's action log has reached the file (its change not yet made), "replace" when a user's file is
// about to be replaced (its saved copy and its record on disk), "restore" when a saved file is
// written beside its place and about to take it, "relaunch" when the registered uninstall command
// has copied the action log and is about to start its copy. Called on the engine's thread only.
void testHoldPoint(const char* point);
