// installer_pack: makes installers out of a product (an install.xml and the files of its file
// sets), and reads payloads back through the installer's own reader.
//
//   installer_pack --installer=PROGRAM --out=FILE [options] install.xml
//       the installer program with the product's payload appended and its self-check
//   installer_pack --payload-only --out=FILE [options] install.xml
//       the payload alone, for the installer's -bin switch
//   installer_pack --list=FILE [--offset=N|image]   every entry: MD5, length, alias
//   installer_pack --load=FILE [--offset=N|image]   loads the payload only
//   installer_pack --help                           this usage, on standard output
//
// --offset=image takes the offset an installer stores before its image-offset marker; without
// --offset, that offset when the file is an installer, else 0 (a payload alone).
// Options: --stripes=N (1 to 256, default 8), --level=L (zlib level, default 6), --workers=N
// (compressing workers, 1 to 256; default the machine's thread count), --legacy (a legacy cabinet
// of zlib entries instead of a stripe stream), --no-strip (the program as it is, with its symbols).
// Paths are host paths.
#include <malloc.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CabinetBuilder.h"
#include "InstallerImage.h"
#include "PayloadListing.h"
#include "ProductFiles.h"
#include "actions/payload/SolidStreamWriter.h"

namespace {

const char kUsage[] =
    "usage: installer_pack --installer=PROGRAM --out=FILE [--stripes=N] [--level=L]\n"
    "                      [--workers=N] [--legacy] [--no-strip] install.xml\n"
    "       installer_pack --payload-only --out=FILE [--stripes=N] [--level=L] [--workers=N]\n"
    "                      [--legacy] install.xml\n"
    "       installer_pack --list=FILE|--load=FILE [--offset=N|image]\n"
    "       installer_pack --help\n";

struct Arguments {
  std::string installer, out, list, load, script;
  int64_t offset = 0;
  bool offsetGiven = false;
  bool offsetFromImage = false;
  bool help = false;
  bool payloadOnly = false;
  bool strip = true;
  PackOptions pack;
};

bool readNumber(const std::string& text, long long* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  *value = std::strtoll(text.c_str(), &end, 10);
  return *end == '\0';
}

// A number that an int holds: a larger one would wrap into another valid value.
bool readInt(const std::string& text, long long* value) {
  return readNumber(text, value) && *value >= INT_MIN && *value <= INT_MAX;
}

bool parseArguments(int argc, char** argv, Arguments* args) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const std::string value = equals == std::string::npos ? "" : arg.substr(equals + 1);
    long long number = 0;
    if (name == "--installer") {
      args->installer = value;
    } else if (name == "--out") {
      args->out = value;
    } else if (name == "--list") {
      args->list = value;
    } else if (name == "--load") {
      args->load = value;
    } else if (arg == "--offset=image") {
      args->offsetFromImage = true;
      args->offsetGiven = true;
    } else if (name == "--offset" && readNumber(value, &number)) {
      args->offset = number;
      args->offsetGiven = true;
    } else if (arg == "--help" || arg == "-h") {
      args->help = true;
    } else if (name == "--stripes" && readInt(value, &number)) {
      args->pack.stripes = static_cast<int>(number);
    } else if (name == "--level" && readInt(value, &number)) {
      args->pack.level = static_cast<int>(number);
    } else if (name == "--workers" && readNumber(value, &number) && number >= 1 &&
               number <= kSolidMaxWorkers) {
      args->pack.workers = static_cast<int>(number);
    } else if (arg == "--legacy") {
      args->pack.legacy = true;
    } else if (arg == "--payload-only") {
      args->payloadOnly = true;
    } else if (arg == "--no-strip") {
      args->strip = false;
    } else if (arg.rfind("--", 0) != 0 && args->script.empty()) {
      args->script = arg;
    } else {
      return false;
    }
  }
  if (args->help || !args->list.empty() || !args->load.empty()) return true;
  return !args->script.empty() && !args->out.empty() &&
         (args->payloadOnly != !args->installer.empty());
}

}  // namespace

int main(int argc, char** argv) {
  // Blocks of a megabyte and more are mapped on their own, always: the growing cabinet is then
  // moved by remapping instead of being copied, and every large block can have large pages.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  // The workers allocate little beyond their deflate state: they share the main arena instead of
  // each mapping one of its own, and freed memory stays with the process, which is short-lived,
  // rather than being handed back page by page (each return interrupts every running thread).
  mallopt(M_ARENA_MAX, 1);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  Arguments args;
  if (!parseArguments(argc, argv, &args)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (args.help) {
    std::fputs(kUsage, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (!args.list.empty() || !args.load.empty()) {
    const std::string& file = args.list.empty() ? args.load : args.list;
    uint32_t offset = 0;
    if (args.offsetFromImage && !readImageOffset(file, &offset)) {
      std::fprintf(stderr, "installer_pack: %s holds no image-offset marker\n", file.c_str());
      return 1;
    }
    if (args.offsetFromImage || (!args.offsetGiven && readImageOffset(file, &offset))) {
      args.offset = offset;
    }
    const int status = listPayload(file, args.offset, !args.list.empty());
    // The listing is the output: one that does not reach it whole (a full disk) is a failure.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      std::fprintf(stderr, "installer_pack: cannot write the listing of %s\n", file.c_str());
      return status != 0 ? status : 1;
    }
    return status;
  }

  std::vector<PackEntry> entries;
  std::vector<std::string> notes;
  std::string error;
  if (!collectProductFiles(args.script, &entries, &notes, &error)) {
    std::fprintf(stderr, "installer_pack: %s\n", error.c_str());
    return 1;
  }
  // The legacy cabinet is made in memory first; the stripe stream is made as it is written.
  BuiltPayload legacy;
  if (args.pack.legacy && !buildPayload(entries, args.pack, &legacy, &error)) {
    std::fprintf(stderr, "installer_pack: %s\n", error.c_str());
    return 1;
  }
  long payloadBytes = 0;
  const PayloadWriter payload = [&](std::FILE* file, std::string* failure) {
    const long start = std::ftell(file);
    bool written = false;
    if (args.pack.legacy) {
      written = std::fwrite(legacy.header, 1, sizeof legacy.header, file) == sizeof legacy.header &&
                std::fwrite(legacy.body.get(), 1, legacy.bodySize, file) == legacy.bodySize;
      if (!written) *failure = "cannot write the payload";
    } else {
      written = writeSolidPayload(file, entries, args.pack, failure);
    }
    payloadBytes = std::ftell(file) - start;
    return written;
  };
  if (!(args.payloadOnly ? writePayloadFile(payload, args.out, &error)
                         : writeInstaller(args.installer, args.strip, payload, args.out, &error))) {
    std::fprintf(stderr, "installer_pack: %s\n", error.c_str());
    return 1;
  }
  for (const std::string& note : notes) std::printf("%s\n", note.c_str());
  std::printf("packed %zu files into %s: %s, %ld B\n", entries.size(), args.out.c_str(),
              args.pack.legacy
                  ? "legacy cabinet"
                  : ("stream of " + std::to_string(args.pack.stripes) + " stripes").c_str(),
              payloadBytes);
  return 0;
}
