// Running part of a test in a child process: for failures that need a limit or another user that
// must not touch the test process itself.
#pragma once

#include <functional>
#include <string>

namespace tutils_test {

// Runs body in a forked child and returns its result as the child's exit code (0 to 255), or -1
// when the child did not end normally.
int runInChild(const std::function<int()>& body);

// In a child only: becomes the unprivileged user "nobody" (uid and gid 65534). False when the
// process is not root or the change failed.
bool becomeUnprivileged();

// True when the tests run as root, who may write where a read-only folder would stop others.
bool runningAsRoot();

// Gives a host folder tree to the unprivileged user, so that a child that became that user may use
// it (the temporary folders of tests are private to their owner).
void shareTreeWithUnprivileged(const std::string& hostPath);

// Host path of a file in the tests' fixtures folder.
std::string fixturePath(const std::string& name);

}  // namespace tutils_test
