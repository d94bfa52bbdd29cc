/*
 * Writes and reads a joined mesh with its preview as one binary file. The writer builds all the
 * bytes in memory, header first and then the sections, and puts the file in place by a rename. The
 * reader steps through the sections in the same order, checking each against the bytes left, and
 * copies out just those asked for. The two orders must change together.
 */
#include "ProxyFile.h"

#include "plat/FileHandle.h"

#include <cstdio>
#include <cstring>

namespace tarnsdk {

namespace {

constexpr char kMagic[8] = {'T', 'N', 'P', 'R', 'O', 'X', 'Y', '1'};
// The largest file the reader takes in.
constexpr uint64_t kMaxProxyFileBytes = uint64_t(1) << 31;

void putU32(std::string& out, uint32_t v) {
  // Shifting puts the lowest byte first whatever the machine's own order: 0x01020304 becomes 04 03
  // 02 01.
  for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
}

void putU64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
}

template <class T>
void putArray(std::string& out, const std::vector<T>& v) {
  static_assert(sizeof(T) == 4, "32-bit elements");
  for (T x : v) {
    uint32_t bits;
    // Copies the bit pattern, so a float is stored exactly and not converted to an integer.
    std::memcpy(&bits, &x, 4);
    putU32(out, bits);
  }
}

uint32_t getU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint64_t getU64(const uint8_t* p) { return uint64_t(getU32(p)) | uint64_t(getU32(p + 4)) << 32; }

// A section of `count` elements of `width` 32-bit words at *offset: false when the bytes left do
// not hold it (no product computed before the count is known to be small enough).
bool sectionFits(uint64_t count, uint64_t width, uint64_t size, uint64_t& offset) {
  // The offset cannot pass the size: it starts at the 48 header bytes already checked, and each
  // success moves it by no more than what is left. With 100 bytes left and three words an element,
  // 100 / 12 allows a count of up to 8.
  const uint64_t left = size - offset;
  if (count > left / (4 * width)) return false;
  offset += count * 4 * width;
  return true;
}

template <class T>
void readArray(const uint8_t* data, uint64_t at, uint64_t count, std::vector<T>& out) {
  out.resize(size_t(count));
  // The file's bytes are taken as they lie, which fits the layout on a little-endian machine.
  if (count) std::memcpy(out.data(), data + at, size_t(count) * 4);
}

bool readWhole(const std::string& path, std::vector<uint8_t>& out) {
  plat::FileHandle f(std::fopen(path.c_str(), "rb"));
  if (!f) return false;
  if (std::fseek(f.get(), 0, SEEK_END) != 0) return false;
  const long size = std::ftell(f.get());
  if (size < 0 || uint64_t(size) > kMaxProxyFileBytes) return false;
  std::rewind(f.get());
  out.resize(size_t(size));
  return size == 0 || std::fread(out.data(), 1, out.size(), f.get()) == out.size();
}

}  // namespace

bool writeProxyFile(const std::string& path, uint32_t meshCount, int32_t previewBudget,
                    const std::vector<float>& vertices, const std::vector<int32_t>& triangles,
                    const std::vector<int32_t>& materialIds) {
  const uint64_t triangleCount = triangles.size() / 3;
  uint64_t previewTriangles = triangleCount;
  if (previewBudget > 0 && previewTriangles > uint64_t(previewBudget)) {
    previewTriangles = uint64_t(previewBudget);
  }
  std::string bytes(kMagic, sizeof kMagic);
  putU32(bytes, meshCount);
  putU32(bytes, uint32_t(previewBudget));
  putU64(bytes, vertices.size() / 3);
  putU64(bytes, triangleCount);
  // The preview shares the full vertex list, so the count is the same and the triangles it keeps
  // need no new indices.
  putU64(bytes, vertices.size() / 3);
  putU64(bytes, previewTriangles);
  putArray(bytes, vertices);
  putArray(bytes, triangles);
  std::vector<int32_t> ids(materialIds);
  // The reader expects one id per triangle: a short list is filled up with 0 and a long one is
  // cut.
  ids.resize(size_t(triangleCount), 0);
  putArray(bytes, ids);
  putArray(bytes, vertices);
  putArray(bytes, std::vector<int32_t>(triangles.begin(),
                                       triangles.begin() + std::ptrdiff_t(previewTriangles * 3)));

  const std::string temporary = path + ".tmp";
  {
    plat::FileHandle f(std::fopen(temporary.c_str(), "wb"));
    if (!f) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
    // The close is tested as well as the write, since buffered bytes may fail to reach the disk
    // only then. It stands first so that it runs even after a short write.
    if (!f.close() || !written) {
      std::remove(temporary.c_str());
      return false;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

bool parseProxyBytes(const uint8_t* data, size_t size, int sections, ProxyHeader& header,
                     ProxyMesh& out) {
  // The size test comes first, so that the magic and the fixed offsets below lie inside the
  // buffer.
  if (size < kProxyHeaderBytes || std::memcmp(data, kMagic, sizeof kMagic) != 0) return false;
  header.meshCount = getU32(data + 8);
  header.previewBudget = int32_t(getU32(data + 12));
  header.vertexCount = getU64(data + 16);
  header.triangleCount = getU64(data + 24);
  header.previewVertexCount = getU64(data + 32);
  header.previewTriangleCount = getU64(data + 40);

  uint64_t offset = kProxyHeaderBytes;
  // All five sections are measured even when few are wanted: each starts where the one before
  // ends, and a count that reaches beyond the file refuses the whole read before anything is
  // copied.
  if (!sectionFits(header.vertexCount, 3, size, offset)) return false;
  if (!sectionFits(header.triangleCount, 3, size, offset)) return false;
  const uint64_t idAt = offset;
  if (!sectionFits(header.triangleCount, 1, size, offset)) return false;
  const uint64_t previewVertexAt = offset;
  if (!sectionFits(header.previewVertexCount, 3, size, offset)) return false;
  const uint64_t previewTriangleAt = offset;
  if (!sectionFits(header.previewTriangleCount, 3, size, offset)) return false;

  if (sections & kProxyMaterialIds) {
    readArray(data, idAt, header.triangleCount, out.materialIds);
  }
  if (sections & kProxyPreview) {
    readArray(data, previewVertexAt, header.previewVertexCount * 3, out.previewVertices);
    readArray(data, previewTriangleAt, header.previewTriangleCount * 3, out.previewTriangles);
  }
  return true;
}

bool readProxyHeader(const std::string& path, ProxyHeader& out) {
  plat::FileHandle f(std::fopen(path.c_str(), "rb"));
  if (!f) return false;
  uint8_t bytes[kProxyHeaderBytes];
  if (std::fread(bytes, 1, sizeof bytes, f.get()) != sizeof bytes) return false;
  if (std::memcmp(bytes, kMagic, sizeof kMagic) != 0) return false;
  out.meshCount = getU32(bytes + 8);
  out.previewBudget = int32_t(getU32(bytes + 12));
  out.vertexCount = getU64(bytes + 16);
  out.triangleCount = getU64(bytes + 24);
  out.previewVertexCount = getU64(bytes + 32);
  out.previewTriangleCount = getU64(bytes + 40);
  return true;
}

bool readProxyFile(const std::string& path, int sections, ProxyHeader& header, ProxyMesh& out) {
  std::vector<uint8_t> bytes;
  if (!readWhole(path, bytes)) return false;
  return parseProxyBytes(bytes.data(), bytes.size(), sections, header, out);
}

}  // namespace tarnsdk
