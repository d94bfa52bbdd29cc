// Packing and loading installer payloads, at three corpus sizes a decade apart (5, 51 and 512 MB of
// mixed files: text, binaries and already-compressed data), each beside its reference measured in
// the same run:
//   - packing (the packing tool as a process: a product payload of 8 stripes at level 6, made by N
//     compressing workers) beside `pigz -p N -6` on the same bytes, for N = 1, 4, 8, in elapsed
//     time and in processor time (all threads), which a busy machine disturbs far less; ours and
//     pigz run in pairs back to back, the first of a pair alternating, and each side shows the
//     median of its runs. Both
//     sides write a real output file in the same folder (removed after each run, untimed): ours
//     reads the product's files, takes the MD5 of each and writes the cabinet's stream; pigz
//     reads one file of the same bytes laid end to end and writes its gzip;
//   - loading in process (Installer::loadPayload on a payload of 8 stripes: read, check, inflate
//     stripe after stripe with libdeflate, index) beside a plain single-threaded zlib uncompress
//     loop over the same stripes (read and inflate only, into blocks with the same large-page
//     advice), the two alternating in rounds;
//   - loading as a process (the packing tool's --load) beside `pigz -dc` of a gzip of the same
//   blob;
//   - the loading process's peak memory beside what the reader's buffers imply (the compressed
//     payload, the cabinet and the largest compressed stripe);
//   - the codec alone, in process on one thread: the payload's stripes deflated one per call at
//     level 6 by zlib's compress2 beside libdeflate (time and size; every libdeflate stripe is read
//     back with zlib's uncompress and compared), and the payload's stripes inflated by zlib's
//     uncompress beside libdeflate, in pairs back to back, the first of a pair alternating.
// Each loading figure in process is the median of 9 rounds (7 for the largest corpus); as a
// process, of 5 runs (3 for the two larger corpora), ours and the references alike. Ratios are
// reference time / our time: above 1 we are faster (for the codec lines, zlib time / libdeflate
// time).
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
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/testing/FakeOsInstaller.h"
#include "ChildRun.h"
#include "RunTimes.h"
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

std::unique_ptr<plat::testing::ScopedTempFolder> g_temp;
std::map<size_t, Corpus> g_corpora;
std::map<std::string, double> g_seconds;  // per benchmark name: the median of its runs
std::map<std::string, long> g_peakKb;
// Per packing benchmark: the median processor time (user and system, all threads) of its runs; a
// figure that a busy machine disturbs far less than the elapsed time.
std::map<std::string, double> g_cpuSeconds;
std::map<std::string, std::pair<double, double>> g_spread;  // lowest and highest of the rounds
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

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

