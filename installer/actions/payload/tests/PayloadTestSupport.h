// Shared helpers of the payload tests: test data, payloads built in memory, and an engine whose
// payload state the tests can read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/testing/FakeOsInstaller.h"
#include "actions/payload/PayloadBuilder.h"

// Mixed bytes of the given size: runs of text, of repeated bytes and of pseudo-random bytes, the
// same for the same seed.
std::vector<unsigned char> mixedBytes(size_t size, uint32_t seed);

struct TestEntry {
  std::string alias;
  std::string bytes;
};

// A payload of the entries in order (each named after its alias); fails the test on error.
std::vector<unsigned char> buildTestPayload(const std::vector<TestEntry>& entries, bool legacy,
                                            int stripes = 8);

struct ProgramRun {
  int exitCode = -1;
  std::string output;
};

// Runs a program (host path) with its arguments, collecting its standard output.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args);

// Writes bytes to a host file.
void writeBytes(const std::string& hostPath, const std::vector<unsigned char>& bytes);

// The engine with its payload state open to the tests.
class PayloadEngine : public FakeOsInstaller {
 public:
  using Installer::payloadData;
  using Installer::payloadSize;
  using Installer::payloadSolid;

  // The alias's entry as text; "<-1>" when the lookup fails.
  std::string entryText(const char* alias);
  // The entry as payloadBytesByAlias sees it (in the cabinet or extracted), "<-1>" when it fails;
  // its digest into md5 when given.
  std::string entryBytes(const char* alias, unsigned char* md5 = nullptr);
};
