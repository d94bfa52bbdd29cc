#include "plat/Paths.h"

#include "plat/Env.h"
#include "plat/KnownFolders.h"

#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace plat {

namespace {

bool isSep(char c) { return c == '\\' || c == '/'; }
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Splits on either separator and resolves "." and "..". With `clamp` a ".." at the top is dropped
// (it cannot leave the root it is relative to); without it the leading ".." are kept.
std::vector<std::string_view> resolveComponents(std::string_view text, bool clamp) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isSep(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !isSep(text[i])) ++i;
    std::string_view part = text.substr(start, i - start);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!out.empty() && out.back() != "..") {
        out.pop_back();
      } else if (!clamp) {
        out.push_back(part);
      }
      continue;
    }
    out.push_back(part);
  }
  return out;
}

// Appends "/" and each name of the text (either separator) to `out`: "." passes, ".." takes back
// the name before it and is dropped when there is none after `floor` (the root it is relative to).
// The same names as joinComponents(resolveComponents(text, true), '/') gives, built in place: the
// path mapping runs for every file operation.
void appendResolved(std::string& out, std::string_view text, size_t floor) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isSep(text[i])) ++i;
    const size_t start = i;
    while (i < text.size() && !isSep(text[i])) ++i;
    const std::string_view part = text.substr(start, i - start);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (out.size() > floor) out.resize(out.rfind('/'));
      continue;
    }
    out += '/';
    out.append(part.data(), part.size());
  }
}

std::string joinComponents(const std::vector<std::string_view>& parts, char sep) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += sep;
    out.append(parts[i].data(), parts[i].size());
  }
  return out;
}

std::string currentFolder() {
  std::string buf(PATH_MAX, '\0');
  while (::getcwd(&buf[0], buf.size()) == nullptr) {
    if (errno != ERANGE) return "/";
    buf.resize(buf.size() * 2);
  }
  buf.resize(std::char_traits<char>::length(buf.c_str()));
  return buf;
}

std::string homeFolder() {
  if (auto home = getEnv("HOME"); home && !home->empty()) return *home;
  struct passwd pw;
  struct passwd* res = nullptr;
  std::vector<char> buf(16384);
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &res) == 0 && res && res->pw_dir)
    return res->pw_dir;
  return "/tmp";
}

// Maps a host path that lies under `root` to its Windows form; false when it does not.
bool mapUnderRoot(const std::string& abs, const std::string& root, std::string& out) {
  if (root.empty() || root == "/") return false;
  if (abs.compare(0, root.size(), root) != 0 || abs.size() <= root.size() ||
      abs[root.size()] != '/')
    return false;
  std::string_view rest(abs);
  rest.remove_prefix(root.size() + 1);
  auto tail = [](std::string_view t) {
    std::string s(t);
    for (char& c : s)
      if (c == '/') c = '\\';
    return s;
  };
  // drive_x for x in a..y ("drive_z" is an ordinary folder: Z: is the host itself)
  if (rest.size() >= 7 && rest.compare(0, 6, "drive_") == 0 && rest[6] >= 'a' && rest[6] < 'z' &&
      (rest.size() == 7 || rest[7] == '/')) {
    out.assign(1, char(rest[6] - 'a' + 'A'));
    out += ":\\";
    if (rest.size() > 8) out += tail(rest.substr(8));
    return true;
  }
  if (rest.size() > 4 && rest.compare(0, 4, "unc/") == 0) {
    out = "\\\\" + tail(rest.substr(4));
    return true;
  }
  return false;
}

}  // namespace

std::string absoluteHostPath(std::string_view hostPath) {
  if (hostPath.empty()) return std::string();
  std::string full;
  if (hostPath[0] != '/') {
    full = currentFolder();
    full += '/';
  }
  full.append(hostPath.data(), hostPath.size());
  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i < full.size()) {
    while (i < full.size() && full[i] == '/') ++i;
    size_t start = i;
    while (i < full.size() && full[i] != '/') ++i;
    std::string_view part(full.data() + start, i - start);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  return "/" + joinComponents(parts, '/');
}

