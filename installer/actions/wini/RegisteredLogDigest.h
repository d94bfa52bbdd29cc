// The digest of its action log that a product's registration keeps beside its UninstallString
// (REG_SZ "InstallLogDigest": the digest the log's end record carries), so that the registered
// uninstallation replays only the log the installation wrote. The log's own end record is no proof
// on its own: anyone can write a log and its digest. The registration is written by the installing
// account alone, in the same step as the rest of the registration.
//
// A product registered without the value (before logs were vouched for this way) is uninstalled
// from its log as before.
#pragma once

#include <string>
#include <vector>

// The name of the registration's value.
inline constexpr char kLogDigestValueName[] = "InstallLogDigest";

// The digest the end record of the whole log at logPath carries: "" when the log cannot be read,
// is not whole, or carries none.
std::string wholeLogDigest(const std::string& logPath);

// Writes the digest into an existing registration of the product that keeps one (native view):
// true when written or when there is nothing to update.
bool updateRegisteredLogDigest(const char* product, const std::string& digest);

// Why the log at logPath is not the one the product's registration vouches for ("" when it is, or
// when the registration keeps no digest). With no product given, every registered product whose
// UninstallString names logPath is asked.
std::string registeredLogFault(const char* product, const std::string& logPath);
