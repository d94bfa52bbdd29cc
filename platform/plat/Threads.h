// Native threads: start, join, detach, processor binding, priority, names and ids.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

// A thread handle is the native thread id as an integer.
using ThreadEntry = void* (*)(void*);
// Processors this process may run on (its affinity mask), ascending; empty when it cannot be read.
std::vector<int> processCpus();

// Starts a joinable thread with a stack size (0: the default); false with errno-style code in
// *error.
bool startThread(ThreadEntry entry, void* arg, size_t stackSize, uint64_t* handle, int* error);

void joinThread(uint64_t handle);

void detachThread(uint64_t handle);

// Binds a thread to a set of processors; false when the system refuses.
bool setThreadCpus(uint64_t handle, const std::vector<int>& cpus);

// The processors the calling thread may run on.
std::vector<int> currentThreadCpus();

// Lowers (or restores) the calling thread's scheduling priority; best effort.
void setCurrentThreadLowPriority(bool low);

// Names the calling thread for debuggers (the first 15 bytes).
void setCurrentThreadName(const char* name);

// The system's id of the calling thread.
int currentThreadId();

}  // namespace plat
