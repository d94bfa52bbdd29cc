// machine_registry: the registry of the emulated machine ($PLAT_ROOT) from the command line, for
// the demo and for people looking at a machine root.
//
//   machine_registry import FILE.reg   imports a .reg file (a host path) into the registry
//   machine_registry export KEY        prints the .reg text of a key and everything below it
//                                      ("HKEY_LOCAL_MACHINE\SOFTWARE\Tarn", "HKLM" for a root)
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "plat/RegistryIo.h"

int main(int argc, char** argv) {
  const std::string command = argc == 3 ? argv[1] : "";
  if (command == "import") {
    std::ifstream in(argv[2], std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
      std::fprintf(stderr, "machine_registry: cannot read %s\n", argv[2]);
      return 1;
    }
    size_t line = 0;
    const unsigned rc = plat::importRegistryText(text.str(), &line);
    if (rc != 0) {
      std::fprintf(stderr, "machine_registry: import failed (error %u, line %zu)\n", rc, line);
      return 1;
    }
    return 0;
  }
  if (command == "export") {
    std::string text;
    const unsigned rc = plat::exportRegistryText(argv[2], text);
    if (rc != 0) {
      std::fprintf(stderr, "machine_registry: export of %s failed (error %u)\n", argv[2], rc);
      return 1;
    }
    // The export is the output: one that does not reach it whole (a full disk) is a failure.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fflush(stdout) != 0) {
      std::fprintf(stderr, "machine_registry: cannot write the export of %s\n", argv[2]);
      return 1;
    }
    return 0;
  }
  std::fputs("usage: machine_registry import FILE.reg | export KEY\n", stderr);
  return 2;
}
