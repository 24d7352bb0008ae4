// Backups of installer files before they are replaced (see backup_copy.h).
#include "engine/backup_copy.h"

#include <cstring>
#include <vector>

#include "platform/sys_file.h"
#include "platform/sys_fileops.h"
#include "platform/sys_system_text.h"

bool backup_name(const char* path, int digit, char* out, std::size_t size) {
  const std::size_t length = std::strlen(path);
  // The output needs room for one character more than the path and its NUL, since a name ending in
  // '.' grows by the digit: "A." with size 4 becomes "A.0". An empty path has no name.
  if (length + 2 > size || length == 0) return false;
  std::memcpy(out, path, length + 1);
  // name ends up just after the last '/', '\\' or ':', so a '.' in a directory part never counts:
  // for "C:\\X.Y\\DIALDIR" it points at "DIALDIR".
  char* name = out;
  for (char* p = out; *p != '\0'; ++p)
    if (*p == '/' || *p == '\\' || *p == ':') name = p + 1;
  const char mark = static_cast<char>('0' + digit);
  char* dot = std::strchr(name, '.');
  if (dot != nullptr) {
    if (dot[1] == '\0') {
      dot[1] = mark;
      dot[2] = '\0';
    } else {
      dot[1] = mark;
    }
  } else if (*name != '\0') {
    // With no '.', the path's last character lies in the non-empty file name and becomes the digit
    // (DIALDIR -> DIALDI0).
    out[length - 1] = mark;
  } else {
    return false;  // a directory, not a file
  }
  return true;
}

BackupResult keep_backup_copy(const char* path) {
  BackupResult result;
  // Sized exactly as backup_name needs for this path, so a false return here comes only from an
  // empty path or one ending in a separator, and is reported as name_too_long.
  std::vector<char> name(std::strlen(path) + 2);
  for (int digit = 0; digit < backup_generations; ++digit) {
    if (!backup_name(path, digit, name.data(), name.size())) {
      result.outcome = BackupOutcome::name_too_long;
      return result;
    }
    // Set before each look, so when every generation is taken it names the last one tried.
    result.backup = name.data();
    switch (sys::path_kind(name.data())) {
      case sys::PathKind::missing:
        break;
      case sys::PathKind::regular:
        if (sys::same_contents(path, name.data())) {
          result.outcome = BackupOutcome::already_kept;
          return result;
        }
        continue;  // another generation: never overwritten
      default:
        continue;  // a directory, link or device of that name: not ours to touch
    }
    // Reached only for a missing name, the one case that breaks out of the switch.
    if (const int error = sys::copy_file(path, name.data()); error != 0) {
      (void)sys::delete_file(name.data());  // a partial copy: the name was free before
      result.outcome = BackupOutcome::copy_failed;
      result.error = error;
      return result;
    }
    // Only a copy that reads back equal counts as kept; a write that reported success can still
    // differ.
    if (sys::same_contents(path, name.data())) {
      result.outcome = BackupOutcome::made;
    } else {
      // Ours, and wrong: left behind it would pass for an older generation.
      (void)sys::delete_file(name.data());
      result.outcome = BackupOutcome::copy_differs;
    }
    return result;
  }
  result.outcome = BackupOutcome::all_names_taken;
  return result;
}

std::string backup_failure_text(const BackupResult& r) {
  switch (r.outcome) {
    case BackupOutcome::made:
    case BackupOutcome::already_kept:
      break;
    case BackupOutcome::copy_failed:
      return "the copy to " + r.backup + " failed: " + sys::error_text(r.error);
    case BackupOutcome::copy_differs:
      return "the copy to " + r.backup + " did not read back equal";
    case BackupOutcome::all_names_taken:
      return "the backup names up to " + r.backup + " all hold other files";
    case BackupOutcome::name_too_long:
      return "the backup's name is too long";
  }
  return "";
}
