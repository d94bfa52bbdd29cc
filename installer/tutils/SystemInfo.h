// The running process and its machine: executable path, version text, computer name, threads.
#pragma once

#include <cstdint>

namespace TUtils {

// The full path of a process's executable (0: this process), cut at a character boundary to fit
// size bytes with its NUL. 1, or 0 with an empty buffer when the process cannot be found.
int getProcessImagePath(char* buffer, int size, int processId);
// The folder of this program's executable with its trailing separator. Returns 1.
int getProcessDirectory(char* buffer, int size);
int currentProcessId();
// The command line of this process, its arguments quoted by the Windows rules where needed.
const char* commandLine();
// "Microsoft(tm) Windows(tm), version %i.%i, %s" with the system's version, or "Generic
// Microsoft(tm) Windows(tm)" when the version cannot be had, as here. The buffer must hold the text
// (256 bytes serve).
void osVersionText(char* buffer);
// The same text, made once into a process-wide buffer.
const char* osVersionTextCached();
// The computer name from the registry value "ComputerName" of
// HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\ComputerName\ComputerName, in lower case.
// *size holds the buffer's size and receives the bytes written with the NUL. 0, or -1 with *size 0.
int computerName(char* buffer, int* size);

// A thread started by beginThread.
using ThreadStartRoutine = unsigned (*)(void*);
// Starts a thread running routine(argument) with a stack size (0: the default); security and flags
// are accepted and ignored. Returns a handle for waitThread, or 0; *threadId receives the thread's
// id when asked.
uintptr_t beginThread(void* security, unsigned stackSize, ThreadStartRoutine routine,
                      void* argument, unsigned flags, unsigned* threadId);
// Waits for a thread of beginThread to end and releases its handle; its return value, or -1 for
// no thread.
long long waitThread(uintptr_t handle);
// Does nothing; the graphical front end calls it once at start-up.
void platformStub();

}  // namespace TUtils
