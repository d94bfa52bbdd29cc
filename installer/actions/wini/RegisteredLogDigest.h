// The digest of its action log that a product's registration keeps beside its UninstallString
// (REG_SZ "InstallLogDigest": the digest the log's end record carries), so that the registered
// uninstallation replays only the log the installation wrote. The log's own end record is no proof
// on its own: anyone can write a log and its digest. The registration is written by the installing
// account alone, in the same step as the rest of the registration.
//
// A record appended to the log after the registration changes the log's digest. So that a stop at
// any point leaves a log the registration vouches for, the digest the log will have is registered
// first as pending ("InstallLogDigestPending", beside the current one), then the record and its
// end record are appended in one write and forced to disk, then the pending digest becomes the
// current one and the pending value goes. A log is vouched for when its whole digest is the
// current or the pending one: never one that merely starts with a vouched log. The engine's rewrite
// of the log's variables block, which the digest covers, goes the same way (WiniRewrittenLogSeal).
//
// A product registered without the value (before logs were vouched for this way) is uninstalled
// from the log its UninstallString names (or the copy a relaunch made of it), as before, when that
// log is of a format before kFirstFormatWithRegisteredDigest: a log of that format or later was
// written by an installation that registers its digest, and one whose registration keeps none (the
// value was removed) is refused as a log no registration vouches for. A log that
// no registration vouches for (its product is not installed, or its registration was removed) is
// not replayed at all: nothing tells that its records are an account of what an installation made.
#pragma once

#include <string>
#include <vector>

// The name of the registration's value.
inline constexpr char kLogDigestValueName[] = "InstallLogDigest";
// The first format of the action log (its format line, ActionLogWriter.h) whose installations
// register its digest.
inline constexpr int kFirstFormatWithRegisteredDigest = 3;
// The name of the value that holds the digest of a log being appended to.
inline constexpr char kPendingLogDigestValueName[] = "InstallLogDigestPending";

// The digest the end record of the whole log at logPath carries: "" when the log cannot be read,
// is not whole, or carries none.
std::string wholeLogDigest(const std::string& logPath);

// Registers the digest the log is about to have as pending, beside the current one, in a
// registration of the product that keeps a digest (native view): true when written or when there
// is nothing to register. The log is changed only after this succeeded.
bool registerPendingLogDigest(const char* product, const std::string& digest);

// Makes the digest the current one of a registration of the product that keeps one (native view)
// and removes the pending one: true when done or when there is nothing to update.
bool updateRegisteredLogDigest(const char* product, const std::string& digest);

// True when the uninstall command names logPath as a whole argument (its end followed by a quote,
// a blank or the end of the command); paths compare as the file system compares them.
bool commandNamesLog(const std::string& command, const std::string& logPath);

// The registered products (native view) whose UninstallString names logPath.
std::vector<std::string> productsRegisteringLog(const std::string& logPath);
// Every registered product (native view) that has an UninstallString.
std::vector<std::string> registeredProductNames();

// Whether the product's registration (native view) vouches for a log of that digest: true when the
// digest is its current or pending one, or when the registration keeps none (or is not there).
bool registrationVouchesFor(const char* product, const std::string& digest);

// Why the log at logPath is not the one the product's registration vouches for ("" when it is): the
// product is not registered, its registration keeps a digest the log does not have, or it keeps
// none and names another log. With no product given, every registered product whose
// UninstallString names logPath is asked; when none names it, the log must have the digest a
// registration keeps (a copy of a registered log). A log that is not there is left to whoever opens
// it ("" when no registration names it).
std::string registeredLogFault(const char* product, const std::string& logPath);

// The product whose registration vouches for the log at logPath, for a command that names the log
// alone: the first registered product whose UninstallString names it and vouches for it, else the
// first that names it (whose refusal then says why), else one whose registration keeps the log's
// digest (a copy of a registered log); "" for none.
std::string productRegisteredWithLog(const std::string& logPath);
