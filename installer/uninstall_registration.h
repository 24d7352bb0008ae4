// The installation's entry among the system's installed programs: the key
// HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\VOK.
//
// One entry for VOK, whatever the destination: a later installation
// replaces it, and it names the latest. The uninstaller removes it only
// when it names the installation being removed, so that uninstalling an
// older copy elsewhere leaves the newer one registered.
#pragma once

#include <cstdint>
#include <string>

// Writes the key for the installation in `destination` (its uninstaller
// UNINSTAL.EXE there): DisplayName, DisplayVersion, Publisher,
// InstallLocation, DisplayIcon, UninstallString, QuietUninstallString,
// EstimatedSize (KiB, from `installed_bytes`), InstallDate, NoModify and
// NoRepair. Returns 0 or the first registry error; logs every value.
[[nodiscard]] std::uint32_t register_installation(const char* destination, std::uint64_t installed_bytes);

// The key's InstallLocation; empty when there is no key or no value.
[[nodiscard]] std::string registered_location();

// Removes the key when its InstallLocation names `destination` (letter
// case and a trailing backslash aside). True when it was removed.
bool unregister_installation(const char* destination);

// Today's local date as YYYYMMDD.
[[nodiscard]] std::string local_date_text();

// `a` and `b` name the same directory, as text: letter case and trailing
// backslashes aside.
[[nodiscard]] bool same_directory(const std::string& a, const std::string& b);
