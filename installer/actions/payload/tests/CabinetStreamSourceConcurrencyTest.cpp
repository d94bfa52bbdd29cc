// The cabinet of a product's files made while its stripe stream is written: the stream inflates
// to the cabinet a plain builder makes (each header's MD5 that of the file's bytes), whether the
// files are read once or twice, for any worker count; and files that are missing or change while
// they are packed are refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PayloadTestSupport.h"
#include "actions/payload/CabinetStreamSource.h"
#include "actions/payload/PayloadHeader.h"
#include "actions/payload/SolidFactory.h"
#include "actions/payload/SolidStreamWriter.h"
#include "engine/TextCut.h"
#include "plat/testing/ScopedTempFolder.h"
#include "tutils/MD5.h"

namespace {

using Bytes = std::vector<unsigned char>;

struct File {
  std::string alias;
  Bytes bytes;
};

// Files of sizes around the limits: empty, hashed by the reading thread, hashed late, larger.
std::vector<File> productFiles() {
  return {
      {"install.xml", mixedBytes(700, 1)},   {"empty.txt", {}},
      {"small.bin", mixedBytes(65535, 2)},   {"edge.bin", mixedBytes(65536, 3)},
      {"medium.dat", mixedBytes(300001, 4)}, {"large.dat", mixedBytes(2100000, 5)},
      {"after.txt", mixedBytes(5000, 6)},
  };
}

// The cabinet of the files as a plain builder lays it out.
Bytes cabinetOf(const std::vector<File>& files) {
  Bytes cabinet;
  unsigned char header[CabinetFileHeader::kSize];
  for (const File& file : files) {
    CabinetFileHeader h;
    h.tag = CabinetFileHeader::kFileTag;
    h.size = h.storedSize = static_cast<uint32_t>(file.bytes.size());
    TUtils::md5Digest(file.bytes.data(), h.size, h.md5);
    copyCut(h.name, file.alias.c_str(), sizeof h.name);
    copyCut(h.alias, file.alias.c_str(), sizeof h.alias);
    storeCabinetFileHeader(header, h);
    cabinet.insert(cabinet.end(), header, header + sizeof header);
    cabinet.insert(cabinet.end(), file.bytes.begin(), file.bytes.end());
  }
  CabinetFileHeader end;
  end.tag = CabinetFileHeader::kEndTag;
  storeCabinetFileHeader(header, end);
  cabinet.insert(cabinet.end(), header, header + sizeof header);
  return cabinet;
}

class ActionsCabinetStreamSource : public testing::Test {
 protected:
  // Writes the files into the folder and plans their entries.
  std::vector<CabinetSourceEntry> plan(const std::vector<File>& files) {
    std::vector<CabinetSourceEntry> entries;
    for (const File& file : files) {
      CabinetSourceEntry entry;
      entry.alias = entry.name = file.alias;
      entry.path = folder_.file(file.alias);
      entry.size = static_cast<uint32_t>(file.bytes.size());
      writeBytes(entry.path, file.bytes);
      entries.push_back(entry);
    }
    return entries;
  }

  // Streams the source's cabinet and inflates it: true with *cabinet, or false with *error.
  static bool pack(CabinetStreamSource* source, int workers, Bytes* cabinet, std::string* error) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
    SolidStreamOptions options;
    options.stripes = 3;
    options.workers = workers;
    if (!writeSolidStream(file.get(), source->blobSize(), source, options, error)) return false;
    Bytes stream(static_cast<size_t>(std::ftell(file.get())));
    std::rewind(file.get());
    EXPECT_EQ(std::fread(stream.data(), 1, stream.size(), file.get()), stream.size());
    SolidDecompressorPtr reader(createSolidDecompressor(stream.data()));
    EXPECT_TRUE(reader);
    std::unique_ptr<unsigned char[]> out;
    int32_t length = 0;
    EXPECT_EQ(reader->decompress(stream.data(), static_cast<int32_t>(stream.size()), &out, &length),
              0);
    cabinet->assign(out.get(), out.get() + length);
    return true;
  }

