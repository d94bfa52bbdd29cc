// What the program tests of the product sample look for: its registered name, its action log, and
// the last lines an unattended run ends with.
#pragma once

namespace ProductSampleRun {

inline constexpr char kName[] = "Tarn for SketchUp";
inline constexpr char kLog[] = "C:\\Program Files\\Tarn\\uninstall\\install.log";

inline constexpr char kInstalled[] = "Automatic installation was successful!";
inline constexpr char kInstallFailed[] = "The automatic installer has encountered an ERROR!";
inline constexpr char kUninstalled[] = "Automatic uninstallation was successful!";
inline constexpr char kUninstallFailed[] = "The automatic uninstaller has encountered an ERROR!";

}  // namespace ProductSampleRun
