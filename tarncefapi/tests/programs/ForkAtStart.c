/* A host of tarncefapi that forks while another of its threads makes the process's first scene and
 * first plugin: the one-time work of the library's start (its metadata, the plugins' prototypes,
 * the lists its locks keep) is under way somewhere at the fork's instant, depending on the delay.
 *
 *   tarncefapi_fork_at_start <tarncefapi.so> <delay in microseconds, or -1>
 *
 * With -1 nothing forks: the program prints how long the first scene and plugin took, in
 * microseconds, and exits 0. Otherwise the main thread forks that long after the other thread
 * started. The child makes a scene and plugins of its own, reads them back and exits; the parent
 * waits for the child and the other thread. The parent and the child each run under an alarm, so a
 * wait that never ends ends the process with SIGALRM.
 *
 * Exit codes: 0 all went well; 1 a call in the parent failed; 2 the child failed a call (its exit
 * code is printed); 3 the child was still waiting at its bound; 4 the child was ended by a signal;
 * 5 the program's own set-up failed; 6 the child was still waiting at its bound inside the address
 * sanitizer's runtime (whose allocator takes no lock around a fork: a child forked while another
 * thread refilled an allocation cache waits for that cache's lock for ever, whatever the library
 * does); 142 (SIGALRM) the parent waited too long. What went wrong is printed on the standard
 * output. */
#define _GNU_SOURCE
#include "TarnCef.h"

#include <dlfcn.h>
#include <errno.h>
#include <execinfo.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

/* How long the child may take, and the parent (its own work, the fork and its waits). */
#define CHILD_BOUND_SECONDS 6
#define PARENT_BOUND_SECONDS 60
/* The child's exit codes when its alarm ends a wait: inside the sanitizer's runtime, or elsewhere.
 */
#define CHILD_WAITED_IN_SANITIZER 77
#define CHILD_WAITED 78

/* Every function the program calls, bound before the other thread starts: a child forked while
 * that thread was inside the loader (dlsym) would otherwise wait for the loader's lock itself. */
#define FUNCTIONS(X)              \
  X(TarnCef_sceneNew)             \
  X(TarnCef_sceneDelete)          \
  X(TarnCef_sceneNewPlugin)       \
  X(TarnCef_sceneGetPlugin)       \
  X(TarnCef_sceneLoadJSON)        \
  X(TarnCef_sceneBegin)           \
  X(TarnCef_sceneEnd)             \
  X(TarnCef_sceneIteratorIsEqual) \
  X(TarnCef_sceneIteratorNext)    \
  X(TarnCef_sceneIteratorDeref)   \
  X(TarnCef_sceneIteratorDelete)  \
  X(TarnCef_pluginSetParam)       \
  X(TarnCef_pluginGetParam)       \
  X(TarnCef_stringNew)            \
  X(TarnCef_stringCStr)           \
  X(TarnCef_stringDelete)

#define DECLARE(name) static __typeof__(&name) bound_##name;
FUNCTIONS(DECLARE)
#define FN(name) (bound_##name)

static int bindAll(void* library) {
  int ok = 1;
#define BIND(name)                                         \
  bound_##name = (__typeof__(&name))dlsym(library, #name); \
  if (!bound_##name) {                                     \
    printf("no %s\n", #name);                              \
    ok = 0;                                                \
  }
  FUNCTIONS(BIND)
  return ok;
}

static long long nowMicroseconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (long long)now.tv_sec * 1000000 + now.tv_nsec / 1000;
}

