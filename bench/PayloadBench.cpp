// Packing and loading installer payloads, at three corpus sizes a decade apart (5, 51 and 512 MB of
// mixed files: text, binaries and already-compressed data), each beside its reference measured in
// the same run:
//   - packing (the packing tool as a process: a product payload of 8 stripes at level 6, made by N
//     compressing workers) beside `pigz -p N -6` on the same bytes, for N = 1, 4, 8, in elapsed
//     time and in processor time (all threads), which a busy machine disturbs far less. Both
//     sides write a real output file in the same folder (removed after each run, untimed): ours
//     reads the product's files, takes the MD5 of each and writes the cabinet's stream; pigz
//     reads one file of the same bytes laid end to end and writes its gzip;
//   - loading in process (Installer::loadPayload on a payload of 8 stripes: read, check, inflate
//     stripe after stripe with libdeflate, index) beside a plain single-threaded zlib uncompress
//     loop over the same stripes (read and inflate only, into blocks with the same large-page
//     advice);
//   - loading as a process (the packing tool's --load) beside `pigz -dc` of a gzip of the same
//   blob;
//   - the loading process's peak memory beside what the reader's buffers imply (the compressed
//     payload, the cabinet and the largest compressed stripe);
//   - the codec alone, in process on one thread: the payload's stripes deflated one per call at
//     level 6 by zlib's compress2 beside libdeflate (time and size; every libdeflate stripe is read
//     back with zlib's uncompress and compared), and the payload's stripes inflated by zlib's
//     uncompress beside libdeflate.
// Every figure and its reference run in rounds (Rounds.h): 7 after an untimed one (9 for loading in
// process below the largest corpus), the two taking turns at going first; a figure is the median of
// its rounds, a ratio the median of the ratios within each round (reference time / our time: above
// 1 we are faster; for the codec lines, zlib time / libdeflate time), printed with its lowest and
// highest and their spread. Prints the per-MB growth from the smallest corpus to the largest.
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/testing/FakeOsInstaller.h"
#include "ChildRun.h"
#include "Rounds.h"
#include "actions/payload/PayloadHeader.h"
#include "actions/payload/SolidChunk.h"
#include "plat/FileHandle.h"
#include "plat/LargeBlock.h"
#include "plat/Paths.h"
#include "plat/testing/ScopedTempFolder.h"

