// The packing tool on a fixture product, run as a program: the payloads it writes (stripe streams
// of 1, 8 and 256 stripes, a legacy cabinet, an installer) are listed back through the installer's
// own reader and compared with md5sum of the sources, and read again by an independent checker in
// Python that knows only the format.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "PayloadTestSupport.h"
#include "plat/testing/HostTool.h"
#include "plat/testing/ScopedTempFolder.h"

namespace {

const std::string kProduct = std::string(PAYLOAD_FIXTURES) + "/product";

// The files the fixture's payload must carry, by alias: the script, then its file sets (the set
// without a name is not packed, the missing optional file is left out, a repeated file goes once).
const std::vector<std::pair<std::string, std::string>> kExpected = {
    {"install.xml", "install.xml"},
    {"readme.txt", "readme.txt"},
    {"bintool.dat", "bin/tool.dat"},
    {"AppIcon", "images/logo.png"},
    {"datanestedconfig.ini", "data/nested/config.ini"},
    {"empty.txt", "empty.txt"},
};

// "<md5>  <size>  <alias>" lines of the expected entries, the MD5s from md5sum.
std::string expectedListing() {
  std::vector<std::string> args;
  for (const auto& entry : kExpected) args.push_back(kProduct + "/" + entry.second);
  const ProgramRun md5sum = runProgram("/usr/bin/md5sum", args);
  EXPECT_EQ(md5sum.exitCode, 0);
  std::istringstream lines(md5sum.output);
  std::string listing;
  for (const auto& entry : kExpected) {
    std::string digest, path;
    lines >> digest >> path;
    std::ifstream file(kProduct + "/" + entry.second, std::ios::binary | std::ios::ate);
    listing += digest + "  " + std::to_string(file.tellg()) + "  " + entry.first + "\n";
  }
  return listing;
}

ProgramRun pack(const std::vector<std::string>& args) {
  std::vector<std::string> all = args;
  all.push_back(kProduct + "/install.xml");
  return runProgram(PACK_TOOL_PATH, all);
}

ProgramRun check(const std::string& file, const std::vector<std::string>& options) {
  std::vector<std::string> args{PAYLOAD_CHECKER, file, "--exact"};
  args.insert(args.end(), options.begin(), options.end());
  for (const auto& entry : kExpected) {
    args.push_back("--expect=" + entry.first + "=" + kProduct + "/" + entry.second);
  }
  return runProgram(PYTHON3_PATH, args);
}

TEST(ActionsPackTool, PayloadFilesListEveryFileOfTheProductWithItsSizeAndMd5) {
  plat::testing::ScopedTempFolder temp("pack-test");
  const std::string listing = expectedListing();
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::string> checkerOptions;
    const char* kind;
  } cases[] = {
      {"1 stripe", {"--stripes=1"}, {"--stripes=1"}, "solid"},
      {"8 stripes", {}, {"--stripes=8"}, "solid"},
      {"8 stripes, 1 worker", {"--workers=1"}, {"--stripes=8"}, "solid"},
      {"3 stripes, 5 workers", {"--stripes=3", "--workers=5"}, {"--stripes=3"}, "solid"},
      {"256 stripes", {"--stripes=256", "--level=9"}, {"--stripes=256"}, "solid"},
      {"legacy cabinet", {"--legacy"}, {"--legacy"}, "legacy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = temp.file("payload.bin");
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--payload-only", "--out=" + out});
    const ProgramRun packed = pack(args);
    ASSERT_EQ(packed.exitCode, 0) << packed.output;
    EXPECT_NE(packed.output.find("left out (OkIfMissing): " + kProduct + "/optional.txt"),
              std::string::npos);

    const ProgramRun listed = runProgram(PACK_TOOL_PATH, {"--list=" + out});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_EQ(listed.output, std::string("payload: ") + c.kind + ", 6 entries\n" + listing);

    std::vector<std::string> options = c.checkerOptions;
    options.push_back("--offset=0");
    const ProgramRun checked = check(out, options);
    EXPECT_EQ(checked.exitCode, 0) << checked.output;
  }

  // The payload's bytes depend on the product, the stripes and the level, not on the workers.
  std::string bytes[2];
  for (int i = 0; i < 2; ++i) {
    const std::string out = temp.file("workers" + std::to_string(i));
    const ProgramRun packed =
        pack({"--payload-only", i == 0 ? "--workers=1" : "--workers=7", "--out=" + out});
    ASSERT_EQ(packed.exitCode, 0) << packed.output;
    std::ifstream in(out, std::ios::binary);
    std::ostringstream read;
    read << in.rdbuf();
    bytes[i] = read.str();
  }
  EXPECT_FALSE(bytes[0].empty());
  EXPECT_TRUE(bytes[0] == bytes[1]);
}

TEST(ActionsPackTool, AnInstallerCarriesThePayloadBehindItsImageAndPassesItsSelfCheck) {
  plat::testing::ScopedTempFolder temp("pack-test");
  const std::string setup = temp.file("setup");
  const ProgramRun packed = pack({"--installer=" + std::string(INSTALLER_PATH), "--out=" + setup});
  ASSERT_EQ(packed.exitCode, 0) << packed.output;

  const ProgramRun listed = runProgram(PACK_TOOL_PATH, {"--list=" + setup, "--offset=image"});
  EXPECT_EQ(listed.exitCode, 0);
  EXPECT_EQ(listed.output, "payload: solid, 6 entries\n" + expectedListing());
  const ProgramRun checked = check(setup, {"--installer", "--stripes=8"});
  EXPECT_EQ(checked.exitCode, 0) << checked.output;
}

// The program is stripped into a file of its own: a file of the user's beside the output, named
// as the output with ".stripped", is left as it was, and nothing else is left beside the output.
TEST(ActionsPackTool, StrippingLeavesTheFilesBesideTheOutputAlone) {
  plat::testing::ScopedTempFolder temp("pack-test");
  const std::string setup = temp.file("setup");
  std::ofstream(setup + ".stripped") << "the user's file";
  const ProgramRun packed = pack({"--installer=" + std::string(INSTALLER_PATH), "--out=" + setup});
  ASSERT_EQ(packed.exitCode, 0) << packed.output;
  std::ifstream in(setup + ".stripped");
  std::string kept;
  std::getline(in, kept);
  EXPECT_EQ(kept, "the user's file");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(temp.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"setup", "setup.stripped"}));
}

