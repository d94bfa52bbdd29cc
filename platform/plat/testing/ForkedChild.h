// Runs a test's body in a forked child of the test process.
#pragma once

#include <functional>

namespace plat::testing {

// Forks; the child runs the body alone (the other threads of the process are not in it) and exits
// at once with the body's result (0 to 255: what it saw), without the test framework's exit
// handlers. A child still running after `boundSeconds` is ended by its alarm, so the parent's wait
// for it is bounded. Returns the child's exit code, 128 + the signal that ended it, or -1 when the
// fork failed.
int runInForkedChild(const std::function<int()>& body, unsigned boundSeconds = 60);

}  // namespace plat::testing