namespace {

const size_t kMiB = 1024 * 1024;
const size_t kSizes[] = {512 * kMiB / 100, 512 * kMiB / 10, 512 * kMiB};
const int kWorkers[] = {1, 4, 8};
const int kLoadStripes = 8;

struct Corpus {
  size_t bytes = 0;
  int files = 0;
  std::string script, blob, gzip, payload;
  size_t payloadBytes = 0;
  size_t largestStripe = 0;
};

constexpr int kRounds = 7;

std::unique_ptr<plat::testing::ScopedTempFolder> g_temp;
std::map<size_t, Corpus> g_corpora;
// The rounds of each measurement, by its name and the corpus's size ("pack/1/54MB").
std::map<std::string, RoundResults> g_results;
bool g_havePigz = false;

struct Random {
  uint64_t x = 0x9E3779B97F4A7C15ull;
  uint64_t next() {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return x;
  }
};

// Text of words, machine-code-like binaries, or random (already compressed) bytes.
void fill(std::vector<unsigned char>& bytes, int kind, Random& random) {
  static const char* const kWords[] = {"render",  "scene",  "light",  "material", "the", "of",
                                       "texture", "camera", "sample", "install",  "and", "frame"};
  size_t i = 0;
  if (kind == 0) {
    while (i < bytes.size()) {
      const char* word = kWords[random.next() % 12];
      for (const char* p = word; *p && i < bytes.size(); ++p) bytes[i++] = *p;
      if (i < bytes.size()) bytes[i++] = random.next() % 9 == 0 ? '\n' : ' ';
    }
  } else if (kind == 1) {
    static const uint32_t kOps[] = {0x8b48, 0x8948, 0xe8, 0x0f1f, 0xc3, 0x4883, 0x74, 0xff15};
    while (i < bytes.size()) {
      const uint64_t r = random.next();
      const uint32_t op = kOps[r % 8];
      const uint32_t operand =
          (r >> 8) % 5 == 0 ? static_cast<uint32_t>(r >> 16) : (r >> 20) & 0xff;
      for (int b = 0; b < 4 && i < bytes.size(); ++b)
        bytes[i++] = static_cast<unsigned char>(op >> (8 * b));
      for (int b = 0; b < 4 && i < bytes.size(); ++b)
        bytes[i++] = static_cast<unsigned char>(operand >> (8 * b));
    }
  } else {
    for (; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(random.next() >> 24);
  }
}

bool makeCorpus(size_t bytes, Corpus* corpus) {
  const std::string dir = g_temp->file("corpus" + std::to_string(bytes));
  if (::mkdir(dir.c_str(), 0700) != 0) return false;
  corpus->bytes = bytes;
  corpus->script = dir + "/install.xml";
  corpus->blob = dir + ".blob";
  corpus->gzip = dir + ".blob.gz";
  corpus->payload = dir + ".payload";
  std::ofstream blob(corpus->blob, std::ios::binary);
  std::string script =
      "<QuillGroupInstallation><ProductDesc><Fullname>Bench</Fullname>"
      "</ProductDesc><FileSet Name=\"All\">\n";
  Random random;
  std::vector<unsigned char> data;
  for (size_t done = 0; done < bytes; ++corpus->files) {
    const size_t size = std::min(bytes - done, 16384 + random.next() % (4 * kMiB));
    // Four parts text, three binaries, three already compressed.
    const int kind = static_cast<int>(random.next() % 10) < 4 ? 0 : (random.next() % 2 ? 1 : 2);
    data.resize(size);
    fill(data, kind, random);
    const std::string name = "file" + std::to_string(corpus->files) + (kind == 0 ? ".txt" : ".bin");
    std::ofstream(dir + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(size));
    blob.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(size));
    script += "<FN Dest=\"[INSTALLDIR]\">" + name + "</FN>\n";
    done += size;
  }
  std::ofstream(corpus->script) << script << "</FileSet></QuillGroupInstallation>\n";
  blob.close();

  // The payload every loader reads, and the gzip pigz -dc reads.
  if (runChild({PACK_TOOL_PATH, "--payload-only", "--stripes=" + std::to_string(kLoadStripes),
                "--level=6", "--out=" + corpus->payload, corpus->script},
               ChildOutput::kInherit, "/dev/null")
          .status != 0) {
    return false;
  }
  if (g_havePigz &&
      runChild({"pigz", "-6", "-c", corpus->blob}, ChildOutput::kInherit, corpus->gzip).status !=
          0) {
    return false;
  }
  std::ifstream payload(corpus->payload, std::ios::binary | std::ios::ate);
  corpus->payloadBytes = static_cast<size_t>(payload.tellg());
  std::vector<unsigned char> head(PayloadHeader::kSize + kSolidHeaderSize +
                                  kSolidChunkSize * kLoadStripes);
  payload.seekg(0);
  payload.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  for (int i = 0; i < kLoadStripes; ++i) {
    const SolidChunk chunk =
        loadSolidChunk(head.data() + PayloadHeader::kSize + kSolidHeaderSize + kSolidChunkSize * i);
    corpus->largestStripe =
        std::max(corpus->largestStripe, static_cast<size_t>(chunk.compressedSize));
  }
  return true;
}

// The plain reference: the payload read into memory and its stripes inflated one after another.
bool zlibLoop(const Corpus& corpus) {
  plat::FileHandle file(std::fopen(corpus.payload.c_str(), "rb"));
  if (!file) return false;
  std::unique_ptr<unsigned char[]> data(new unsigned char[corpus.payloadBytes]);
  plat::adviseLargeBlock(data.get(), corpus.payloadBytes);
  if (std::fread(data.get(), 1, corpus.payloadBytes, file.get()) != corpus.payloadBytes) {
    return false;
  }
  const unsigned char* stream = data.get() + PayloadHeader::kSize;
  const int n = static_cast<int>(loadLe32(stream + 16));
  int64_t total = 0;
  for (int i = 0; i < n; ++i) {
    const SolidChunk c = loadSolidChunk(stream + kSolidHeaderSize + kSolidChunkSize * i);
    total =
        std::max<int64_t>(total, static_cast<int64_t>(c.uncompressedOffset) + c.uncompressedSize);
  }
  std::unique_ptr<unsigned char[]> out(new unsigned char[static_cast<size_t>(total)]);
  plat::adviseLargeBlock(out.get(), static_cast<size_t>(total));
  for (int i = 0; i < n; ++i) {
    const SolidChunk c = loadSolidChunk(stream + kSolidHeaderSize + kSolidChunkSize * i);
    uLongf length = static_cast<uLongf>(c.uncompressedSize);
    if (uncompress(out.get() + c.uncompressedOffset, &length, stream + c.compressedOffset,
                   static_cast<uLong>(c.compressedSize)) != Z_OK) {
      return false;
    }
  }
  benchmark::DoNotOptimize(out.get());
  return true;
}

std::string sizeName(size_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0fMB", static_cast<double>(bytes) / 1e6);
  return text;
}

// Runs the rounds and keeps their results under the name; false (with the error printed) when a
// run failed.
bool measure(const std::string& name, Rounds& rounds) {
  if (!rounds.run()) {
    std::fprintf(stderr, "bench_payload: %s: %s\n", name.c_str(), rounds.error().c_str());
    return false;
  }
  g_results[name] = rounds.results();
  return true;
}

// One packing run of ours or of pigz with n workers: its elapsed seconds (negative on failure),
// its processor seconds (user and system, all threads: a figure that a busy machine disturbs far
// less) kept under the side's name and " cpu". Each writes a real file in the corpus's folder,
// removed after the run, untimed.
double packOnce(const Corpus& corpus, const std::string& n, bool ours, RoundValues& values) {
  const std::string out = corpus.payload + (ours ? ".bench" : ".bench.gz");
  const ChildRun run =
      ours ? runChild({PACK_TOOL_PATH, "--payload-only", "--stripes=8", "--workers=" + n,
                       "--level=6", "--out=" + out, corpus.script},
                      ChildOutput::kInherit, "/dev/null")
           : runChild({"pigz", "-p", n, "-6", "-c", corpus.blob}, ChildOutput::kInherit, out);
  ::unlink(out.c_str());
  values[std::string(ours ? "ours" : "pigz") + " cpu"] = run.cpuSeconds;
  return run.status == 0 ? run.seconds : -1.0;
}

// Packing with n workers, ours and pigz.
bool measurePacking(const Corpus& corpus, const std::string& size, const std::string& n) {
  Rounds rounds(kRounds);
  rounds.add("ours", [&](RoundValues& values) { return packOnce(corpus, n, true, values); });
  if (g_havePigz)
    rounds.add("pigz", [&](RoundValues& values) { return packOnce(corpus, n, false, values); });
  return measure("pack/" + n + "/" + size, rounds);
}

// Elapsed and processor time of this thread since the timer was made.
struct CodecTimer {
  static double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
  }
  const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  const double cpuStart = threadSeconds();
  double elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  double cpu() const { return threadSeconds() - cpuStart; }
};