namespace {

// The root as the environment names it; `fixed` tells whether it depends on nothing else (a
// relative PLAT_ROOT or HOME follows the current folder).
std::string rootFromEnvironment(bool& fixed) {
  if (auto root = getEnv("PLAT_ROOT"); root && !root->empty()) {
    fixed = (*root)[0] == '/';
    return absoluteHostPath(*root);
  }
  std::string base;
  if (auto xdg = getEnv("XDG_DATA_HOME"); xdg && !xdg->empty() && (*xdg)[0] == '/')
    base = *xdg;
  else
    base = homeFolder() + "/.local/share";
  fixed = base[0] == '/';
  return absoluteHostPath(base + "/plat-root");
}

}  // namespace

std::string machineRoot() {
  // Each thread keeps the root it read last until setEnv changes the environment: mapping a path
  // takes no lock then.
  struct Cached {
    uint64_t generation = 0;
    bool valid = false;
    std::string root;
  };
  thread_local Cached cached;
  const uint64_t generation = environmentGeneration();
  if (cached.valid && cached.generation == generation) return cached.root;
  bool fixed = false;
  std::string root = rootFromEnvironment(fixed);
  cached.valid = fixed;
  cached.generation = generation;
  cached.root = root;
  return root;
}

std::string toHostPath(std::string_view windowsPath) {
  std::string_view p = windowsPath.substr(0, windowsPath.find('\0'));
  if (p.empty()) return std::string();

  if (p.size() >= 2 && isAsciiLetter(p[0]) && p[1] == ':') {
    char letter = asciiLower(p[0]);
    std::string out;
    if (letter != 'z') {
      ensureMachinePrepared();
      out = machineRoot();
      out += "/drive_";
      out += letter;
    }
    out.reserve(out.size() + p.size());
    appendResolved(out, p.substr(2), out.size());
    return out.empty() ? std::string("/") : out;
  }
  if (p.size() >= 2 && isSep(p[0]) && isSep(p[1])) {
    // The first two names (server and share) are the root of a network path, as the drive is of a
    // drive path: ".." below them stops at the share, and "." or ".." in their place names nothing.
    std::vector<std::string_view> share;
    size_t i = 2;
    while (i < p.size() && share.size() < 2) {
      while (i < p.size() && isSep(p[i])) ++i;
      size_t start = i;
      while (i < p.size() && !isSep(p[i])) ++i;
      std::string_view part = p.substr(start, i - start);
      if (!part.empty() && part != "." && part != "..") share.push_back(part);
    }
    std::vector<std::string_view> parts = resolveComponents(p.substr(i), true);
    parts.insert(parts.begin(), share.begin(), share.end());
    std::string tail = joinComponents(parts, '/');
    std::string out = machineRoot() + "/unc";
    if (!tail.empty()) out += "/" + tail;
    return out;
  }
  if (p[0] == '/') {
    std::string out;
    out.reserve(p.size());
    appendResolved(out, p, 0);
    return out.empty() ? std::string("/") : out;
  }
  if (p[0] == '\\') {
    // Rooted without a drive: the root of the current drive, which is C:.
    ensureMachinePrepared();
    std::string out = machineRoot() + "/drive_c";
    out.reserve(out.size() + p.size());
    appendResolved(out, p, out.size());
    return out;
  }

  std::string rel = joinComponents(resolveComponents(p, false), '/');
  return rel.empty() ? std::string(".") : rel;
}

std::string toWindowsPath(std::string_view hostPath) {
  std::string_view p = hostPath.substr(0, hostPath.find('\0'));
  if (p.empty()) return std::string();
  std::string abs = absoluteHostPath(p);
  std::string root = machineRoot();
  std::string out;
  if (mapUnderRoot(abs, root, out)) return out;
  // The root may be named through a symbolic link while the path is a resolved one.
  if (char* real = ::realpath(root.c_str(), nullptr)) {
    std::string realRoot(real);
    std::free(real);
    if (realRoot != root && mapUnderRoot(abs, realRoot, out)) return out;
  }
  out = "Z:";
  for (char c : abs) out += (c == '/') ? '\\' : c;
  return out;
}

}  // namespace plat
