// Known folders of the emulated machine, temporary folder and exclusive temporary files.
#pragma once

#include <string>
#include <string_view>

namespace plat {

enum class KnownFolder {
  ProgramFiles,     // C:\Program Files
  ProgramFilesX86,  // C:\Program Files (x86)
  ProgramData,      // C:\ProgramData (the common application data folder)
  UserProfile,      // C:\Users\<user>
  Desktop,          // C:\Users\<user>\Desktop
  Documents,        // C:\Users\<user>\Documents
  RoamingAppData,   // C:\Users\<user>\AppData\Roaming
  LocalAppData,     // C:\Users\<user>\AppData\Local
  Temp,             // C:\Users\<user>\AppData\Local\Temp (mode 0700)
  PublicDesktop,    // C:\Users\Public\Desktop
  CommonStartMenu,  // C:\ProgramData\Microsoft\Windows\Start Menu
  CommonPrograms,   // ...\Start Menu\Programs under ProgramData
  StartMenu,        // C:\Users\<user>\AppData\Roaming\Microsoft\Windows\Start Menu
  Programs,         // ...\Start Menu\Programs under AppData\Roaming
};

// Windows path of a known folder (no trailing separator). The folders exist once this returns.
std::string knownFolder(KnownFolder folder);

// True when the Windows path names a folder the machine itself keeps, which Windows protects by its
// attributes: a known folder above, the folder of the users' profiles and the public profile, the
// common files folders of both views (C:\Program Files\Common Files, C:\Program Files
// (x86)\Common Files), the Windows folder and its system folders (System32, SysWOW64). Separators,
// trailing separators, "." and ".." and ASCII letter case do not matter.
bool isKnownFolder(std::string_view windowsPath);

// Windows path of the user's temporary folder (KnownFolder::Temp, private to the user).
std::string tempFolder();

// Makes the folder at the Windows path, and the folders above it that are missing, as a folder
// only the running user may enter, read or write: a new one gets mode 0700 (a parent made with it
// 0755). No folder on the way below the drive's folder of the machine root (the host's root for a
// path outside it) may be a symbolic link: nothing is made through one. The folder (new or found)
// must then be owned by the running user with no access for others (mode 0700), in a folder owned
// by the running user or by root that others may not write. False with the reason in *why (may be
// null) when it is not: the fault it has (a link on the way, the mode or owner found, a full disk
// called so); nothing found is changed.
bool makePrivateFolder(std::string_view windowsPath, std::string* why);

// The same checks of a folder that exists, making nothing: true when it is private as above, or
// when it (or a folder above it) is missing; false with the reason in *why (may be null).
bool checkPrivateFolder(std::string_view windowsPath, std::string* why);

// Name of the machine's user: the host account name ("user" when it cannot be read).
std::string userName();

// Creates every known folder of the current machine root that is missing. Done once per root and
// process, and again when the root's user folder has gone; called for the known folders.
void ensureMachine();

// The same for the path mapping: once a thread has seen the current root prepared, it neither
// takes a lock nor looks at the disk again for that root.
void ensureMachinePrepared();

// Creates a new, empty file named prefix + six random characters + suffix in a folder, exclusively
// (never an existing file; mode 0600) and returns its Windows path, or "" with lastError set
// (ERROR_PATH_NOT_FOUND for a missing folder, ERROR_INVALID_PARAMETER for a separator in the
// prefix or suffix).
std::string createTempFile(std::string_view folderWin, std::string_view prefix,
                           std::string_view suffix = "");

// Creates a new folder named prefix + six random characters, exclusively and with mode 0700, and
// returns its Windows path, or "" with lastError set.
std::string createTempFolder(std::string_view folderWin, std::string_view prefix);

}  // namespace plat
