// The uninstaller (see uninstall_run.h).
#include "installer/uninstall_run.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "installer/exit_codes.h"
#include "installer/imisc/install_log.h"
#include "installer/imisc/path_text.h"
#include "installer/imisc/uninstall_plan.h"
#include "installer/imisc/uninstall_record.h"
#include "installer/install_reporter.h"
#include "installer/message_catalogue.h"
#include "installer/setup_names.h"
#include "installer/setup_state.h"
#include "installer/uninstall_registration.h"
#include "platform/os_process.h"
#include "platform/sys_fileops.h"
#include "platform/sys_system_text.h"

namespace {

// The rest of the list is only counted, through MSG_LEFT_MORE.
constexpr unsigned most_lines_shown = 25;    // of what stayed, in the last message; the log has all
// One minute; after it the cleanup copy goes on anyway and notes in the log that the uninstaller
// has not ended.
constexpr unsigned parent_wait_ms = 60000;   // the first step ends right after starting the last
// With removal_retry_ms this gives 20 tries 250 ms apart, about five seconds per file.
constexpr int removal_tries = 20;            // the system lets go of an ended program's file a little later
constexpr unsigned removal_retry_ms = 250;
constexpr int most_temporary_copies = 100;   // ~VOKUN00.EXE .. ~VOKUN99.EXE
// One byte beyond path_capacity: the buffer size handed to os_IniMgr when reading HomePath.
constexpr int home_path_size = static_cast<int>(path_capacity) + 1;

std::string without_trailing_separators(std::string path) {
  while (path.size() > 3 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  return path;
}

// Everything before the last backslash or slash; a bare name without either gives an empty string.
std::string directory_of(const char* path) {
  const std::string text(path);
  const std::size_t slash = text.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : text.substr(0, slash);
}

// Empty when join_path refuses the pair, for instance when the result is too long; callers take an
// empty result as no path.
std::string joined(const std::string& directory, const char* name) {
  PathText path{};
  return join_path(path, directory.c_str(), name) ? std::string(path.data()) : std::string();
}

// The installation to remove: /UNINSTALL="path", else the program's own
// directory when it holds a record, else the registered one.
std::string find_installation(const CommandLine& command, const char* module_path) {
  // An explicit directory is taken without checking for a record; run_uninstall reads the record
  // next and refuses when it cannot.
  if (!command.uninstall_dir.empty()) return without_trailing_separators(command.uninstall_dir);
  const std::string own = directory_of(module_path);
  const std::string own_record = joined(own, uninstall_record_file);
  // When the joined path is empty or names nothing, the registered location is tried instead.
  if (!own_record.empty() && sys::path_exists(own_record.c_str())) return own;
  // Empty when nothing is registered, which run_uninstall reports as no installation found.
  return without_trailing_separators(registered_location());
}

// English phrases for the log only; the user sees the catalogue texts from left_line. A value
// outside the cases gives "?".
const char* reason_name(LeftReason reason) {
  switch (reason) {
    case LeftReason::changed:
      return "changed since the installation";
    case LeftReason::there_before:
      return "there before the installation";
    case LeftReason::users_copy:
      return "a copy of the user's own file";
    case LeftReason::backup:
      return "a backup of an earlier file";
    case LeftReason::unverifiable:
      return "cannot be checked";
    case LeftReason::not_installed:
      return "not made by the installation";
    case LeftReason::cannot_remove:
      return "cannot be removed";
    case LeftReason::cannot_restore:
      return "cannot be put back from its backup";
  }
  return "?";
}

// The two failure reasons pass the system's error text as a second argument; the others pass only
// the path.
std::string left_line(const LeftBehind& left) {
  switch (left.reason) {
    case LeftReason::changed:
      return catalogue_format(MSG_LEFT_CHANGED, left.path);
    case LeftReason::there_before:
      return catalogue_format(MSG_LEFT_THERE_BEFORE, left.path);
    case LeftReason::users_copy:
      return catalogue_format(MSG_LEFT_USERS_COPY, left.path);
    case LeftReason::backup:
      return catalogue_format(MSG_LEFT_BACKUP, left.path);
    case LeftReason::unverifiable:
      return catalogue_format(MSG_LEFT_UNVERIFIABLE, left.path);
    case LeftReason::not_installed:
      return catalogue_format(MSG_LEFT_NOT_INSTALLED, left.path);
    case LeftReason::cannot_remove:
      return catalogue_format(MSG_LEFT_CANNOT_REMOVE, left.path, sys::error_text(left.error));
    case LeftReason::cannot_restore:
      return catalogue_format(MSG_LEFT_CANNOT_RESTORE, left.path, sys::error_text(left.error));
  }
  return {};
}

// Logged in three groups, restored, removed, then kept; the error text is added only when the
// entry carries a nonzero error.
void log_outcome(const UninstallOutcome& outcome) {
  InstallLog& log = install_log();
  for (const std::string& path : outcome.restored) log.line("restored from its backup: %s", path.c_str());
  for (const std::string& path : outcome.removed) log.line("removed: %s", path.c_str());
  for (const LeftBehind& left : outcome.left) {
    if (left.error != 0) {
      log.line("kept: %s: %s (%s)", left.path.c_str(), reason_name(left.reason), sys::error_text(left.error).c_str());
    } else {
      log.line("kept: %s: %s", left.path.c_str(), reason_name(left.reason));
    }
  }
}

// The last message: done, or what stayed and why.
void report_outcome(const UninstallOutcome& outcome) {
  if (outcome.left.empty()) {
    report_message(MessageKind::information, message_text(MSG_UNINSTALL_DONE));
    return;
  }
  // failed() chooses both the heading and, further down, whether the box is an error or
  // information.
  std::string text = message_text(outcome.failed() ? MSG_UNINSTALL_INCOMPLETE : MSG_UNINSTALL_LEFT);
  unsigned shown = 0;
  for (const LeftBehind& left : outcome.left) {
    // Example: with 30 entries left, 25 lines are shown and then the MSG_LEFT_MORE line with the
    // count 5.
    if (shown == most_lines_shown) break;
    // Lines are separated by carriage returns, as in the other messages built here.
    text += "\r" + left_line(left);
    ++shown;
  }
  if (outcome.left.size() > shown) {
    char more[96];
    // The catalogue text serves as a printf format taking one unsigned count.
    std::snprintf(more, sizeof more, message_text(MSG_LEFT_MORE), static_cast<unsigned>(outcome.left.size() - shown));
    text += std::string("\r") + more;
  }
  report_message(outcome.failed() ? MessageKind::error : MessageKind::information, text.c_str());
}

// The product's own profile entries, when they name this installation.
void remove_profile_entries(const std::string& installation) {
  std::array<char, home_path_size> value{};
  int size = home_path_size;
  // A failed read, such as when no HomePath exists, removes nothing.
  if (os_IniMgr(OS_INI_READ, OS_PROFILE_USER, profile_application, profile_home_path, value.data(), &size) == 0) return;
  // Compared through same_directory, so letter case and trailing separators do not matter.
  if (!same_directory(value.data(), installation)) {
    install_log().line("profile: HomePath kept, it names %s", value.data());
    return;
  }
  // The && means WindowPos is deleted only after HomePath was; a failure of either is logged as
  // both not removed.
  const bool removed = os_ProfileDelete(profile_application, profile_home_path) != 0 &&
                       os_ProfileDelete(profile_application, profile_window_pos) != 0;
  install_log().line("profile: HomePath and WindowPos %s", removed ? "removed" : "cannot be removed");
}

// Deletes a file, again and again for a few seconds: the file of a program
// that has just ended stays locked for a moment.
int delete_with_patience(const char* path) {
  // Returns 0 when the file was deleted or has vanished between tries, else the last error after
  // all tries.
  int error = 0;
  for (int attempt = 0; attempt < removal_tries; ++attempt) {
    if (!sys::path_exists(path)) return 0;
    error = sys::delete_file_error(path);
    if (error == 0) return 0;
    os_Sleep(removal_retry_ms);
  }
  return error;
}

// Failures are only logged; they add nothing to any outcome or exit code.
void remove_last_files(const UninstallPlan& plan) {
  for (const std::string& path : plan.last_files) {
    const int error = delete_with_patience(path.c_str());
    if (error == 0) {
      install_log().line("removed: %s", path.c_str());
    } else {
      install_log().line("kept: %s: %s", path.c_str(), sys::error_text(error).c_str());
    }
  }
}

// Quoted for the command line: a backslash before the closing quote is
// doubled, or it would escape the quote.
std::string quoted(const std::string& text) {
  std::string out = "\"" + text;
  if (!text.empty() && text.back() == '\\') out += '\\';
  return out + "\"";
}

// Starts the last step in a copy of this program in the temporary folder;
// false when no copy could be made or started.
bool hand_over_last_step(const std::string& installation, const char* module_path) {
  InstallLog& log = install_log();
  std::array<char, path_capacity> temporary{};
  // A result of 0 means no temporary folder could be had.
  if (os_QueryTempDir(temporary.data(), static_cast<int>(temporary.size())) == 0) {
    log.line("no temporary folder for the uninstaller's last step");
    return false;
  }
  std::string copy;
  // The loop ends at the first name that is free or could be freed, since a set copy ends the
  // loop.
  for (int n = 0; n < most_temporary_copies && copy.empty(); ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "~VOKUN%02d.EXE", n);
    const std::string candidate = joined(temporary.data(), name);
    // An earlier uninstall's copy that has ended (awaiting the restart) gives its name up.
    if (candidate.empty() || (sys::path_exists(candidate.c_str()) && !sys::delete_file(candidate.c_str()))) continue;
    // A failed copy ends the hand-over at once; no further name is tried.
    if (const int error = sys::copy_file(module_path, candidate.c_str()); error != 0) {
      log.line("the uninstaller cannot be copied to %s: %s", candidate.c_str(), sys::error_text(error).c_str());
      return false;
    }
    copy = candidate;
  }
  if (copy.empty()) return false;
  // run_uninstall_cleanup reads these: the installation to finish, the process id to wait for, and
  // the log path so the copy appends to the same log.
  std::string arguments = "/CLEANUP=" + quoted(installation) + " /PARENT=" + std::to_string(os_CurrentProcessId());
  if (install_log().is_open()) arguments += " /LOG=" + quoted(install_log().path());
  if (const OsError error = os_StartProgram(copy.c_str(), arguments.c_str()); error != OS_OK) {
    log.line("the uninstaller's copy %s cannot be started: %s", copy.c_str(),
             sys::error_text(static_cast<int>(error)).c_str());
    (void)sys::delete_file(copy.c_str());
    return false;
  }
  log.line("the last step goes on in %s %s", copy.c_str(), arguments.c_str());
  return true;
}

// The uninstaller's own files: from a copy in the temporary folder when the
// uninstaller is the installation's own program, else here and now.
void remove_own_files(const std::string& installation, const char* module_path, const UninstallPlan& plan) {
  // The installation's own uninstaller, compared without case against the running program's path.
  const std::string own_program = joined(installation, uninstaller_file);
  // Running from any other file, for example setup started with /UNINSTALL, this process can
  // delete the last files and the folders itself.
  if (!equal_nocase(module_path, own_program.c_str())) {
    remove_last_files(plan);
    UninstallOutcome outcome;
    remove_folders(plan, outcome);
    log_outcome(outcome);
    return;
  }
  // On success this process ends soon after; the copy removes the last files and the folders.
  if (hand_over_last_step(installation, module_path)) return;
  // No copy: the record goes now, the program and then its folder at restart.
  const std::string record = joined(installation, uninstall_record_file);
  const int error = sys::delete_file_error(record.c_str());
  install_log().line("%s: %s", record.c_str(), error == 0 ? "removed" : sys::error_text(error).c_str());
  // The program is marked before the folder that holds it.
  for (const std::string& path : {own_program, installation}) {
    const OsError marked = os_DeleteAtRestart(path.c_str());
    install_log().line("%s: %s", path.c_str(),
                       marked == OS_OK ? "removed at the next restart"
                                       : ("cannot be marked for removal: " + sys::error_text(static_cast<int>(marked))).c_str());
  }
}

}  // namespace