static void sleepMicroseconds(long long microseconds) {
  struct timespec wait = {(time_t)(microseconds / 1000000), (long)(microseconds % 1000000) * 1000};
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

/* The first scene and the first plugin of the process, with a parameter set and read back. */
static void* makeFirst(void* result) {
  int* ok = result;
  TarnCefScene* scene = FN(TarnCef_sceneNew)("first", 1);
  TarnCefPlugin* material = FN(TarnCef_sceneNewPlugin)(scene, "/Mat", "MtlSingleBRDF", 0);
  TarnCefPlugin* brdf = FN(TarnCef_sceneGetPlugin)(scene, "/Mat/TarnBRDF");
  TarnCefString ior = FN(TarnCef_stringNew)(NULL);
  *ok = scene && material && brdf && ior &&
        FN(TarnCef_pluginSetParam)(scene, brdf, "refract_ior", "1.5") &&
        FN(TarnCef_pluginGetParam)(brdf, "refract_ior", ior) &&
        strcmp(FN(TarnCef_stringCStr)(ior), "1.5") == 0;
  FN(TarnCef_stringDelete)(ior);
  return NULL;
}

/* What the child does: a scene of its own with a material, a plugin read from JSON and a walk. The
 * exit code names the first call that failed. */
static int childWork(void) {
  TarnCefScene* scene = FN(TarnCef_sceneNew)("child", 0);
  if (!scene) return 10;
  TarnCefPlugin* material = FN(TarnCef_sceneNewPlugin)(scene, "/Own", "MtlSingleBRDF", 0);
  if (!material) return 11;
  TarnCefPlugin* brdf = FN(TarnCef_sceneGetPlugin)(scene, "/Own/TarnBRDF");
  if (!brdf || !FN(TarnCef_pluginSetParam)(scene, brdf, "refract_ior", "2.4")) return 12;
  TarnCefString error = FN(TarnCef_stringNew)(NULL);
  TarnCefPlugin* read = FN(TarnCef_sceneLoadJSON)(
      scene, "{\"name\": \"/read\", \"class\": \"BRDFDiffuse\"}", 0, error);
  FN(TarnCef_stringDelete)(error);
  if (!read) return 13;
  TarnCefSceneIterator it = FN(TarnCef_sceneBegin)(scene);
  TarnCefSceneIterator end = FN(TarnCef_sceneEnd)(scene);
  int met = 0;
  for (; !FN(TarnCef_sceneIteratorIsEqual)(it, end); FN(TarnCef_sceneIteratorNext)(it))
    met += FN(TarnCef_sceneIteratorDeref)(it) != NULL;
  FN(TarnCef_sceneIteratorDelete)(end);
  FN(TarnCef_sceneIteratorDelete)(it);
  if (met < 3) return 14;
  return FN(TarnCef_sceneDelete)(scene) ? 0 : 15;
}

/* The child's alarm: where the child waits tells whose wait it is. The frames above the handler
 * and the signal's return are the waiting code's; a wait inside the sanitizer's runtime is its
 * allocator's. Only calls that take no lock the waiting code may hold. */
static void onChildAlarm(int signal) {
  (void)signal;
  void* frames[8];
  const int count = backtrace(frames, 8);
  for (int i = 2; i < count && i < 5; ++i) {
    Dl_info info;
    if (dladdr(frames[i], &info) && info.dli_fname && strstr(info.dli_fname, "libasan"))
      syscall(SYS_exit_group, CHILD_WAITED_IN_SANITIZER);
  }
  syscall(SYS_exit_group, CHILD_WAITED);
}

/* Waits for the child until its bound (and a little more); kills it when it is still running. */
static int awaitChild(pid_t child) {
  const long long deadline = nowMicroseconds() + (CHILD_BOUND_SECONDS + 5) * 1000000LL;
  for (;;) {
    int status = 0;
    const pid_t waited = waitpid(child, &status, WNOHANG);
    if (waited == child) {
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 0;
      if (WIFEXITED(status) && WEXITSTATUS(status) == CHILD_WAITED_IN_SANITIZER) {
        printf("the child waited in the sanitizer's allocator until its alarm\n");
        return 6;
      }
      if (WIFEXITED(status) && WEXITSTATUS(status) == CHILD_WAITED) {
        printf("the child waited until its alarm\n");
        return 3;
      }
      if (WIFEXITED(status)) {
        printf("the child failed with %d\n", WEXITSTATUS(status));
        return 2;
      }
      printf("the child was ended by signal %d\n", WTERMSIG(status));
      return 4;
    }
    if (waited < 0 && errno != EINTR) return 5;
    if (nowMicroseconds() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      printf("the child was still running at its bound\n");
      return 3;
    }
    sleepMicroseconds(2000);
  }
}

int main(int argc, char** argv) {
  if (argc != 3) {
    printf("usage: %s <tarncefapi.so> <delay in microseconds, or -1>\n", argv[0]);
    return 5;
  }
  alarm(PARENT_BOUND_SECONDS);
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    printf("%s\n", dlerror());
    return 5;
  }
  if (!bindAll(library)) return 5;
  const long long delay = atoll(argv[2]);
  /* The unwinder is loaded now, so that the child's alarm finds it without loading anything. */
  void* frame[1];
  backtrace(frame, 1);
  struct sigaction alarmed;
  memset(&alarmed, 0, sizeof alarmed);
  alarmed.sa_handler = onChildAlarm;
  int firstOk = 0;
  pthread_t thread;
  const long long started = nowMicroseconds();
  if (pthread_create(&thread, NULL, makeFirst, &firstOk) != 0) return 5;
  int result = 0;
  if (delay >= 0) {
    sleepMicroseconds(delay);
    const pid_t child = fork();
    if (child < 0) return 5;
    if (child == 0) {
      sigaction(SIGALRM, &alarmed, NULL);
      alarm(CHILD_BOUND_SECONDS);
      /* Straight out, past the exit work of a sanitizer's runtime, which would count the thread
       * the child lacks as one it left unjoined. */
      syscall(SYS_exit_group, childWork());
    }
    result = awaitChild(child);
  }
  pthread_join(thread, NULL);
  if (delay < 0) printf("%lld\n", nowMicroseconds() - started);
  if (!firstOk) {
    printf("the first scene or plugin failed in the parent\n");
    if (result == 0) result = 1;
  }
  return result;
}
