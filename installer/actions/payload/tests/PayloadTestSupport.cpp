/*
 * Makes the input of the payload tests and reads results back as plain strings that can be
 * compared in one expectation. Payloads go through the real builder, in memory, and reach a file
 * only when a test writes them. The engine helpers turn a failed lookup into a marker text instead
 * of a code, and the program runner does the same with exit codes.
 */
#include "PayloadTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

#include "plat/Paths.h"
#include "plat/Process.h"

std::vector<unsigned char> mixedBytes(size_t size, uint32_t seed) {
  static const char kText[] =
      "The installer carries its payload appended to itself; every file is packed once. ";
  std::vector<unsigned char> bytes;
  bytes.reserve(size);
  // Unsigned arithmetic wraps, so the sequence depends on the seed alone.
  uint32_t state = seed * 2654435761u + 1;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so the lowest eight are
    // dropped.
    return state >> 8;
  };
  while (bytes.size() < size) {
    // A run is 64 to 4159 bytes long and is cut to what is still missing, so the result has
    // exactly the requested size.
    const size_t run = std::min<size_t>(size - bytes.size(), 64 + next() % 4096);
    switch (next() % 3) {
      case 0:
        for (size_t i = 0; i < run; ++i) bytes.push_back(kText[i % (sizeof kText - 1)]);
        break;
      case 1:
        bytes.insert(bytes.end(), run, static_cast<unsigned char>(next()));
        break;
      default:
        for (size_t i = 0; i < run; ++i) bytes.push_back(static_cast<unsigned char>(next()));
    }
  }
  return bytes;
}

std::vector<unsigned char> buildTestPayload(const std::vector<TestEntry>& entries, bool legacy,
                                            int stripes) {
  PayloadBuilder builder(legacy, stripes, 6);
  std::string error;
  for (const TestEntry& entry : entries) {
    EXPECT_TRUE(builder.addEntry(entry.alias, entry.alias,
                                 reinterpret_cast<const unsigned char*>(entry.bytes.data()),
                                 entry.bytes.size(), 0, &error))
        << error;
  }
  BuiltPayload payload;
  EXPECT_TRUE(builder.finish(&payload, &error)) << error;
  return payload.bytes();
}

void writeBytes(const std::string& hostPath, const std::vector<unsigned char>& bytes) {
  std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::string PayloadEngine::entryText(const char* alias) {
  TUtils::RefBuffer<unsigned char> buffer;
  int length = -1;
  if (payloadFileByAlias(alias, &length, &buffer, nullptr) != 0) return "<-1>";
  return std::string(reinterpret_cast<const char*>(buffer.data), static_cast<size_t>(length));
}

std::string PayloadEngine::entryBytes(const char* alias, unsigned char* md5) {
  TUtils::RefBuffer<unsigned char> hold;
  // The preset text shows whether a failed call cleared the view: "<?>" means that it was left
  // standing.
  std::string_view bytes = "stale";
  if (payloadBytesByAlias(alias, &bytes, &hold, md5) != 0) return bytes.empty() ? "<-1>" : "<?>";
  return std::string(bytes);
}

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> argv{plat::toWindowsPath(program)};
  argv.insert(argv.end(), args.begin(), args.end());
  plat::SpawnOptions options;
  options.captureOutput = true;
  plat::ChildProcess child;
  ProgramRun run;
  // A program that could not be started keeps the initial exit code -1; one whose wait fails gets
  // -2.
  if (!plat::spawnProcess(argv, options, child)) return run;
  if (!plat::waitProcess(child, 300000, &run.exitCode)) run.exitCode = -2;
  run.output = child.output();
  return run;
}
