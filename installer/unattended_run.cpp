// The unattended installation (see unattended_run.h).
#include "installer/unattended_run.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "installer/dialog_fields.h"
#include "installer/dialog_reporter.h"
#include "installer/exit_codes.h"
#include "installer/imisc/dialog_paths.h"
#include "installer/imisc/file_maintenance.h"
#include "installer/imisc/install_journal.h"
#include "installer/imisc/install_log.h"
#include "installer/imisc/install_settings.h"
#include "installer/imisc/path_settings.h"
#include "installer/install_reporter.h"
#include "installer/install_worker.h"
#include "installer/message_catalogue.h"
#include "installer/progress_window.h"
#include "installer/setup_names.h"
#include "installer/setup_state.h"
#include "installer/target_check.h"
#include "installer/text_viewer.h"
#include "platform/sys_fileops.h"

namespace {

// One byte more than a path, as the dialog reads it: a longer value is no path.
constexpr int home_path_size = path_size + 1;

bool holds_settings_file(const char* directory) {
  for (const char* name : {"OPTIONS\\STANDARD.VPA", "OPTIONS\\VOKPATH.DAT"}) {
    PathText file{};
    if (join_path(file, directory, name) && sys::path_exists(file.data()) && !sys::is_directory(file.data()))
      return true;
  }
  return false;
}

// /EXISTING, else the profile's "HomePath" (lower case, as the dialog shows
// it) when that holds a settings file; empty for none.
PathText earlier_directory(const CommandLine& command) {
  PathText out{};
  if (command.existing_given) {
    (void)copy_text(out, command.existing.c_str());
    return out;
  }
  std::array<char, home_path_size> value{};
  int size = home_path_size;
  if (os_IniMgr(OS_INI_READ, OS_PROFILE_USER, profile_application, profile_home_path, value.data(), &size) == 0) return out;
  if (!copy_text(out, value.data())) return out;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!holds_settings_file(out.data())) out[0] = '\0';
  return out;
}

// A typed entry as the dialog's handler leaves it: three characters
// completed, a floppy drive refused (emptied).
void as_entered(PathText& path) {
  (void)complete_short_entry(path);
  if (names_floppy(path.data())) path[0] = '\0';
}

// install_settings and earlier_installation, as the dialog's fields would
// hold them for these entries; the worker's frozen copy of them.
WorkerSettings derive_settings(const CommandLine& command) {
  InstallSettings& s = install_settings;
  s.existing_path = earlier_directory(command);
  as_entered(s.existing_path);
  s.existing_installed = s.existing_path[0] != '\0' ? 1 : 0;
  earlier_installation.earlier_is_beta = 0;
  probe_earlier_installation(s.existing_path.data());
  s.destination_path[0] = '\0';
  (void)copy_text(s.destination_path, command.destination.c_str());
  as_entered(s.destination_path);
  place_data_folders();

  const CarryOverOffer offer = carry_over_offer();
  s.convert_options = command.carry_options ? 1 : 0;
  s.convert_phonebook = command.carry_phonebook ? 1 : 0;
  s.copy_scripts = command.carry_scripts ? 1 : 0;
  WorkerSettings frozen;
  frozen.settings = s;
  frozen.earlier = earlier_installation;
  frozen.convert_options_enabled = offer.options ? 1 : 0;
  frozen.convert_phonebook_enabled = offer.phonebook ? 1 : 0;
  frozen.copy_scripts_enabled = offer.scripts ? 1 : 0;
  return frozen;
}

// The dialog's checks on "Install", with its messages; false when refused.
// The check's listing goes into `frozen` for the worker.
bool settings_accepted(const CommandLine& command, WorkerSettings& frozen) {
  std::string fault = settings_fault(frozen.settings, command.destination_ansi && command.existing_ansi);
  if (fault.empty()) {
    TargetCheck check = check_member_targets(frozen.settings);
    fault = std::move(check.fault);
    frozen.listing = std::move(check.listing);
  }
  if (fault.empty() && frozen.earlier.earlier_is_beta == 1 &&
      report_question(message_text(TITLE_INFORMATION), message_text(MSG_BETA_UPGRADE), OS_MB_CAUTION, 0) ==
          0) {
    install_log().line("refused: the earlier installation is a beta version");
    return false;
  }
  if (fault.empty()) return true;
  report_message(MessageKind::information, fault.c_str());
  return false;
}

// The first free staging folder name in the destination.
std::string staging_folder(const char* destination) {
  for (int n = 0; n < 100; ++n) {
    std::array<char, 16> name{};
    std::snprintf(name.data(), name.size(), n == 0 ? "~VOKUNDO.TMP" : "~VOKUN%02d.TMP", n);
    PathText path{};
    if (join_path(path, destination, name.data()) && !sys::path_exists(path.data())) return path.data();
  }
  return {};
}

// The silent run's worker thread: the installation, then the end of the
// progress window's loop.
struct SilentWork {
  const WorkerSettings* settings;
  ProgressWindow* window;
};

void silent_worker(void* argument) {
  const SilentWork& work = *static_cast<SilentWork*>(argument);
  OsThreadContext context{};
  os_InitWinThread(&context, 0, 0);
  (void)run_installation(*work.settings);
  work.window->finish();  // its last touch of `work`: the main thread goes on from here
  os_CleanupWinThread(&context);
}

void offer_documents() {
  if (!run_choices.offer_documents || !run_choices.show_boxes) return;
  if (report_question(message_text(TITLE_INFORMATION), message_text(MSG_READ_DOCS), 0, 0) == 0) return;
  show_documents();
  os_ProcessMsgsWhile(&text_windows_open);
}

}  // namespace

int run_unattended(const CommandLine& command) {
  WorkerSettings derived = derive_settings(command);
  if (!settings_accepted(command, derived)) return static_cast<int>(ExitCode::refused);

  const char* destination = derived.settings.destination_path.data();
  const std::string staging = staging_folder(destination);
  if (staging.empty()) {
    install_log().line("refused: no name is free for the staging folder in %s", destination);
    return static_cast<int>(ExitCode::refused);
  }
  install_journal().keep_copies_in(staging.c_str());
  handle_old_files(destination, OldFilesMode::rename_options);

  if (command.mode == RunMode::very_silent) {
    set_install_reporter(&quiet_reporter());
    return run_installation(derived);
  }
  ProgressWindow window;
  BoxlessReporter boxless(window);
  set_install_reporter(run_choices.show_boxes ? static_cast<InstallReporter*>(&window) : &boxless);
  if (!window.open(!command.no_cancel)) {
    install_log().line("the progress window cannot be made: installing without it");
    set_install_reporter(&quiet_reporter());
    return run_installation(derived);
  }
  SilentWork work{&derived, &window};
  if (os_CreateThread(silent_worker, &work) == 0) {
    install_log().line("the installation thread cannot be started");
    window.finish();
    window.run_until_finished();
    return static_cast<int>(ExitCode::refused);
  }
  window.run_until_finished();
  set_install_reporter(run_choices.show_boxes ? &dialog_reporter() : &quiet_reporter());
  if (exit_code == static_cast<int>(ExitCode::installed)) offer_documents();
  return exit_code;
}
