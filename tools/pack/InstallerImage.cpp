#include "InstallerImage.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "actions/payload/SolidChunk.h"
#include "plat/FileHandle.h"
#include "plat/FileReplace.h"
#include "plat/Paths.h"
#include "tutils/InstallerChecksum.h"

extern char** environ;

const unsigned char kImageOffsetMarker[16] = {'A', 'R', 'Y', 'I', 'M', 'A', 'G', 'E',
                                              'O', 'F', 'F', 'S', 'E', 'T', '_', '\0'};

namespace {

bool readWholeFile(const std::string& path, std::vector<unsigned char>* bytes) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  in.seekg(0);
  bytes->resize(static_cast<size_t>(size));
  if (size > 0) in.read(reinterpret_cast<char*>(bytes->data()), size);
  return static_cast<bool>(in);
}

// Runs "strip --strip-all -o out in" without a shell: true when it succeeded.
bool stripProgram(const std::string& in, const std::string& out) {
  std::vector<std::string> args{"strip", "--strip-all", "-o", out, in};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "strip", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The output is written under a new name beside it and takes its place only when whole: a run
// that fails half way leaves a file already at that name as it was, and nothing beside it.
class OutputBeside {
 public:
  explicit OutputBeside(const std::string& out) : out_(out), temp_(out + ".XXXXXX") {
    const int fd = ::mkstemp(temp_.data());
    if (fd < 0) {
      temp_.clear();
      return;
    }
    ::close(fd);
  }
  OutputBeside(const OutputBeside&) = delete;
  OutputBeside& operator=(const OutputBeside&) = delete;
  ~OutputBeside() {
    if (!temp_.empty()) std::remove(temp_.c_str());
  }

  // The file to write; "" when it could not be made.
  const std::string& path() const { return temp_; }

  // Moves the written file over the output (a file already there keeps its mode; through a
  // symbolic link, the file it leads to is replaced).
  bool commit() {
    if (temp_.empty() ||
        !plat::replaceFile(plat::toWindowsPath(temp_), plat::toWindowsPath(out_))) {
      return false;
    }
    temp_.clear();
    return true;
  }

 private:
  std::string out_;
  std::string temp_;
};

// Writes to `path`; messages name `out`, the file it becomes.
bool writeParts(const std::string& path, const std::string& out,
                const std::vector<unsigned char>* image, const PayloadWriter& payload,
                std::string* error) {
  plat::FileHandle file(std::fopen(path.c_str(), "wb"));
  if (!file ||
      (image && std::fwrite(image->data(), 1, image->size(), file.get()) != image->size())) {
    *error = "cannot write " + out;
    return false;
  }
  if (!payload(file.get(), error)) return false;
  if (!file.close()) {
    *error = "cannot write " + out;
    return false;
  }
  return true;
}

}  // namespace

std::vector<size_t> findImageOffsetMarkers(const std::vector<unsigned char>& image) {
  std::vector<size_t> found;
  const unsigned char* begin = image.data();
  const unsigned char* end = begin + image.size();
  for (const unsigned char* at = begin; at < end;) {
    const void* hit =
        memmem(at, static_cast<size_t>(end - at), kImageOffsetMarker, sizeof kImageOffsetMarker);
    if (!hit) break;
    const unsigned char* position = static_cast<const unsigned char*>(hit);
    found.push_back(static_cast<size_t>(position - begin));
    at = position + 1;
  }
  return found;
}

bool readImageOffset(const std::string& path, uint32_t* offset) {
  std::vector<unsigned char> image;
  if (!readWholeFile(path, &image)) return false;
  const std::vector<size_t> markers = findImageOffsetMarkers(image);
  if (markers.empty() || markers[0] < 4) return false;
  *offset = loadLe32(image.data() + markers[0] - 4);
  return true;
}

bool writeInstaller(const std::string& program, bool strip, const PayloadWriter& payload,
                    const std::string& out, std::string* error) {
  std::vector<unsigned char> image;
  if (strip) {
    // The stripped copy goes to a new file of its own beside the output, never over a file of the
    // user's that happens to carry the name.
    std::string stripped = out + ".stripped-XXXXXX";
    const int fd = ::mkstemp(stripped.data());
    if (fd >= 0) ::close(fd);
    const bool done = fd >= 0 && stripProgram(program, stripped) && readWholeFile(stripped, &image);
    if (fd >= 0) std::remove(stripped.c_str());
    if (!done) {
      *error = "cannot strip " + program;
      return false;
    }
  } else if (!readWholeFile(program, &image)) {
    *error = "cannot read " + program;
    return false;
  }
  const std::vector<size_t> markers = findImageOffsetMarkers(image);
  if (markers.size() != 1 || markers[0] < 4) {
    *error = program + " holds the image-offset marker " + std::to_string(markers.size()) +
             " times; exactly once is needed";
    return false;
  }
  if (image.size() > 0x7fffffffu) {
    *error = program + " is too large";
    return false;
  }
  storeLe32(image.data() + markers[0] - 4, static_cast<uint32_t>(image.size()));
  OutputBeside written(out);
  if (written.path().empty()) {
    *error = "cannot write " + out;
    return false;
  }
  if (!writeParts(written.path(), out, &image, payload, error)) return false;
  const int checksum = TUtils::writeInstallerChecksum(written.path().c_str());
  if (checksum != 0) {
    *error = "cannot append the self-check to " + out + " (error " + std::to_string(checksum) + ")";
    return false;
  }
  if (!written.commit()) {
    *error = "cannot write " + out;
    return false;
  }
  ::chmod(out.c_str(), 0755);
  return true;
}

bool writePayloadFile(const PayloadWriter& payload, const std::string& out, std::string* error) {
  OutputBeside written(out);
  if (written.path().empty()) {
    *error = "cannot write " + out;
    return false;
  }
  if (!writeParts(written.path(), out, nullptr, payload, error)) return false;
  if (!written.commit()) {
    *error = "cannot write " + out;
    return false;
  }
  return true;
}
