// A FUSE server for the block-level power-cut test: it serves one file, "disk", whose bytes are
// those of an image file, and records every write the kernel sends to it (offset, length and bytes)
// and every fsync, in the order they come, in a trace file. A loop device attached to "disk" with
// direct I/O hands the server each block write of the file system on it as it is issued, and each
// cache flush (a barrier, or a write that must reach the medium at once) as an fsync: the trace is
// what a disk would have been sent, and the image at any flush plus any subset of the writes since
// is a state a power cut can leave.
//
//   block_recorder <mount point> <image> <trace>
//
// Runs on one thread (so the trace's order is the order of the requests), and
// prints "ready" on its standard output once the kernel has connected. It ends on SIGTERM or
// SIGINT (unmounting), and when its parent dies, so that no server outlives a test that crashed.
//
// The trace: one record after another, each a byte of its kind, then
//   'W'  u64 offset, u32 length, then the length bytes written
//   'F'  nothing: every write before it was made lasting
// (integers little-endian). A record is in the trace file before the request is answered.
#define FUSE_USE_VERSION 35

#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kDiskPath[] = "/disk";

struct Served {
  int image = -1;
  int trace = -1;
  off_t size = 0;
};
Served served;

bool writeAll(int fd, const void* bytes, size_t count) {
  const char* p = static_cast<const char*>(bytes);
  while (count > 0) {
    const ssize_t n = ::write(fd, p, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    count -= size_t(n);
  }
  return true;
}

void appendLittle(std::vector<char>& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void* onInit(fuse_conn_info*, fuse_config* config) {
  // Every read and write goes to the server: no page cache of the server's file in the kernel.
  config->direct_io = 1;
  config->kernel_cache = 0;
  std::printf("ready\n");
  std::fflush(stdout);
  return nullptr;
}

int onGetattr(const char* path, struct stat* st, fuse_file_info*) {
  std::memset(st, 0, sizeof *st);
  if (std::strcmp(path, "/") == 0) {
    st->st_mode = S_IFDIR | 0700;
    st->st_nlink = 2;
    return 0;
  }
  if (std::strcmp(path, kDiskPath) == 0) {
    st->st_mode = S_IFREG | 0600;
    st->st_nlink = 1;
    st->st_size = served.size;
    return 0;
  }
  return -ENOENT;
}

int onReaddir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
              fuse_readdir_flags) {
  if (std::strcmp(path, "/") != 0) return -ENOENT;
  fill(buffer, ".", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  fill(buffer, "..", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  fill(buffer, kDiskPath + 1, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  return 0;
}

int onOpen(const char* path, fuse_file_info* fi) {
  if (std::strcmp(path, kDiskPath) != 0) return -ENOENT;
  fi->direct_io = 1;
  return 0;
}

int onRead(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info*) {
  if (std::strcmp(path, kDiskPath) != 0) return -ENOENT;
  if (offset >= served.size) return 0;
  if (off_t(size) > served.size - offset) size = size_t(served.size - offset);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(served.image, buffer + done, size - done, offset + off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -errno;
    if (n == 0) break;
    done += size_t(n);
  }
  return int(done);
}

int onWrite(const char* path, const char* bytes, size_t size, off_t offset, fuse_file_info*) {
  if (std::strcmp(path, kDiskPath) != 0) return -ENOENT;
  if (offset < 0 || offset > served.size || off_t(size) > served.size - offset) return -ENOSPC;
  std::vector<char> record;
  record.reserve(13 + size);
  record.push_back('W');
  appendLittle(record, uint64_t(offset), 8);
  appendLittle(record, uint64_t(size), 4);
  record.insert(record.end(), bytes, bytes + size);
  if (!writeAll(served.trace, record.data(), record.size())) return -EIO;
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(served.image, bytes + done, size - done, offset + off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -EIO;
    done += size_t(n);
  }
  return int(size);
}

int onFsync(const char* path, int, fuse_file_info*) {
  if (std::strcmp(path, kDiskPath) != 0) return -ENOENT;
  const char record = 'F';
  return writeAll(served.trace, &record, 1) ? 0 : -EIO;
}

int onTruncate(const char* path, off_t size, fuse_file_info*) {
  if (std::strcmp(path, kDiskPath) != 0) return -ENOENT;
  return size == served.size ? 0 : -EPERM;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: block_recorder <mount point> <image> <trace>\n");
    return 2;
  }
  // Ends (unmounting) when the test that started it is gone.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() == 1) return 1;
  served.image = ::open(argv[2], O_RDWR | O_CLOEXEC);
  served.trace = ::open(argv[3], O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
  struct stat st;
  if (served.image < 0 || served.trace < 0 || fstat(served.image, &st) != 0) {
    std::fprintf(stderr, "block_recorder: cannot open %s or %s: %s\n", argv[2], argv[3],
                 std::strerror(errno));
    return 1;
  }
  served.size = st.st_size;

  fuse_operations operations{};
  operations.init = onInit;
  operations.getattr = onGetattr;
  operations.readdir = onReaddir;
  operations.open = onOpen;
  operations.read = onRead;
  operations.write = onWrite;
  operations.fsync = onFsync;
  operations.truncate = onTruncate;
  std::vector<std::string> args = {argv[0], "-o", "fsname=block_recorder"};
  std::vector<char*> pointers;
  for (std::string& arg : args) pointers.push_back(&arg[0]);
  fuse_args fuseArgs = FUSE_ARGS_INIT(int(pointers.size()), pointers.data());
  fuse* session = fuse_new(&fuseArgs, &operations, sizeof operations, nullptr);
  fuse_opt_free_args(&fuseArgs);
  if (!session) return 1;
  int result = 1;
  if (fuse_mount(session, argv[1]) == 0) {
    fuse_session* lowLevel = fuse_get_session(session);
    if (fuse_set_signal_handlers(lowLevel) == 0) {
      // One thread: the trace's order is the order the requests came in.
      const int ended = fuse_loop(session);
      result = ended == 0 || ended == SIGTERM || ended == SIGINT ? 0 : 1;
      fuse_remove_signal_handlers(lowLevel);
    }
    fuse_unmount(session);
  }
  fuse_destroy(session);
  return result;
}
