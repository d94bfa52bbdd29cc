// Where installed products register for their uninstallation, and the maker's name in their
// Publisher value.
#pragma once

// Below HKEY_LOCAL_MACHINE; one subkey per product, named by its full name.
inline constexpr char kUninstallKeyPath[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
inline constexpr char kMakerPublisher[] = "Quill Software Ltd";
// The switches of an UninstallString that name the action log and the product.
inline constexpr char kUninstallSwitch[] = "-uninstall=";
inline constexpr char kUninstallAppSwitch[] = "-uninstallApp=";