TEST(ActionsPackTool, ProgramsWithoutExactlyOneMarkerAndMissingFilesAreRefused) {
  plat::testing::ScopedTempFolder temp("pack-test");
  std::string program;
  {
    std::ifstream in(INSTALLER_PATH, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    program = bytes.str();
  }
  const std::string marker("ARYIMAGEOFFSET_\0", 16);
  const size_t at = program.find(marker);
  ASSERT_NE(at, std::string::npos);
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"no marker",
       "\x7f"
       "ELF and nothing more",
       "holds the image-offset marker 0 times"},
      {"two markers", program + "0000" + marker, "holds the image-offset marker 2 times"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string input = temp.file("program");
    std::ofstream(input, std::ios::binary) << c.bytes;
    const ProgramRun run = pack({"--installer=" + input, "--no-strip", "--out=" + temp.file("x")});
    EXPECT_EQ(run.exitCode, 1);
  }

  // A script naming a file that is not there (and not marked OkIfMissing).
  const std::string script = temp.file("install.xml");
  std::ofstream(script) << "<QuillGroupInstallation><FileSet Name=\"A\"><FN>gone.txt</FN>"
                           "</FileSet></QuillGroupInstallation>";
  const ProgramRun missing =
      runProgram(PACK_TOOL_PATH, {"--payload-only", "--out=" + temp.file("p"), script});
  EXPECT_EQ(missing.exitCode, 1);

  // Worker counts the stream writer does not take, and numbers an int does not hold, which would
  // wrap into valid ones (2^32 + 1 stripes into 1, level 2^32 + 6 into 6): refused as arguments
  // (2) before the script is read (1).
  for (const char* option :
       {"--workers=0", "--workers=257", "--stripes=4294967297", "--level=4294967302"}) {
    const ProgramRun run =
        runProgram(PACK_TOOL_PATH, {"--payload-only", option, "--out=" + temp.file("w"), script});
    EXPECT_EQ(run.exitCode, 2) << option;
  }
}