bool started_as_uninstaller(const char* module_path) {
  // Both separators are accepted and case is ignored; a bare UNINSTAL.EXE without any separator
  // does not count.
  return ends_with_nocase(module_path, "\\UNINSTAL.EXE") || ends_with_nocase(module_path, "/UNINSTAL.EXE");
}

int run_uninstall(const CommandLine& command, const char* module_path) {
  InstallLog& log = install_log();
  const std::string installation = find_installation(command, module_path);
  // Messages before the record is read use language 0.
  Language = 0;
  if (installation.empty()) {
    log.line("uninstall: no installation found (no record beside the program, none registered)");
    // The record's file name is shown with a question mark, since no directory was found to look
    // in.
    report_message(MessageKind::error,
                   (std::string(message_text(MSG_UNINSTALL_NO_RECORD)) + "\r" + uninstall_record_file + ": ?").c_str());
    return static_cast<int>(ExitCode::failed);
  }
  const std::string record_path = joined(installation, uninstall_record_file);
  log.line("uninstall: installation %s, record %s", installation.c_str(), record_path.c_str());
  UninstallRecord record;
  const RecordReadResult read = read_uninstall_record(record_path.c_str(), record);
  // The language is taken whenever the record's destination was read, even from a record that
  // failed, so the refusal below is in the installation's language.
  if (!record.header.destination.empty()) Language = record.header.language;  // a damaged record may still say
  if (!read.ok()) {
    const std::string cause = record_problem_text(record_path.c_str(), read);
    log.line("uninstall refused: %s", cause.c_str());
    report_message(MessageKind::error,
                   (std::string(message_text(MSG_UNINSTALL_NO_RECORD)) + "\r" + sys::system_text_to_cp850(cause)).c_str());
    return static_cast<int>(ExitCode::failed);
  }
  log.line("record: VOK %s installed %s in %s, language %d, %u entries%s", record.header.version.c_str(),
           record.header.date.c_str(), record.header.destination.c_str(), record.header.language,
           static_cast<unsigned>(record.entries.size()), record.complete() ? "" : " (an interrupted installation)");

  // An answer of No (0) cancels before anything is touched.
  if (report_question(message_text(TITLE_INFORMATION),
                      catalogue_format(MSG_UNINSTALL_CONFIRM, installation).c_str(), 0, 1) == 0) {
    return static_cast<int>(ExitCode::cancelled);
  }
  // These two paths are held back by the plan for the last step and deleted by remove_last_files,
  // here or in the temporary copy.
  const UninstallPlan plan = plan_uninstall(
      record, {joined(installation, uninstaller_file), joined(installation, uninstall_record_file)});
  UninstallOutcome outcome;
  bool backups_there = false;
  // The restore question is asked only when at least one backup file still exists.
  for (const BackupToRestore& backup : plan.backups) backups_there = backups_there || sys::path_exists(backup.backup.c_str());
  if (backups_there &&
      report_question(message_text(TITLE_INFORMATION), message_text(MSG_UNINSTALL_RESTORE), 0, 1) != 0) {
    restore_backups(plan, outcome);
  }
  // Files go before folders so the folders the installation made can be empty when remove_folders
  // runs; restoring comes first so restored files are in place.
  remove_files(plan, outcome);
  (void)unregister_installation(installation.c_str());
  remove_profile_entries(installation);
  remove_folders(plan, outcome);
  log_outcome(outcome);
  report_outcome(outcome);
  remove_own_files(installation, module_path, plan);
  // The exit code reflects only this outcome, not how the own files fared afterwards.
  return static_cast<int>(outcome.failed() ? ExitCode::failed : ExitCode::removed);
}