  static CabinetStreamSource::Opener plainOpener() {
    return [](const std::string& path) { return std::fopen(path.c_str(), "rb"); };
  }

  plat::testing::ScopedTempFolder folder_{"cabinet-source"};
};

TEST_F(ActionsCabinetStreamSource, TheStreamInflatesToTheCabinetOfTheFilesHowEverTheyAreRead) {
  const std::vector<File> files = productFiles();
  const std::vector<CabinetSourceEntry> entries = plan(files);
  const Bytes expected = cabinetOf(files);
  struct Case {
    const char* name;
    size_t readOnceLimit;
    int workers;
  } cases[] = {
      {"every file read once, one worker", CabinetStreamSource::kDefaultReadOnceLimit, 1},
      {"every file read once, four workers", CabinetStreamSource::kDefaultReadOnceLimit, 4},
      {"every file but the empty one read twice", 0, 4},
      {"the larger files read twice", 100000, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CabinetStreamSource source(entries, plainOpener(), c.readOnceLimit);
    EXPECT_EQ(source.blobSize(), static_cast<int64_t>(expected.size()));
    Bytes cabinet;
    std::string error;
    ASSERT_TRUE(pack(&source, c.workers, &cabinet, &error)) << error;
    EXPECT_TRUE(cabinet == expected);
  }
}

// A file whose size or bytes are not those it had when the cabinet was planned is refused, on
// either road; a file that cannot be opened too.
TEST_F(ActionsCabinetStreamSource, FilesMissingOrChangedWhileTheyArePackedAreRefused) {
  const std::vector<File> files = productFiles();
  const std::string medium = folder_.file("medium.dat");
  const std::string grown = folder_.file("grown.dat");
  const std::string shrunk = folder_.file("shrunk.dat");
  const std::string altered = folder_.file("altered.dat");
  struct Case {
    const char* name;
    size_t readOnceLimit;
    std::string opened;       // what the second opening of medium.dat opens instead ("": itself)
    std::string firstOpened;  // what the first opening opens instead ("": itself)
    std::string error;
  } cases[] = {
      {"grown, read once", CabinetStreamSource::kDefaultReadOnceLimit, "", grown,
       medium + " changed while it was packed"},
      {"shrunk, read once", CabinetStreamSource::kDefaultReadOnceLimit, "", shrunk,
       medium + " changed while it was packed"},
      {"grown before the first reading, read twice", 0, "", grown,
       medium + " changed while it was packed"},
      {"grown between the readings", 0, grown, "", medium + " changed while it was packed"},
      {"shrunk between the readings", 0, shrunk, "", medium + " changed while it was packed"},
      {"same size, other bytes between the readings", 0, altered, "",
       medium + " changed while it was packed"},
      {"gone between the readings", 0, folder_.file("gone"), "", "cannot read " + medium},
      {"missing", 0, "", folder_.file("gone"), "cannot read " + medium},
  };
  const std::vector<CabinetSourceEntry> entries = plan(files);
  Bytes bytes = files[4].bytes;
  bytes.push_back('x');
  writeBytes(grown, bytes);
  bytes.resize(bytes.size() - 2);
  writeBytes(shrunk, bytes);
  bytes = files[4].bytes;
  bytes[bytes.size() / 2] ^= 1;
  writeBytes(altered, bytes);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, int> opens;
    CabinetStreamSource source(
        entries,
        [&](const std::string& path) {
          std::string opened = path;
          const int count = ++opens[path];
          if (path == medium && count == 1 && !c.firstOpened.empty()) opened = c.firstOpened;
          if (path == medium && count == 2 && !c.opened.empty()) opened = c.opened;
          return std::fopen(opened.c_str(), "rb");
        },
        c.readOnceLimit);
    Bytes cabinet;
    std::string error;
    EXPECT_FALSE(pack(&source, 3, &cabinet, &error));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
