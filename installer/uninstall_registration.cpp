// The uninstall registration (see uninstall_registration.h).
#include "installer/uninstall_registration.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

#include "installer/imisc/install_log.h"
#include "installer/imisc/path_text.h"
#include "installer/program_folder.h"
#include "installer/setup_names.h"
#include "platform/os_shell.h"

namespace {

// The same value name is written by register_installation and read back by registered_location, so
// the uninstaller compares against exactly what the installation stored.
constexpr char install_location_value[] = "InstallLocation";
// Buffer size handed to os_RegQueryText when reading InstallLocation, the capacity of a PathText.
constexpr int location_size = static_cast<int>(path_capacity);

std::string without_trailing_separators(std::string path) {
  while (path.size() > 3 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  return path;
}

}  // namespace

std::string local_date_text() {
  const std::time_t now = std::time(nullptr);
  const std::tm* fields = std::localtime(&now);
  // The returned text keeps the eight-digit YYYYMMDD form even when localtime cannot convert the
  // time.
  if (fields == nullptr) return "19700101";
  char text[16];
  // tm_year counts from 1900 and tm_mon from 0, hence the additions before zero-padded printing.
  std::snprintf(text, sizeof text, "%04d%02d%02d", fields->tm_year + 1900, fields->tm_mon + 1, fields->tm_mday);
  return text;
}

bool same_directory(const std::string& a, const std::string& b) {
  return equal_nocase(without_trailing_separators(a).c_str(), without_trailing_separators(b).c_str());
}

std::uint32_t register_installation(const char* destination, std::uint64_t installed_bytes) {
  InstallLog& log = install_log();
  PathText name{};
  // When no display name can be had, the entry is shown as VOK.
  if (!program_folder_display_name(name)) (void)copy_text(name, "VOK");
  PathText uninstaller{};
  PathText icon{};
  // If either path is too long, nothing is written to the registry and 1 is returned.
  if (!join_path(uninstaller, destination, uninstaller_file) || !join_path(icon, destination, "VOK.EXE")) {
    log.line("registration: the paths in %s are too long", destination);
    return 1;
  }
  // The uninstaller path is quoted so a destination with spaces stays one command-line word; the
  // quiet form adds /VERYSILENT after the same quoted path.
  const std::string uninstall_string = std::string("\"") + uninstaller.data() + "\"";
  const std::string quiet_string = uninstall_string + " /VERYSILENT";
  // Bytes are rounded up to whole KiB and capped at the 32-bit maximum: 1 byte gives 1, 1024 gives
  // 1, 1025 gives 2.
  const auto kib = static_cast<std::uint32_t>(
      std::min<std::uint64_t>((installed_bytes + 1023) / 1024, 0xFFFFFFFFu));

  OsRegKey key;
  // first_error is also the running result: OS_OK after a good open, then set once by the first
  // failing write.
  std::uint32_t first_error = os_RegOpenUserKeyForWriting(uninstall_key, key);
  if (first_error != OS_OK) {
    log.line("registration: the key HKCU\\%s cannot be made (error %lu)", uninstall_key,
             static_cast<unsigned long>(first_error));
    return first_error;
  }
  const struct {
    const char* name;
    std::string text;
  } texts[] = {
      {"DisplayName", name.data()},
      {"DisplayVersion", product_version},
      {"Publisher", publisher_name},
      {install_location_value, destination},
      {"DisplayIcon", icon.data()},
      {"UninstallString", uninstall_string},
      {"QuietUninstallString", quiet_string},
      {"InstallDate", local_date_text()},
  };
  for (const auto& value : texts) {
    const OsError error = os_RegSetText(key, value.name, value.text.c_str());
    // Later failures never replace the first, and the loop goes on, so every value is attempted
    // and logged, marked "(not written)" when it failed.
    if (error != OS_OK && first_error == OS_OK) first_error = error;
    log.line("registration: %s = %s%s", value.name, value.text.c_str(), error != OS_OK ? " (not written)" : "");
  }
  const struct {
    const char* name;
    std::uint32_t number;
  } numbers[] = {{"EstimatedSize", kib}, {"NoModify", 1}, {"NoRepair", 1}};
  for (const auto& value : numbers) {
    const OsError error = os_RegSetNumber(key, value.name, value.number);
    if (error != OS_OK && first_error == OS_OK) first_error = error;
    log.line("registration: %s = %lu%s", value.name, static_cast<unsigned long>(value.number),
             error != OS_OK ? " (not written)" : "");
  }
  return first_error;
}

std::string registered_location() {
  OsRegKey key;
  // No key and an unreadable value both give an empty result; the value comes back as stored,
  // trailing separators included.
  if (os_RegOpenExistingUserKey(uninstall_key, key) != OS_OK) return {};
  PathText location{};
  if (os_RegQueryText(key, install_location_value, location.data(), location_size) != OS_OK) return {};
  return location.data();
}

bool unregister_installation(const char* destination) {
  const std::string location = registered_location();
  // A missing or different location means the key belongs to another installation or to none, so
  // it stays and false is returned.
  if (location.empty() || !same_directory(location, destination)) {
    install_log().line("registration: kept, it names %s", location.empty() ? "no installation" : location.c_str());
    return false;
  }
  // The whole key is deleted, not only the values this program wrote.
  const OsError error = os_RegDeleteUserKey(uninstall_key);
  install_log().line("registration: HKCU\\%s %s", uninstall_key,
                     error == OS_OK ? "removed" : "cannot be removed");
  return error == OS_OK;
}