int run_uninstall_cleanup(const CommandLine& command) {
  // Parent id 0 means no wait; after a timeout ended is false, and the step still goes on.
  const bool ended = command.parent_process == 0 || os_WaitForProcessEnd(command.parent_process, parent_wait_ms);
  InstallLog& log = install_log();
  // The log is reopened only after the wait, when the uninstaller has let go of it.
  if (!command.log_file.empty()) (void)log.open_append(command.log_file.c_str());
  const std::string installation = without_trailing_separators(command.cleanup_dir);
  log.line("uninstall, last step for %s%s", installation.c_str(), ended ? "" : " (the uninstaller has not ended)");
  const std::string record_path = joined(installation, uninstall_record_file);
  UninstallRecord record;
  if (const RecordReadResult read = read_uninstall_record(record_path.c_str(), record); !read.ok()) {
    // Only a record that reads names the files: none, nothing removed.
    log.line("last step: nothing removed: %s", record_problem_text(record_path.c_str(), read).c_str());
    // Even then the exit code is removed, since the uninstall itself ran.
    return static_cast<int>(ExitCode::removed);
  }
  const UninstallPlan plan = plan_uninstall(
      record, {joined(installation, uninstaller_file), joined(installation, uninstall_record_file)});
  remove_last_files(plan);
  UninstallOutcome outcome;
  remove_folders(plan, outcome);
  log_outcome(outcome);
  std::array<char, path_capacity> own{};
  // The running copy cannot delete its own file, so it is marked for removal at the next restart.
  if (os_QueryModuleFileName(own.data(), static_cast<int>(own.size())) > 0) {
    const OsError marked = os_DeleteAtRestart(own.data());
    log.line("%s: %s", own.data(), marked == OS_OK ? "removed at the next restart" : "stays in the temporary folder");
  }
  return static_cast<int>(ExitCode::removed);
}