// The payload's stream in memory and its stripes inflated, for the codec comparison.
struct CodecInput {
  std::vector<unsigned char> file;
  const unsigned char* stream = nullptr;
  std::vector<SolidChunk> table;
  std::vector<unsigned char> blob;
};

bool loadCodecInput(const Corpus& corpus, CodecInput* input) {
  std::ifstream payload(corpus.payload, std::ios::binary);
  input->file.resize(corpus.payloadBytes);
  if (!payload.read(reinterpret_cast<char*>(input->file.data()),
                    static_cast<std::streamsize>(input->file.size()))) {
    return false;
  }
  input->stream = input->file.data() + PayloadHeader::kSize;
  const int n = static_cast<int>(loadLe32(input->stream + 16));
  size_t total = 0;
  for (int i = 0; i < n; ++i) {
    input->table.push_back(loadSolidChunk(input->stream + kSolidHeaderSize + kSolidChunkSize * i));
    total += static_cast<size_t>(input->table.back().uncompressedSize);
  }
  input->blob.resize(total);
  for (const SolidChunk& c : input->table) {
    uLongf length = static_cast<uLongf>(c.uncompressedSize);
    if (uncompress(input->blob.data() + c.uncompressedOffset, &length,
                   input->stream + c.compressedOffset,
                   static_cast<uLong>(c.compressedSize)) != Z_OK) {
      return false;
    }
  }
  return true;
}

