// What a cancel request met during a working step (the copy step, the removal of files) tells the
// user: the step cannot be stopped now and runs to its end, and how to take an installation back
// afterwards.
#pragma once

#include <string>

// One paragraph without its line end, the same in the window's box and on the console. An empty
// product name reads "the product".
std::string runningStepNotice(bool uninstalling, const std::string& product);
