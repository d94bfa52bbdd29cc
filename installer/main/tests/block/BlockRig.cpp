/*
 * Sets up the real-disk side of the power-cut tests: ext4 images, loop devices, mounts and the
 * recording server process. A caller first asks whether the machine can run this at all and moves
 * into its own mount namespace, then makes an image, attaches it and mounts the device. For a
 * recorded run the server starts first and the loop device is attached to the file it serves, so
 * the file system must be unmounted before the server is stopped. Failures come back as false with
 * a text in `why`, and destructors undo what is still held.
 */
#include "BlockRig.h"

#include <fcntl.h>
#include <linux/loop.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "plat/testing/HostTool.h"

extern char** environ;

namespace blocklevel {

namespace {

// Tries of taking a free loop device another test may take first.
constexpr int kLoopTries = 64;
// How long the server may take to serve (ms): it only ends a hung start.
constexpr int kServerStartMs = 30000;

std::string errorText(const std::string& what) { return what + ": " + std::strerror(errno); }

// A file that cannot be opened reads as empty text, so both callers take it as the feature being
// absent.
std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::string missingDevices() {
  if (geteuid() != 0) return "not root";
  struct stat st;
  if (stat("/dev/fuse", &st) != 0 || !S_ISCHR(st.st_mode)) return "no /dev/fuse";
  if (stat("/dev/loop-control", &st) != 0 || !S_ISCHR(st.st_mode)) return "no /dev/loop-control";
  if (!plat::testing::hostToolExists("mkfs.ext4")) return "no mkfs.ext4";
  // The leading tab and the newline make this match the whole name: a line "nodev\text4x" would
  // not count. The kernel lists only file systems registered now, so an ext4 module not yet loaded
  // counts as absent.
  if (readText("/proc/filesystems").find("\text4\n") == std::string::npos) {
    return "no ext4 in /proc/filesystems";
  }
  return std::string();
}

// The namespace belongs to the process, so later tests in the same process reuse it. A failed try
// leaves `entered` false and the next call tries again.
bool enterPrivateMountNamespace(std::string* why) {
  static bool entered = false;
  if (entered) return true;
  if (unshare(CLONE_NEWNS) != 0) {
    *why = errorText("unshare(CLONE_NEWNS)");
    return false;
  }
  // A new namespace inherits the propagation of its mounts. Where "/" is shared, the tests' mounts
  // would still appear on the host without this.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    *why = errorText("making / private");
    return false;
  }
  entered = true;
  return true;
}

LoopDevice::~LoopDevice() { release(); }

// Closing the last user of an autoclear device detaches it. Once mounted, the file system holds
// the device itself, so callers release right after mounting and the unmount then frees it.
void LoopDevice::release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// On success `fd_` keeps the device attached until release(). The descriptor of the backing file
// can be closed here because the kernel holds its own reference to the file.
bool LoopDevice::attach(const std::string& file, bool directIo, std::string* why) {
  release();
  const int backing = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
  if (backing < 0) {
    *why = errorText("opening " + file);
    return false;
  }
  const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
  if (control < 0) {
    *why = errorText("opening /dev/loop-control");
    ::close(backing);
    return false;
  }
  for (int attempt = 0; attempt < kLoopTries && fd_ < 0; ++attempt) {
    const int number = ioctl(control, LOOP_CTL_GET_FREE);
    if (number < 0) {
      *why = errorText("LOOP_CTL_GET_FREE");
      break;
    }
    device_ = "/dev/loop" + std::to_string(number);
    const int fd = ::open(device_.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) continue;
    loop_config config{};
    config.fd = static_cast<__u32>(backing);
    config.info.lo_flags = LO_FLAGS_AUTOCLEAR | (directIo ? LO_FLAGS_DIRECT_IO : 0);
    if (ioctl(fd, LOOP_CONFIGURE, &config) == 0) {
      fd_ = fd;
    } else {
      // Taken by another between the question and the set-up: ask again.
      *why = errorText("LOOP_CONFIGURE " + device_);
      ::close(fd);
    }
  }
  ::close(control);
  ::close(backing);
  if (fd_ < 0) return false;
  // Asking for direct I/O does not prove it was granted, and buffered writes would reach the
  // recorder in another order than the file system sent them. For "/dev/loop7", substr(5) gives
  // "loop7", whose dio file starts with "1" when it is on.
  if (directIo) {
    const std::string dio = readText("/sys/block/" + device_.substr(5) + "/loop/dio");
    if (dio.rfind("1", 0) != 0) {
      *why = device_ + " did not take direct I/O on " + file;
      release();
      return false;
    }
  }
  return true;
}

Ext4Mount::~Ext4Mount() { unmount(); }

bool Ext4Mount::mount(const std::string& device, const std::string& folder, std::string* why) {
  if (::mount(device.c_str(), folder.c_str(), "ext4", 0, nullptr) != 0) {
    *why = errorText("mounting " + device + " on " + folder);
    return false;
  }
  folder_ = folder;
  return true;
}

// `folder_` is cleared on both ways out, so the destructor does nothing after an explicit call. A
// lazy detach still returns false, since the file system may not be written back yet.
bool Ext4Mount::unmount(std::string* why) {
  if (folder_.empty()) return true;
  if (umount2(folder_.c_str(), 0) != 0) {
    if (why) *why = errorText("unmounting " + folder_);
    // Nothing of the test may stay mounted: let the kernel finish it once it is no longer busy.
    umount2(folder_.c_str(), MNT_DETACH);
    folder_.clear();
    return false;
  }
  folder_.clear();
  return true;
}

bool makeExt4Image(const std::string& file, long long bytes, std::string* why) {
  { std::ofstream image(file, std::ios::binary | std::ios::trunc); }
  // Growing the emptied file gives a sparse one that reads as zeros, with nothing left of an
  // earlier image of that name.
  if (truncate(file.c_str(), bytes) != 0) {
    *why = errorText("sizing " + file);
    return false;
  }
  // Inode tables and the journal written now, not by a thread of the kernel while the test runs.
  const plat::testing::HostToolRun made =
      plat::testing::runHostTool({"mkfs.ext4", "-q", "-F", "-b", "4096", "-E",
                                  "lazy_itable_init=0,lazy_journal_init=0,nodiscard", file},
                                 "", 120000);
  if (made.exitCode != 0) {
    *why = "mkfs.ext4: " + made.out + made.err;
    return false;
  }
  return true;
}

RecorderServer::~RecorderServer() { stop(); }

bool RecorderServer::start(const std::string& program, const std::string& mountPoint,
                           const std::string& image, const std::string& trace, std::string* why) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    *why = errorText("pipe");
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  std::vector<std::string> args = {program, mountPoint, image, trace};
  std::vector<char*> argv;
  // These pointers lead into the strings of `args`, which must stay unchanged until the spawn
  // returns.
  for (std::string& arg : args) argv.push_back(&arg[0]);
  argv.push_back(nullptr);
  const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    pid_ = -1;
    ::close(out[0]);
    // posix_spawn returns its error instead of setting errno, which errorText reads.
    errno = spawned;
    *why = errorText("starting " + program);
    return false;
  }
  mountPoint_ = mountPoint;
  // The server says "ready" once the kernel has connected; it may also end instead.
  std::string said;
  pollfd wait{out[0], POLLIN, 0};
  // "ready" may arrive in pieces, so the text is gathered across reads. The time limit applies to
  // each wait, not to their sum. If the server ends early, read returns 0, because this process
  // has already closed its own writing end.
  while (said.find("ready\n") == std::string::npos && poll(&wait, 1, kServerStartMs) > 0) {
    char buffer[64];
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    said.append(buffer, size_t(n));
  }
  ::close(out[0]);
  if (said.find("ready\n") == std::string::npos) {
    *why = "block_recorder did not start serving " + image + " at " + mountPoint;
    stop();
    return false;
  }
  return true;
}

// Waits without a time limit for the server to end, so its trace is complete when this returns
// true. Without a running server it does nothing and succeeds.
bool RecorderServer::stop(std::string* why) {
  if (pid_ < 0) return true;
  kill(pid_, SIGTERM);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  // Unmounted by the server; what is left (it was killed) goes lazily.
  umount2(mountPoint_.c_str(), MNT_DETACH);
  // Being killed by a signal counts as failure too: only a server that handles SIGTERM and exits
  // with 0 passes.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    if (why) *why = "block_recorder ended with status " + std::to_string(status);
    return false;
  }
  return true;
}

}  // namespace blocklevel
