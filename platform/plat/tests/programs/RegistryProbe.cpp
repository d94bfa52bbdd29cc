// A second process for the registry tests. Commands (keys below HKEY_LOCAL_MACHINE):
//   write PREFIX COUNT [GO] create the keys "SOFTWARE\Race\PREFIX-<i>", i < COUNT, one write each;
//                           with GO, only once the file GO exists (so that two writers start
//                           together)
//   get KEY NAME            print the REG_SZ value NAME of KEY ("<missing>" when there is none)
//   set KEY NAME TEXT       set the REG_SZ value NAME of KEY, creating the key
// Exit code 0 on success, 1 on a registry failure (printed), 2 for bad arguments.
#include "plat/Registry.h"
#include "plat/RegistryData.h"
#include "plat/RegistryText.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

std::u16string W(const std::string& s) { return plat::utf16FromUtf8(s); }

int fail(const char* what, unsigned code) {
  std::printf("%s failed: %u\n", what, code);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string cmd = argv[1];
  if (cmd == "write" && (argc == 4 || argc == 5)) {
    if (argc == 5) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
      while (!std::filesystem::exists(argv[4])) {
        if (std::chrono::steady_clock::now() > until) return fail("wait for the start", 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    int count = std::atoi(argv[3]);
    for (int i = 0; i < count; ++i) {
      std::string path = "SOFTWARE\\Race\\" + std::string(argv[2]) + "-" + std::to_string(i);
      plat::HKEY k = nullptr;
      uint32_t disposition = 0;
      unsigned r = plat::regCreateKey(plat::HKEY_LOCAL_MACHINE, W(path).c_str(), plat::KEY_WRITE,
                                      &k, &disposition);
      if (r) return fail("create", r);
      plat::regCloseKey(k);
      if (disposition != plat::REG_CREATED_NEW_KEY) return fail("create (existed)", disposition);
    }
    return 0;
  }
  if (cmd == "get" && argc == 4) {
    plat::HKEY k = nullptr;
    uint8_t buf[1024];
    uint32_t size = sizeof buf;
    if (plat::regOpenKey(plat::HKEY_LOCAL_MACHINE, W(argv[2]).c_str(), plat::KEY_READ, &k) != 0 ||
        plat::regQueryValue(k, W(argv[3]).c_str(), nullptr, buf, &size) != 0) {
      std::printf("<missing>\n");
    } else {
      std::printf("%s\n", plat::regSzText(buf, size).c_str());
    }
    if (k) plat::regCloseKey(k);
    return 0;
  }
  if (cmd == "set" && argc == 5) {
    plat::HKEY k = nullptr;
    unsigned r = plat::regCreateKey(plat::HKEY_LOCAL_MACHINE, W(argv[2]).c_str(), plat::KEY_WRITE,
                                    &k, nullptr);
    if (r) return fail("create", r);
    auto data = plat::regSzData(argv[4]);
    r = plat::regSetValue(k, W(argv[3]).c_str(), plat::REG_SZ, data.data(), uint32_t(data.size()));
    plat::regCloseKey(k);
    return r ? fail("set", r) : 0;
  }
  return 2;
}
