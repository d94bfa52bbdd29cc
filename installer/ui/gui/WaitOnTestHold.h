// A pause for the tests of the whole program: they need the copy step to stand still while they
// act on the window (closing it, say).
//
// When the environment variable TARN_GUI_TEST_HOLD names a file of the machine and that file
// exists, the first call renames it to the same name with ".held" added and keeps the window alive
// (pumping its events) until that file is gone; the test then removes it to let the run go on.
// Later calls, and every call without the variable or the file, return at once. Builds without
// assertions never hold.
#pragma once

class WxGUI;

void waitOnTestHold(WxGUI& gui);
