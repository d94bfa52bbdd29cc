// Shortcut files as the Windows shell writes them: shell links (".lnk") in the documented binary
// shell-link format, and Internet shortcuts (".url") as their INI text.
//
// A shell link holds its header (the shell-link class, the flags of what follows, the target's
// attributes, times and size when the target exists, icon index 0, shown normally), the LinkInfo of
// the target (a drive path: the volume and the local path, in the ANSI code page and in UTF-16; a
// network path "\\server\share\rest": the share and the rest) and the string data in UTF-16
// (description, relative path, working folder, arguments, icon location, each present only when
// not empty; a text longer than 65535 UTF-16 units is cut). The file is made anew, replacing an
// existing one in one step. The ANSI forms are Windows-1252, with "?" for a character it lacks.
//
// Paths are Windows paths; texts are UTF-8. Failures leave a Windows error in lastError().
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct ShellLinkData {
  std::string target;       // the program or document; surrounding double quotes are dropped
  std::string description;  // "" for none
  std::string arguments;
  std::string workingDir;
  std::string iconLocation;
  int iconIndex = 0;
};

// Writes the shell link file at linkPath: true when it was saved.
bool writeShellLink(std::string_view linkPath, const ShellLinkData& link);
// The bytes writeShellLink writes (the target's attributes, times and size as they are now).
std::vector<uint8_t> shellLinkBytes(const ShellLinkData& link);

// Writes an Internet shortcut: "[InternetShortcut]" and "URL=" with the address, CR LF line ends,
// UTF-8. True when it was saved.
bool writeInternetShortcut(std::string_view linkPath, std::string_view url);
// The bytes writeInternetShortcut writes.
std::vector<uint8_t> internetShortcutBytes(std::string_view url);

// Writes the bytes of a shortcut made above as the file at linkPath: a new file beside it, synced,
// takes its place in one step, and its folder is synced. True when it was saved.
bool writeShortcutFile(std::string_view linkPath, const std::vector<uint8_t>& bytes);

// An address with its protocol guessed when it has none (no "<letters>:" of two or more letters
// before the first "/"): "ftp://" for one beginning with "ftp.", otherwise "http://". An address
// with a protocol comes back unchanged; "" stays "".
std::string guessUrlProtocol(std::string_view url);

}  // namespace plat
