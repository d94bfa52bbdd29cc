/*
 * Wraps the Linux thread calls so that callers handle threads as plain integers and processor sets
 * as vectors of indices. A handle from startThread is the pthread_t cast to 64 bits, and
 * joinThread, detachThread and setThreadCpus cast it back; currentThreadId is a different number,
 * the kernel's id, which is what the priority call needs.
 */
#include "plat/Threads.h"

#include <climits>
#include <cstring>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace plat {

std::vector<int> processCpus() {
  std::vector<int> out;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return out;
  for (int i = 0; i < CPU_SETSIZE; ++i)
    if (CPU_ISSET(i, &set)) out.push_back(i);
  return out;
}

bool startThread(ThreadEntry entry, void* arg, size_t stackSize, uint64_t* handle, int* error) {
  pthread_attr_t attr;
  int rc = ::pthread_attr_init(&attr);
  if (rc == 0 && stackSize > 0) {
    // A size below the system minimum would make pthread_attr_setstacksize fail, so small requests
    // are raised to it.
    if (stackSize < size_t(PTHREAD_STACK_MIN)) stackSize = PTHREAD_STACK_MIN;
    rc = ::pthread_attr_setstacksize(&attr, stackSize);
  }
  pthread_t t{};
  if (rc == 0) rc = ::pthread_create(&t, &attr, entry, arg);
  ::pthread_attr_destroy(&attr);
  if (error) *error = rc;
  if (rc != 0) return false;
  if (handle) *handle = static_cast<uint64_t>(t);
  return true;
}

void joinThread(uint64_t handle) { ::pthread_join(static_cast<pthread_t>(handle), nullptr); }

void detachThread(uint64_t handle) { ::pthread_detach(static_cast<pthread_t>(handle)); }

bool setThreadCpus(uint64_t handle, const std::vector<int>& cpus) {
  cpu_set_t set;
  CPU_ZERO(&set);
  // Indices outside the set are skipped; if none remains the mask is empty and the system refuses
  // it, giving false.
  for (int c : cpus)
    if (c >= 0 && c < CPU_SETSIZE) CPU_SET(c, &set);
  return ::pthread_setaffinity_np(static_cast<pthread_t>(handle), sizeof set, &set) == 0;
}

std::vector<int> currentThreadCpus() {
  std::vector<int> out;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::pthread_getaffinity_np(::pthread_self(), sizeof set, &set) != 0) return out;
  for (int i = 0; i < CPU_SETSIZE; ++i)
    if (CPU_ISSET(i, &set)) out.push_back(i);
  return out;
}

void setCurrentThreadLowPriority(bool low) {
  // Threads of the normal scheduling class differ only by their nice value; raising it back needs a
  // privilege a normal user may lack, so a failure is ignored.
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(currentThreadId()), low ? 10 : 0);
}

void setCurrentThreadName(const char* name) {
  if (!name) return;
  // Linux allows 16 bytes with the terminator and rejects longer names, and strncpy leaves a cut
  // name unterminated.
  char cut[16];
  std::strncpy(cut, name, sizeof cut - 1);
  cut[sizeof cut - 1] = '\0';
  ::pthread_setname_np(::pthread_self(), cut);
}

int currentThreadId() { return static_cast<int>(::syscall(SYS_gettid)); }

}  // namespace plat