struct LibdeflateCompressorDeleter {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
struct LibdeflateDecompressorDeleter {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// Deflates every stripe in one call at level 6 into out (zlib streams back to back): the elapsed
// seconds, *cpu and *bytes, or negative seconds on failure. The stripes libdeflate makes must read
// back with zlib's uncompress to the same bytes (checked after the timing).
double deflateStripes(const CodecInput& input, bool libdeflate, std::vector<unsigned char>* out,
                      double* cpu, size_t* bytes) {
  std::unique_ptr<libdeflate_compressor, LibdeflateCompressorDeleter> compressor(
      libdeflate_alloc_compressor(6));
  std::vector<std::pair<size_t, size_t>> made;
  size_t at = 0;
  const CodecTimer timer;
  for (const SolidChunk& c : input.table) {
    const unsigned char* in = input.blob.data() + c.uncompressedOffset;
    const size_t length = static_cast<size_t>(c.uncompressedSize);
    size_t produced = 0;
    if (libdeflate) {
      produced = libdeflate_zlib_compress(compressor.get(), in, length, out->data() + at,
                                          out->size() - at);
    } else {
      uLongf room = static_cast<uLongf>(out->size() - at);
      if (compress2(out->data() + at, &room, in, static_cast<uLong>(length), 6) == Z_OK) {
        produced = room;
      }
    }
    if (produced == 0) return -1.0;
    made.emplace_back(at, produced);
    at += produced;
  }
  const double seconds = timer.elapsed();
  *cpu = timer.cpu();
  *bytes = at;
  std::vector<unsigned char> back;
  for (size_t i = 0; i < made.size(); ++i) {
    const SolidChunk& c = input.table[i];
    back.resize(static_cast<size_t>(c.uncompressedSize) + 1);
    uLongf length = static_cast<uLongf>(back.size());
    if (uncompress(back.data(), &length, out->data() + made[i].first,
                   static_cast<uLong>(made[i].second)) != Z_OK ||
        length != static_cast<uLongf>(c.uncompressedSize) ||
        std::memcmp(back.data(), input.blob.data() + c.uncompressedOffset, length) != 0) {
      return -1.0;
    }
  }
  return seconds;
}

// Inflates the payload's stripes into out: the elapsed seconds and *cpu, or negative seconds on
// failure or other bytes.
double inflateStripes(const CodecInput& input, bool libdeflate, std::vector<unsigned char>* out,
                      double* cpu) {
  std::unique_ptr<libdeflate_decompressor, LibdeflateDecompressorDeleter> decompressor(
      libdeflate_alloc_decompressor());
  const CodecTimer timer;
  for (const SolidChunk& c : input.table) {
    unsigned char* dst = out->data() + c.uncompressedOffset;
    const unsigned char* src = input.stream + c.compressedOffset;
    const size_t length = static_cast<size_t>(c.uncompressedSize);
    if (libdeflate) {
      size_t got = 0;
      if (libdeflate_zlib_decompress(decompressor.get(), src, static_cast<size_t>(c.compressedSize),
                                     dst, length, &got) != LIBDEFLATE_SUCCESS ||
          got != length) {
        return -1.0;
      }
    } else {
      uLongf got = static_cast<uLongf>(length);
      if (uncompress(dst, &got, src, static_cast<uLong>(c.compressedSize)) != Z_OK ||
          got != static_cast<uLongf>(length)) {
        return -1.0;
      }
    }
  }
  const double seconds = timer.elapsed();
  *cpu = timer.cpu();
  return *out == input.blob ? seconds : -1.0;
}

// The codec alone, zlib beside libdeflate: the payload's stripes deflated, then inflated; each
// side keeps "deflate", "inflate", their processor times (" cpu") and the deflated bytes under its
// name.
bool measureCodec(const Corpus& corpus, const std::string& size) {
  CodecInput input;
  if (!loadCodecInput(corpus, &input)) {
    std::fprintf(stderr, "bench_payload: cannot read the payload of %s\n", size.c_str());
    return false;
  }
  std::vector<unsigned char> out(compressBound(static_cast<uLong>(input.blob.size())) +
                                 64 * input.table.size());
  std::vector<unsigned char> inflated(input.blob.size());
  Rounds rounds(kRounds);
  for (const bool libdeflate : {true, false}) {
    const std::string name = libdeflate ? "libdeflate" : "zlib";
    rounds.add(name, [&, libdeflate, name](RoundValues& values) {
      size_t made = 0;
      double deflateCpu = 0, inflateCpu = 0;
      const double deflate = deflateStripes(input, libdeflate, &out, &deflateCpu, &made);
      const double inflate = inflateStripes(input, libdeflate, &inflated, &inflateCpu);
      if (deflate < 0 || inflate < 0) return -1.0;
      values["deflate " + name] = deflate;
      values["deflate " + name + " cpu"] = deflateCpu;
      values["inflate " + name] = inflate;
      values["inflate " + name + " cpu"] = inflateCpu;
      values[name + " bytes"] = static_cast<double>(made);
      return deflate + inflate;
    });
  }
  return measure("codec/" + size, rounds);
}

// One load of the payload in process, the installer's reader (libdeflate) or the zlib loop over the
// same stripes: its seconds, negative on failure.
double loadOnce(const Corpus& corpus, bool ours) {
  const auto start = std::chrono::steady_clock::now();
  bool done = false;
  if (ours) {
    FakeOsInstaller engine;
    done = engine.loadPayload(plat::toWindowsPath(corpus.payload).c_str(), 0, kModeBackup) == 0 &&
           engine.payloadEntries.count() == corpus.files + 1;
  } else {
    done = zlibLoop(corpus);
  }
  const double seconds = secondsSince(start);
  return done ? seconds : -1.0;
}

// Loading in process (9 rounds below the largest corpus: its runs take well under a second), and
// as a process beside pigz -dc, with the loading process's peak memory.
bool measureLoading(const Corpus& corpus, const std::string& size, size_t bytes) {
  Rounds inProcess(bytes >= kSizes[2] ? kRounds : 9);
  inProcess.add("ours", [&] { return loadOnce(corpus, true); });
  inProcess.add("zlib", [&] { return loadOnce(corpus, false); });
  if (!measure("load/" + size, inProcess)) return false;
  Rounds asProcess(kRounds);
  asProcess.add("ours", [&](RoundValues& values) {
    const ChildRun run =
        runChild({PACK_TOOL_PATH, "--load=" + corpus.payload}, ChildOutput::kInherit, "/dev/null");
    values["peak kb"] = static_cast<double>(run.peakKb);
    return run.status == 0 ? run.seconds : -1.0;
  });
  if (g_havePigz) {
    asProcess.add("pigz", [&] {
      const ChildRun run =
          runChild({"pigz", "-dc", corpus.gzip}, ChildOutput::kInherit, "/dev/null");
      return run.status == 0 ? run.seconds : -1.0;
    });
  }
  return measure("loadproc/" + size, asProcess);
}

// The measurements of `only` ("pack", "codec" or "load"; all of them when empty).
bool measureAll(const std::string& only) {
  for (const auto& [bytes, corpus] : g_corpora) {
    const std::string size = sizeName(bytes);
    for (int workers : kWorkers) {
      if ((only.empty() || only == "pack") &&
          !measurePacking(corpus, size, std::to_string(workers)))
        return false;
    }
    if ((only.empty() || only == "codec") && !measureCodec(corpus, size)) return false;
    if ((only.empty() || only == "load") && !measureLoading(corpus, size, bytes)) return false;
  }
  return true;
}

double mb(size_t bytes) { return static_cast<double>(bytes) / 1e6; }

const RoundResults& resultsOf(const std::string& name) {
  static const RoundResults none;
  const auto found = g_results.find(name);
  return found == g_results.end() ? none : found->second;
}

// Prints a line's median times of ours and the reference, and the ratio of the rounds.
void printPair(const char* title, const RoundResults& r, const std::string& ours,
               const std::string& reference, const char* referenceTitle) {
  if (!r.has(ours)) return;
  std::printf("  %-44s %8.3f s   %-16s %8.3f s   ", title, r.figure(ours).median, referenceTitle,
              r.has(reference) ? r.figure(reference).median : 0.0);
  if (r.has(reference)) printRatio(r.ratio(reference, ours));
  std::printf("\n");
}

void printSummary() {
  std::printf(
      "\nPayload figures (ratio = reference time / our time within each round; above 1 we are "
      "faster):\n"
      "  pack: ours reads the product's files, takes each one's MD5 and writes the payload to a\n"
      "        file; pigz -c reads the same bytes from one file and writes its gzip to a file in\n"
      "        the same folder (each output removed after its run, untimed)\n");
  for (const auto& [bytes, c] : g_corpora) {
    const std::string size = sizeName(bytes);
    std::printf("corpus %s: %d files, payload of %d stripes %.1f MB\n", size.c_str(), c.files,
                kLoadStripes, mb(c.payloadBytes));
    for (int workers : kWorkers) {
      const std::string n = std::to_string(workers);
      const RoundResults& r = resultsOf("pack/" + n + "/" + size);
      if (!r.has("ours")) continue;
      std::printf("  pack 8 stripes, level 6, %d worker(s) (%.1f MB/s; goal: ratio >= 1.0)\n",
                  workers, mb(bytes) / r.figure("ours").median);
      printPair("  elapsed", r, "ours", "pigz", ("pigz -p " + n + " -6").c_str());
      printPair("  processor time", r, "ours cpu", "pigz cpu", "pigz");
    }
    const RoundResults& codec = resultsOf("codec/" + size);
    if (codec.has("libdeflate")) {
      const double zlibBytes = codec.figure("zlib bytes").median;
      const double ldBytes = codec.figure("libdeflate bytes").median;
      std::printf(
          "  codec, 1 thread (ours: libdeflate, reference: zlib); deflated stripes: zlib %.1f MB, "
          "libdeflate %.1f MB (%+.2f%%)\n",
          zlibBytes / 1e6, ldBytes / 1e6, zlibBytes > 0 ? 100.0 * (ldBytes / zlibBytes - 1.0) : 0);
      printPair("  deflate the stripes, one call each, level 6", codec, "deflate libdeflate",
                "deflate zlib", "zlib");
      printPair("      processor time", codec, "deflate libdeflate cpu", "deflate zlib cpu",
                "zlib");
      printPair("  inflate the payload's stripes", codec, "inflate libdeflate", "inflate zlib",
                "zlib");
      printPair("      processor time", codec, "inflate libdeflate cpu", "inflate zlib cpu",
                "zlib");
    }
    const RoundResults& load = resultsOf("load/" + size);
    if (!load.has("ours")) continue;
    std::printf("  load in process: %.1f MB/s (goal: ratio >= 1.3)\n",
                mb(bytes) / load.figure("ours").median);
    printPair("  load in process (libdeflate)", load, "ours", "zlib", "zlib uncompress loop");
    const RoundResults& proc = resultsOf("loadproc/" + size);
    printPair("  load as a process", proc, "ours", "pigz", "pigz -dc");
    const double implied = mb(c.payloadBytes) + mb(bytes + static_cast<size_t>(c.files + 2) * 608) +
                           mb(c.largestStripe);
    std::printf(
        "  peak memory of the loading process: %.1f MB; the reader's buffers imply "
        "%.1f MB (payload + cabinet + largest stripe)\n",
        proc.has("peak kb") ? proc.figure("peak kb").highest * 1024 / 1e6 : 0.0, implied);
  }
  if (g_corpora.size() != std::size(kSizes)) return;
  const std::string small = sizeName(kSizes[0]);
  const std::string large = sizeName(kSizes[2]);
  auto growth = [&](const std::string& prefix, const std::string& suffix, const char* side) {
    const double perSmall = resultsOf(prefix + small + suffix).figure(side).median / mb(kSizes[0]);
    const double perLarge = resultsOf(prefix + large + suffix).figure(side).median / mb(kSizes[2]);
    return perSmall > 0 ? perLarge / perSmall : 0.0;
  };
  std::printf(
      "per-item growth (time per MB) from smallest to largest: pack with 8 workers x%.2f (pigz "
      "x%.2f), load x%.2f (zlib loop x%.2f)\n",
      growth("pack/8/", "", "ours"), growth("pack/8/", "", "pigz"), growth("load/", "", "ours"),
      growth("load/", "", "zlib"));
}

}  // namespace

int main(int argc, char** argv) {
  if (isChildRun(argc, argv)) return childRun(argv + 2);
  // Large blocks are mapped on their own, as in the packing tool, so that every measurement in
  // this process starts from fresh memory rather than from blocks another one freed.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  const std::vector<size_t> sizes =
      firstSizes(std::vector<size_t>(std::begin(kSizes), std::end(kSizes)), sizesToRun(argc, argv));
  // `--only=pack`, `--only=codec` or `--only=load` measures that part alone.
  std::string only;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--only=", 7) == 0) only = argv[i] + 7;
  }
  g_havePigz = runChild({"pigz", "--version"}, ChildOutput::kInherit, "/dev/null").status == 0;
  if (!g_havePigz) std::printf("bench_payload: pigz not found; its references are left out\n");
  g_temp = std::make_unique<plat::testing::ScopedTempFolder>("bench-payload");
  for (size_t bytes : sizes) {
    if (!makeCorpus(bytes, &g_corpora[bytes])) {
      std::fprintf(stderr, "bench_payload: cannot make the corpus of %zu bytes\n", bytes);
      return 1;
    }
  }
  printRoundsNote("packing, the codec and loading", kRounds);
  const bool measured = measureAll(only);
  printSummary();
  printPeakMemory("bench_payload");
  // PAYLOAD_BENCH_KEEP=1 leaves the corpora behind for profiling the packing tool by hand.
  const char* keep = std::getenv("PAYLOAD_BENCH_KEEP");
  if (keep && *keep) {
    std::printf("bench_payload: corpora kept in %s\n", g_temp->path().c_str());
    g_temp.release();
  }
  g_temp.reset();
  return measured ? 0 : 1;
}
