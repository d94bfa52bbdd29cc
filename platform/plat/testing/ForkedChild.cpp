/*
 * Forks, runs the body in the child under an alarm, and turns the way the child ended into one
 * number for the parent.
 */
#include "plat/testing/ForkedChild.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace plat::testing {

int runInForkedChild(const std::function<int()>& body, unsigned boundSeconds) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    alarm(boundSeconds);
    // Stays 255 when the body throws.
    int result = 255;
    try {
      result = body();
    } catch (...) {
    }
    _exit(result);
  }
  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(child, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited != child) return -1;
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

}  // namespace plat::testing
