// The owner of a C stream: the one place a FILE* is closed.
//
// A FileHandle holds at most one stream and closes it when it is destroyed, reset or assigned over,
// so every way out of a function (returns, exceptions) closes what it opened:
//
//   plat::FileHandle in(plat::openFile(path, "rb"));
//   if (!in) return false;
//   ... std::fread(buf, 1, n, in.get()) ...
//
// The destructor ignores the result of the close, which is right for a reader or for a writer that
// is being abandoned after an error. A writer whose data must reach the file calls close() instead
// and checks it: a buffered write that fails only when the stream is flushed (a full disk) is
// reported there and nowhere else.
//
//   plat::FileHandle out(plat::openFile(path, "wb"));
//   ... std::fwrite(..., out.get()) ...
//   if (!out.close()) return false;   // errno tells why
//
// A stream owned by some other object (a member that the design keeps as a plain FILE*) is closed
// by adopting it: `plat::FileHandle(std::exchange(member, nullptr));` or `closeFile(member)`.
#pragma once

#include <cstdio>
#include <utility>

namespace plat {

class FileHandle {
 public:
  FileHandle() noexcept = default;
  // Takes ownership of `file` (null is allowed and holds nothing).
  explicit FileHandle(FILE* file) noexcept : file_(file) {}
  ~FileHandle() { reset(); }

  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  FileHandle(FileHandle&& other) noexcept : file_(other.release()) {}
  FileHandle& operator=(FileHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }

  // The stream, still owned by the handle; null when it holds none.
  FILE* get() const noexcept { return file_; }
  explicit operator bool() const noexcept { return file_ != nullptr; }

  // Gives the stream up without closing it; the caller owns it from now on.
  FILE* release() noexcept { return std::exchange(file_, nullptr); }

  // Closes the stream held (ignoring the result) and takes `file` in its place.
  void reset(FILE* file = nullptr) noexcept {
    FILE* old = std::exchange(file_, file);
    if (old) std::fclose(old);
  }

  // Closes the stream now and says whether everything written reached the file: false (errno set)
  // when flushing the buffer or closing failed. The handle holds nothing afterwards, whatever the
  // result. True when it held nothing.
  [[nodiscard]] bool close() noexcept {
    FILE* old = std::exchange(file_, nullptr);
    return old == nullptr || std::fclose(old) == 0;
  }

 private:
  FILE* file_ = nullptr;
};

// Closes a stream kept in a plain FILE* that this caller owns and sets it to null; nothing when it
// is already null. Returns the checked result as FileHandle::close() does.
inline bool closeFile(FILE*& file) noexcept {
  return FileHandle(std::exchange(file, nullptr)).close();
}

}  // namespace plat