// The installer finds a payload file by its alias alone, the last entry of that alias first: two
// different files under one alias would install the second file's bytes in place of the first.
// The same file named twice (also spelled otherwise) is packed once.
TEST(ActionsPackTool, DifferentFilesThatWouldShareAnAliasAreRefused) {
  plat::testing::ScopedTempFolder temp("pack-test");
  const std::string base = temp.file("product");
  for (const char* folder : {"", "/ab", "/a"}) {
    ASSERT_EQ(::mkdir((base + folder).c_str(), 0755), 0);
  }
  std::ofstream(base + "/ab/c.txt") << "first";
  std::ofstream(base + "/a/bc.txt") << "second";
  std::ofstream(base + "/other.xml") << "<QuillGroupInstallation/>";
  struct Case {
    const char* name;
    const char* entries;
    int exitCode;
    const char* alias;  // the alias named in the refusal, or the entry expected once
  } cases[] = {
      {"derived aliases", "<FN>ab/c.txt</FN><FN>a/bc.txt</FN>", 1, "abc.txt"},
      {"explicit alias", "<FN>ab/c.txt</FN><FN Alias=\"abc.txt\">a\\bc.txt</FN>", 1, "abc.txt"},
      {"another script", "<FN Alias=\"install.xml\">other.xml</FN>", 1, "install.xml"},
      {"one file spelled twice", "<FN>ab/c.txt</FN><FN>ab//c.txt</FN>", 0, "abc.txt"},
      {"the script itself", "<FN Alias=\"install.xml\">./install.xml</FN>", 0, "install.xml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(base + "/install.xml", std::ios::trunc)
        << "<QuillGroupInstallation><FileSet Name=\"A\">" << c.entries
        << "</FileSet></QuillGroupInstallation>";
    const std::string out = temp.file("payload.bin");
    std::remove(out.c_str());
    const plat::testing::HostToolRun run = plat::testing::runHostTool(
        {PACK_TOOL_PATH, "--payload-only", "--out=" + out, base + "/install.xml"}, "", 120000);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    if (c.exitCode != 0) {
      EXPECT_NE(run.err.find("would share the alias " + std::string(c.alias) + " "),
                std::string::npos)
          << run.err;
      continue;
    }
    const ProgramRun listed = runProgram(PACK_TOOL_PATH, {"--list=" + out});
    ASSERT_EQ(listed.exitCode, 0) << listed.output;
    size_t count = 0;
    for (size_t at = listed.output.find(std::string("  ") + c.alias + "\n");
         at != std::string::npos;
         at = listed.output.find(std::string("  ") + c.alias + "\n", at + 1)) {
      ++count;
    }
    EXPECT_EQ(count, 1u) << listed.output;
  }
}

// A packing run that stops half way (here its output may not grow past a few KiB, as on a full
// disk) fails and leaves the file already at the output's name as it was, with nothing beside it.
TEST(ActionsPackTool, AFailedRunKeepsTheFileItWouldReplace) {
  plat::testing::ScopedTempFolder temp("pack-test");
  struct Case {
    const char* name;
    std::vector<std::string> options;
  } cases[] = {
      {"payload file", {"--payload-only"}},
      {"installer", {"--installer=" + std::string(INSTALLER_PATH), "--no-strip"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = temp.file(std::string("out-") + (c.options.size() == 1 ? "p" : "i"));
    std::filesystem::create_directory(folder);
    const std::string out = folder + "/setup";
    std::ofstream(out, std::ios::binary) << "the previous build";

    // The limit and the ignored SIGXFSZ pass on to the tool: its write fails with EFBIG.
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::vector<std::string> args = c.options;
    args.push_back("--out=" + out);
    const ProgramRun packed = pack(args);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(packed.exitCode, 1) << packed.output;
    std::ifstream in(out, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    EXPECT_TRUE(bytes.str() == "the previous build") << bytes.str().size() << " bytes";
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      (void)entry;
      ++files;
    }
    EXPECT_EQ(files, 1u);

    // Without the limit the same run replaces it.
    const ProgramRun again = pack(args);
    ASSERT_EQ(again.exitCode, 0) << again.output;
    const ProgramRun listed = runProgram(
        PACK_TOOL_PATH, {"--list=" + out, c.options.size() == 1 ? "--offset=0" : "--offset=image"});
    EXPECT_EQ(listed.output, "payload: solid, 6 entries\n" + expectedListing());
  }
}

// A listing is the tool's output: one that cannot be written (standard output on a full disk) fails
// and says so, whatever the payload.
TEST(ActionsPackTool, AListingThatCannotBeWrittenFails) {
  plat::testing::ScopedTempFolder temp("pack-test");
  const std::string payload = temp.file("payload.bin");
  ASSERT_EQ(pack({"--payload-only", "--out=" + payload}).exitCode, 0);
  for (const char* mode : {"--list=", "--load="}) {
    SCOPED_TRACE(mode);
    const plat::testing::HostToolRun run = plat::testing::runHostTool(
        {"/bin/sh", "-c", "exec \"$0\" \"$1\" > /dev/full", PACK_TOOL_PATH, mode + payload});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("cannot write the listing of " + payload), std::string::npos) << run.err;
  }
}

}  // namespace