// One measurement: body returns its seconds (negative on failure); the figure is the median of the
// runs. With warmUp, one untimed run comes first, so that the measured runs of an in-process loader
// do not pay for the memory the runs before them left behind.
void measure(benchmark::State& state, const std::string& name, size_t bytes,
             const std::function<double()>& body, bool warmUp) {
  if (warmUp && body() < 0) {
    state.SkipWithError("failed");
    return;
  }
  std::vector<double> runs;
  for (auto _ : state) {
    const double seconds = body();
    if (seconds < 0) {
      state.SkipWithError("failed");
      return;
    }
    state.SetIterationTime(seconds);
    runs.push_back(seconds);
  }
  g_seconds[name] = median(runs);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void add(const std::string& name, size_t bytes, const std::function<double()>& body,
         bool warmUp = false) {
  const int iterations = bytes >= kSizes[1] ? 3 : 5;
  benchmark::RegisterBenchmark(name.c_str(),
                               [name, bytes, body, warmUp](benchmark::State& state) {
                                 measure(state, name, bytes, body, warmUp);
                               })
      ->Iterations(iterations)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
}

// One packing run of ours (first) or of pigz: its elapsed and processor seconds, negative on
// failure. Each writes a real file in the corpus's folder, removed after the run, untimed.
ChildRun packOnce(const Corpus& corpus, const std::string& n, bool ours) {
  const std::string out = corpus.payload + (ours ? ".bench" : ".bench.gz");
  ChildRun run =
      ours ? runChild({PACK_TOOL_PATH, "--payload-only", "--stripes=8", "--workers=" + n,
                       "--level=6", "--out=" + out, corpus.script},
                      ChildOutput::kInherit, "/dev/null")
           : runChild({"pigz", "-p", n, "-6", "-c", corpus.blob}, ChildOutput::kInherit, out);
  ::unlink(out.c_str());
  if (run.status != 0) run.seconds = -1.0;
  return run;
}

// Packing with n workers, ours and pigz in pairs run back to back, the first of a pair alternating
// between the two, after one untimed pair (but for the largest corpus, whose files the making of
// its payload has just read): a machine that grows busier or quieter during the measurement then
// weighs on both sides alike. Each side's figure is the median of its runs (elapsed and processor
// time apart); the benchmark's own line shows ours.
void addPackPairs(const Corpus& corpus, const std::string& size, size_t bytes,
                  const std::string& n) {
  const int pairs = bytes >= kSizes[2] ? 3 : (bytes >= kSizes[1] ? 5 : 7);
  const std::string name = "pack/" + size + "/" + n;
  benchmark::RegisterBenchmark(
      name.c_str(),
      [&corpus, size, bytes, n, pairs, name](benchmark::State& state) {
        std::vector<double> ours, oursCpu, pigz, pigzCpu;
        for (auto _ : state) {
          for (int pair = bytes >= kSizes[2] ? 0 : -1; pair < pairs; ++pair) {
            const bool oursFirst = pair % 2 == 0;
            for (int side = 0; side < (g_havePigz ? 2 : 1); ++side) {
              const bool isOurs = (side == 0) == (oursFirst || !g_havePigz);
              const ChildRun run = packOnce(corpus, n, isOurs);
              if (run.seconds < 0) {
                state.SkipWithError(isOurs ? "the packing tool failed" : "pigz failed");
                return;
              }
              if (pair < 0) continue;
              (isOurs ? ours : pigz).push_back(run.seconds);
              (isOurs ? oursCpu : pigzCpu).push_back(run.cpuSeconds);
            }
          }
          state.SetIterationTime(median(ours));
        }
        g_seconds[name] = median(ours);
        g_cpuSeconds[name] = median(oursCpu);
        if (g_havePigz) {
          g_seconds["pigz/" + size + "/" + n] = median(pigz);
          g_cpuSeconds["pigz/" + size + "/" + n] = median(pigzCpu);
        }
        state.SetBytesProcessed(static_cast<int64_t>(bytes));
      })
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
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

std::map<std::string, size_t> g_codecBytes;  // per deflate side and size: the stripes' bytes

// The codec alone, zlib beside libdeflate, in pairs back to back (the first of a pair
// alternating): the payload's stripes deflated, then inflated.
void addCodecPairs(const Corpus& corpus, const std::string& size, size_t bytes) {
  const int pairs = bytes >= kSizes[2] ? 3 : 5;
  benchmark::RegisterBenchmark(
      ("codec/" + size).c_str(),
      [&corpus, size, bytes, pairs](benchmark::State& state) {
        CodecInput input;
        if (!loadCodecInput(corpus, &input)) {
          state.SkipWithError("cannot read the payload");
          return;
        }
        std::vector<unsigned char> out(compressBound(static_cast<uLong>(input.blob.size())) +
                                       64 * input.table.size());
        std::vector<unsigned char> inflated(input.blob.size());
        std::map<std::string, std::vector<double>> runs, cpuRuns;
        for (auto _ : state) {
          for (int pair = 0; pair < pairs; ++pair) {
            for (int side = 0; side < 2; ++side) {
              const bool libdeflate = (side == 0) == (pair % 2 == 0);
              const std::string name = libdeflate ? "libdeflate" : "zlib";
              size_t made = 0;
              double deflateCpu = 0;
              double inflateCpu = 0;
              const double deflate = deflateStripes(input, libdeflate, &out, &deflateCpu, &made);
              const double inflate = inflateStripes(input, libdeflate, &inflated, &inflateCpu);
              if (deflate < 0 || inflate < 0) {
                state.SkipWithError((name + " failed or its stripes read back wrong").c_str());
                return;
              }
              runs["deflate-" + name].push_back(deflate);
              runs["inflate-" + name].push_back(inflate);
              cpuRuns["deflate-" + name].push_back(deflateCpu);
              cpuRuns["inflate-" + name].push_back(inflateCpu);
              g_codecBytes[name + "/" + size] = made;
            }
          }
          state.SetIterationTime(median(runs["deflate-libdeflate"]));
        }
        for (const auto& [name, values] : runs) g_seconds[name + "/" + size] = median(values);
        for (const auto& [name, values] : cpuRuns) {
          g_cpuSeconds[name + "/" + size] = median(values);
        }
        state.SetBytesProcessed(static_cast<int64_t>(bytes));
      })
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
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
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return done ? seconds : -1.0;
}

// Loading in process, ours and the zlib loop in rounds (one untimed round first), the first of a
// round alternating, so that both sides meet the same moments of a machine whose speed drifts; each
// side's figure is the median of its rounds, with the lowest and highest beside it.
void addLoadRounds(const Corpus& corpus, const std::string& size, size_t bytes) {
  const int rounds = bytes >= kSizes[2] ? 7 : 9;
  const std::string name = "load/" + size;
  benchmark::RegisterBenchmark(
      name.c_str(),
      [&corpus, size, bytes, rounds, name](benchmark::State& state) {
        std::vector<double> ours, zlib;
        for (auto _ : state) {
          for (int round = -1; round < rounds; ++round) {
            for (int side = 0; side < 2; ++side) {
              const bool isOurs = (side == 0) == (round % 2 == 0);
              const double seconds = loadOnce(corpus, isOurs);
              if (seconds < 0) {
                state.SkipWithError(isOurs ? "loadPayload failed" : "the zlib loop failed");
                return;
              }
              if (round >= 0) (isOurs ? ours : zlib).push_back(seconds);
            }
          }
          state.SetIterationTime(median(ours));
        }
        g_seconds[name] = median(ours);
        g_seconds["zlib/" + size] = median(zlib);
        g_spread[name] = {*std::min_element(ours.begin(), ours.end()),
                          *std::max_element(ours.begin(), ours.end())};
        g_spread["zlib/" + size] = {*std::min_element(zlib.begin(), zlib.end()),
                                    *std::max_element(zlib.begin(), zlib.end())};
        state.SetBytesProcessed(static_cast<int64_t>(bytes));
      })
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
}

void registerAll() {
  for (const auto& entry : g_corpora) {
    const size_t bytes = entry.first;
    const Corpus& corpus = entry.second;
    const std::string size = sizeName(bytes);
    for (int workers : kWorkers) {
      const std::string n = std::to_string(workers);
      addPackPairs(corpus, size, bytes, n);
    }
    addCodecPairs(corpus, size, bytes);
    addLoadRounds(corpus, size, bytes);
    add("loadproc/" + size, bytes, [&corpus, size] {
      ChildRun run = runChild({PACK_TOOL_PATH, "--load=" + corpus.payload}, ChildOutput::kInherit,
                              "/dev/null");
      g_peakKb["load/" + size] = std::max(g_peakKb["load/" + size], run.peakKb);
      return run.status == 0 ? run.seconds : -1.0;
    });
    if (g_havePigz) {
      add("pigzd/" + size, bytes, [&corpus] {
        ChildRun run = runChild({"pigz", "-dc", corpus.gzip}, ChildOutput::kInherit, "/dev/null");
        return run.status == 0 ? run.seconds : -1.0;
      });
    }
  }
}

double mb(size_t bytes) { return static_cast<double>(bytes) / 1e6; }

void printSummary() {
  std::printf("\nPayload figures (ratio = reference time / our time; above 1 we are faster):\n");
  std::printf(
      "  pack: ours reads the product's files, takes each one's MD5 and writes the payload to a\n"
      "        file; pigz -c reads the same bytes from one file and writes its gzip to a file in\n"
      "        the same folder (each output removed after its run, untimed); the two run in "
      "pairs,\n"
      "        back to back, the first of a pair alternating: medians of 7, 5 and 3 pairs from "
      "the\n"
      "        smallest corpus to the largest, the two smaller after one untimed pair\n");
  auto seconds = [](const std::string& name) {
    auto it = g_seconds.find(name);
    return it == g_seconds.end() ? 0.0 : it->second;
  };
  auto ratio = [](double ours, double reference) { return ours > 0 ? reference / ours : 0.0; };
  auto cpuSeconds = [](const std::string& name) {
    auto it = g_cpuSeconds.find(name);
    return it == g_cpuSeconds.end() ? 0.0 : it->second;
  };
  for (const auto& [bytes, c] : g_corpora) {
    const std::string size = sizeName(bytes);
    std::printf("corpus %s: %d files, payload of %d stripes %.1f MB\n", size.c_str(), c.files,
                kLoadStripes, mb(c.payloadBytes));
    for (int workers : kWorkers) {
      const std::string n = std::to_string(workers);
      const double ours = seconds("pack/" + size + "/" + n);
      const double pigz = seconds("pigz/" + size + "/" + n);
      if (ours <= 0) continue;
      std::printf(
          "  pack 8 stripes, level 6, %d worker(s): %8.3f s (%6.1f MB/s)   pigz -p %d -6: %8.3f s"
          "   ratio %.2f (goal >= 1.0)\n",
          workers, ours, mb(bytes) / ours, workers, pigz, ratio(ours, pigz));
      const double oursCpu = cpuSeconds("pack/" + size + "/" + n);
      const double pigzCpu = cpuSeconds("pigz/" + size + "/" + n);
      std::printf(
          "      processor time: %8.3f s                        pigz: %8.3f s   ratio %.2f\n",
          oursCpu, pigzCpu, ratio(oursCpu, pigzCpu));
    }
    const double zlibDeflate = seconds("deflate-zlib/" + size);
    const double ldDeflate = seconds("deflate-libdeflate/" + size);
    if (ldDeflate > 0) {
      const double zlibBytes = static_cast<double>(g_codecBytes["zlib/" + size]);
      const double ldBytes = static_cast<double>(g_codecBytes["libdeflate/" + size]);
      std::printf(
          "  deflate the stripes, one call each, level 6, 1 thread: zlib %8.3f s (%.1f MB)"
          "   libdeflate %8.3f s (%.1f MB, %+.2f%%)   ratio %.2f\n",
          zlibDeflate, zlibBytes / 1e6, ldDeflate, ldBytes / 1e6,
          zlibBytes > 0 ? 100.0 * (ldBytes / zlibBytes - 1.0) : 0.0, ratio(ldDeflate, zlibDeflate));
      std::printf(
          "      processor time:                                  zlib %8.3f s"
          "             libdeflate %8.3f s                  ratio %.2f\n",
          cpuSeconds("deflate-zlib/" + size), cpuSeconds("deflate-libdeflate/" + size),
          ratio(cpuSeconds("deflate-libdeflate/" + size), cpuSeconds("deflate-zlib/" + size)));
      const double zlibInflate = seconds("inflate-zlib/" + size);
      const double ldInflate = seconds("inflate-libdeflate/" + size);
      std::printf(
          "  inflate the payload's stripes, 1 thread:             zlib %8.3f s"
          "   libdeflate %8.3f s   ratio %.2f\n",
          zlibInflate, ldInflate, ratio(ldInflate, zlibInflate));
      std::printf(
          "      processor time:                                  zlib %8.3f s"
          "   libdeflate %8.3f s   ratio %.2f\n",
          cpuSeconds("inflate-zlib/" + size), cpuSeconds("inflate-libdeflate/" + size),
          ratio(cpuSeconds("inflate-libdeflate/" + size), cpuSeconds("inflate-zlib/" + size)));
    }
    const double load = seconds("load/" + size);
    if (load <= 0) continue;
    const double zlib = seconds("zlib/" + size);
    const auto oursSpread = g_spread["load/" + size];
    const auto zlibSpread = g_spread["zlib/" + size];
    std::printf(
        "  load in process (libdeflate):  %8.3f s (%6.1f MB/s, %.3f-%.3f)   zlib uncompress loop:"
        " %8.3f s (%.3f-%.3f)   ratio %.2f (goal >= 1.3)\n",
        load, mb(bytes) / load, oursSpread.first, oursSpread.second, zlib, zlibSpread.first,
        zlibSpread.second, ratio(load, zlib));
    const double proc = seconds("loadproc/" + size);
    const double pigzd = seconds("pigzd/" + size);
    std::printf(
        "  load as a process: %7.3f s                 pigz -dc:             %8.3f s"
        "   ratio %.2f\n",
        proc, pigzd, ratio(proc, pigzd));
    const double implied = mb(c.payloadBytes) + mb(bytes + static_cast<size_t>(c.files + 2) * 608) +
                           mb(c.largestStripe);
    std::printf(
        "  peak memory of the loading process: %.1f MB; the reader's buffers imply "
        "%.1f MB (payload + cabinet + largest stripe)\n",
        static_cast<double>(g_peakKb["load/" + size]) * 1024 / 1e6, implied);
  }
  if (g_corpora.size() != std::size(kSizes)) return;
  const std::string small = sizeName(kSizes[0]);
  const std::string large = sizeName(kSizes[2]);
  auto growth = [&](const std::string& prefix, const std::string& suffix) {
    const double perSmall = seconds(prefix + small + suffix) / mb(kSizes[0]);
    const double perLarge = seconds(prefix + large + suffix) / mb(kSizes[2]);
    return perSmall > 0 ? perLarge / perSmall : 0.0;
  };
  std::printf(
      "per-item growth (time per MB) from smallest to largest: pack with 8 workers x%.2f,"
      " load x%.2f, zlib loop x%.2f\n",
      growth("pack/", "/8"), growth("load/", ""), growth("zlib/", ""));
}

}  // namespace

int main(int argc, char** argv) {
  if (isChildRun(argc, argv)) return childRun(argv + 2);
  // Large blocks are mapped on their own, as in the packing tool, so that every measurement in
  // this process starts from fresh memory rather than from blocks another one freed.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  // A filter naming corpus sizes ("54MB") makes only those corpora.
  std::string filter;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--benchmark_filter=", 0) == 0) filter = arg.substr(19);
  }
  std::vector<size_t> sizes;
  for (size_t bytes : kSizes) {
    if (filter.find(sizeName(bytes)) != std::string::npos) sizes.push_back(bytes);
  }
  if (sizes.empty()) sizes.assign(std::begin(kSizes), std::end(kSizes));
  benchmark::Initialize(&argc, argv);
  g_havePigz = runChild({"pigz", "--version"}, ChildOutput::kInherit, "/dev/null").status == 0;
  if (!g_havePigz) std::printf("bench_payload: pigz not found; its references are left out\n");
  g_temp = std::make_unique<plat::testing::ScopedTempFolder>("bench-payload");
  for (size_t bytes : sizes) {
    if (!makeCorpus(bytes, &g_corpora[bytes])) {
      std::fprintf(stderr, "bench_payload: cannot make the corpus of %zu bytes\n", bytes);
      return 1;
    }
  }
  registerAll();
  RunTimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  printSummary();
  // PAYLOAD_BENCH_KEEP=1 leaves the corpora behind for profiling the packing tool by hand.
  const char* keep = std::getenv("PAYLOAD_BENCH_KEEP");
  if (keep && *keep) {
    std::printf("bench_payload: corpora kept in %s\n", g_temp->path().c_str());
    g_temp.release();
  }
  g_temp.reset();
  return 0;
}
