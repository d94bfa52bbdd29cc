// The few host services the library needs that the platform layer does not offer: all of them small
// POSIX calls, kept in this one place so that another platform replaces a single file.
// Internal to the library: other components use the library's own operations instead.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace TUtils {
namespace host {

// Forces a stream's file to disk (after flushing the stream). False with errno set.
bool syncFile(FILE* f);
// Cuts a stream's file at its current position (after flushing the stream). False with errno set.
bool truncateFileHere(FILE* f);
// Size of a stream's file, -1 with errno set.
int64_t streamFileSize(FILE* f);

// Rows and columns of the terminal on standard output; false when standard output is no terminal.
bool terminalSize(int* columns, int* rows);
// True when standard output is a terminal.
bool stdoutIsTerminal();
// True when the standard-output descriptor is open.
bool stdoutIsOpen();
// Writes bytes to standard output unbuffered, repeating short writes; false on failure.
bool writeStdout(const char* data, size_t size);

// Memory figures in bytes; 0 when they cannot be read.
uint64_t physicalMemoryBytes();
uint64_t availablePhysicalBytes();
// The limit of this process's address space: the address-space resource limit when one is set,
// otherwise the size of the user address space of the machine.
uint64_t addressSpaceBytes();
// Address space this process uses now, and its resident set (the working set); 0 / -1 on failure.
uint64_t usedAddressSpaceBytes();
int64_t residentBytes();

// True when the owner may not write the host file or folder (the read-only attribute of Windows).
bool isReadOnly(const std::string& hostPath);

// Makes a host folder the current folder; false with errno set.
bool changeDirectory(const std::string& hostPath);

// The id of this process.
int processId();

// Processors this process may run on (its affinity mask), ascending; empty when it cannot be read.
std::vector<int> processCpus();

// Threads. A thread handle is the pthread id as an integer.
using ThreadEntry = void* (*)(void*);
// Starts a joinable thread with a stack size (0: the default); false with errno-style code in *error.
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

}  // namespace host
}  // namespace TUtils
