// A point where a test can hold the installer program, so that it can kill it there.
//
// Only when the environment variable QUILL_INSTALLER_TEST_HOLD is "<point>:<count>" (for example
// "copy:3") does anything happen: reaching that point for the count-th time in the process writes
// the marker file "installer-test-hold.txt" (holding the variable's value) into the user's
// temporary folder and waits there, for at most ten minutes, to be killed. Users never set it; it
// costs one look-up per call.
#pragma once

// The points: "copy" after each file record of the copy step that is not skipped, "uninstall"
// after each file record of the replay of an action log. Called on the engine's thread only.
void testHoldPoint(const char* point);
