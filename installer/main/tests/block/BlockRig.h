// The real devices of the block-level power-cut test: a private mount namespace, loop devices, ext4
// mounts and the recording FUSE server, each owned by a type that gives it back in every exit path.
//
// Everything is mounted in a mount namespace of the test's own (enterPrivateMountNamespace): the
// mounts are seen by the test and the programs it starts, by nothing else, and go with the last of
// its processes however it ends (the server ends with the test: block_recorder). A loop device is
// taken as `losetup -f` takes one (the kernel's next free one; another test taking it first makes
// us ask again) and is set to detach itself when its last user lets it go: the mount on it, or the
// test's own handle when nothing was mounted. So parallel tests never share a device or a mount
// point, and none is left behind.
#pragma once

#include <sys/types.h>

#include <string>

namespace blocklevel {

// Why this machine cannot run the test ("" when it can): root, /dev/fuse, loop devices, ext4 and
// mkfs.ext4 are needed.
std::string missingDevices();

// Moves the calling process into a mount namespace of its own, private (once per process): false
// with the reason when it cannot.
bool enterPrivateMountNamespace(std::string* why);

// A loop device over a file, detached when the last user lets it go.
class LoopDevice {
 public:
  LoopDevice() = default;
  ~LoopDevice();
  LoopDevice(const LoopDevice&) = delete;
  LoopDevice& operator=(const LoopDevice&) = delete;

  // Attaches the file (direct I/O on the file when asked: the device's writes and flushes go to it
  // as they are issued): false with the reason when it cannot, or when direct I/O was asked and
  // not taken.
  bool attach(const std::string& file, bool directIo, std::string* why);
  const std::string& device() const { return device_; }
  // Lets the device go (it detaches once nothing else holds it).
  void release();

 private:
  int fd_ = -1;
  std::string device_;
};

// An ext4 file system mounted from a device (its journal replayed by the mount), unmounted when
// this goes.
class Ext4Mount {
 public:
  Ext4Mount() = default;
  ~Ext4Mount();
  Ext4Mount(const Ext4Mount&) = delete;
  Ext4Mount& operator=(const Ext4Mount&) = delete;

  bool mount(const std::string& device, const std::string& folder, std::string* why);
  // Unmounts (its writes reach the device first): false when it cannot.
  bool unmount(std::string* why = nullptr);
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
};

// An ext4 image file of that many bytes, made with the tools of the system; false with the reason.
bool makeExt4Image(const std::string& file, long long bytes, std::string* why);

// block_recorder serving an image at a mount point and tracing into a file; stopped (unmounting)
// when this goes.
class RecorderServer {
 public:
  RecorderServer() = default;
  ~RecorderServer();
  RecorderServer(const RecorderServer&) = delete;
  RecorderServer& operator=(const RecorderServer&) = delete;

  // Starts it and waits until it serves: false with the reason.
  bool start(const std::string& program, const std::string& mountPoint, const std::string& image,
             const std::string& trace, std::string* why);
  // The file the server serves (the disk).
  std::string disk() const { return mountPoint_ + "/disk"; }
  // Stops it and waits for it: false when it did not end well.
  bool stop(std::string* why = nullptr);

 private:
  pid_t pid_ = -1;
  std::string mountPoint_;
};

}  // namespace blocklevel
