// Start-up (see startup.h). Whatever the program is started from, it works
// in its own directory, where the archive lies. Without arguments it shows
// its dialog, as it always has; the command line can make it an unattended
// installation (unattended_run.h), and /UNINSTALL, or the program's name
// UNINSTAL.EXE, an uninstall (uninstall_run.h). Every run writes its log.
#include "installer/startup.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "installer/dialog_reporter.h"
#include "installer/exit_codes.h"
#include "installer/imisc/imisc_hooks.h"
#include "installer/imisc/install_log.h"
#include "installer/imisc/install_settings.h"
#include "installer/install_reporter.h"
#include "installer/main_dialog.h"
#include "installer/message_catalogue.h"
#include "installer/progress_bar.h"
#include "installer/setup_names.h"
#include "installer/setup_state.h"
#include "installer/unattended_run.h"
#include "installer/uninstall_run.h"
#include "installer/window_class.h"
#include "platform/os_command_line.h"
#include "platform/os_entry.h"
#include "platform/sys_file.h"

namespace {

constexpr int module_path_size = 512;
constexpr int window_pos_size = 28;
constexpr int first_accepted_nt_version = 400;

// Drive and directory of a program path, with the final backslash.
void make_program_directory_current(const char* module_path) {
  std::array<char, module_path_size> directory{};
  std::strncpy(directory.data(), module_path, directory.size() - 1);
  char* end = std::strrchr(directory.data(), '\\');
  char* slash = std::strrchr(directory.data(), '/');
  if (slash != nullptr && (end == nullptr || slash > end)) end = slash;
  if (end == nullptr) return;
  end[1] = '\0';
  os_SetCWD(directory.data());  // failure shows as a missing archive
}

// The first archive that exists fixes the language; -1 when none does.
int probe_archives() {
  for (int language = 0; language < static_cast<int>(archive_names.size()); ++language) {
    sys::FileStatus status;
    if (sys::file_status(archive_names[language], status)) return language;
  }
  return -1;
}

// The file helpers reach the status line and the assertion report through
// hooks (they build natively, without the windowing layer).
void show_file_helper_status(StatusMessage message) {
  report_status(message_text(message == StatusMessage::paths ? MSG_STATUS_PATHS : MSG_STATUS_CLEANUP));
}

void install_file_helper_hooks() {
  ImiscHooks hooks;
  hooks.show_status = show_file_helper_status;
  hooks.report_assertion = _os_AssertMsg;
  set_imisc_hooks(hooks);
}

bool platform_refused() {
  return os_QuerySysValue(OS_SV_PLATFORM) == OS_PLATFORM_NT && os_QuerySysValue(OS_SV_VERSION) < first_accepted_nt_version;
}

// The usage, on standard output when there is one, and in a box unless the
// command line asked for none. `problem` leads it when the command line was
// refused.
void show_usage(const CommandLine& command, const std::string& problem) {
  std::string text = problem.empty() ? std::string() : problem + "\n\n";
  text += command_line_usage();
  if (os_HasStandardOutput() != 0) {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
  }
  if (command.mode == RunMode::very_silent || command.suppress_message_boxes) return;
  for (char& c : text)
    if (c == '\n') c = '\r';
  os_MessageBox(nullptr, "VOK Setup", text.c_str(), problem.empty() ? OS_MB_INFORMATION : OS_MB_ERROR);
}

// The log of this run: /LOG="file", else a new file in the temporary folder.
void open_log(const CommandLine& command) {
  InstallLog& log = install_log();
  if (!command.log_file.empty()) {
    if (log.open_named(command.log_file.c_str()) == 0) return;
  } else {
    std::array<char, path_size> folder{};
    if (os_QueryTempDir(folder.data(), static_cast<int>(folder.size())) > 0 &&
        log.open_new_in(folder.data()) == 0)
      return;
  }
}

std::string whole_command_line(const std::vector<OsArgument>& arguments) {
  std::string text;
  for (const OsArgument& argument : arguments) {
    if (!text.empty()) text += ' ';
    const bool quote = argument.text.find(' ') != std::string::npos;
    text += quote ? "\"" + argument.text + "\"" : argument.text;
  }
  return text.empty() ? "(none)" : text;
}

// What the command line chose for the whole run.
void set_run_choices(const CommandLine& command) {
  run_choices.unattended = command.mode != RunMode::interactive;
  run_choices.show_boxes = command.mode != RunMode::very_silent && !command.suppress_message_boxes;
  run_choices.overwrite_answer = command.overwrite_options ? 1 : 0;
  run_choices.offer_documents = !command.no_docs;
  set_install_reporter(run_choices.show_boxes ? &dialog_reporter() : &quiet_reporter());
}

// An uninstall's code counts however it ran; an installation's only when
// it ran unattended.
int end_run(ExitCode code, bool code_counts = false) {
  const int value = run_choices.unattended || code_counts ? static_cast<int>(code) : 0;
  install_log().line("outcome: exit code %d", value);
  install_log().close();
  return value;
}

}  // namespace

int installer_main(std::intptr_t module, std::intptr_t, const char*, int) {
  // The engine's listings print a line per member on standard output, which
  // nobody reads here. Unbuffered, each line is a system call (under Wine,
  // on /dev/null, milliseconds: 9 s for a listing of 2,000 members); fully
  // buffered, one per 64 KiB. The usage is flushed where it is printed.
  std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
  instance_handle = reinterpret_cast<OsModule>(module);
  os_Initialize(module, ".", 0);
  install_file_helper_hooks();
  std::array<char, module_path_size> path{};
  os_QueryModuleFileName(path.data(), static_cast<int>(path.size()));
  const int result = run_setup(path.data(), os_CommandLineArguments());
  os_Initialize(-1, 0, 0);
  return result;
}

int run_setup(const char* module_path, const std::vector<OsArgument>& raw_arguments) {
  make_program_directory_current(module_path);

  std::vector<CommandLineArgument> arguments;
  // The copy in an installation's directory is that installation's
  // uninstaller; a /UNINSTALL given as well still names another.
  if (started_as_uninstaller(module_path)) arguments.push_back({"/UNINSTALL", true});
  for (const OsArgument& a : raw_arguments) arguments.push_back({a.text, a.ansi});
  CommandLine command;
  const CommandLineVerdict verdict = parse_command_line(arguments, command);
  if (command.help) {
    show_usage(command, {});
    os_CleanupWinThread(&main_thread_context);
    return static_cast<int>(ExitCode::installed);
  }
  set_run_choices(command);
  if (verdict.error == CommandLineError::none && !command.cleanup_dir.empty()) {
    // The uninstaller's last step opens its first step's log once that has ended.
    set_install_reporter(&quiet_reporter());
    const int code = run_uninstall_cleanup(command);
    os_CleanupWinThread(&main_thread_context);
    return end_run(static_cast<ExitCode>(code), true);
  }
  open_log(command);
  install_log().line("VOK Setup%s, command line: %s", VERSION_SUFFIX,
                     whole_command_line(raw_arguments).c_str());
  if (verdict.error != CommandLineError::none) {
    const std::string problem = command_line_error_text(verdict);
    install_log().line("command line refused: %s", problem.c_str());
    show_usage(command, problem);
    run_choices.unattended = true;  // a refused command line is never an interactive run
    os_CleanupWinThread(&main_thread_context);
    return end_run(ExitCode::command_line);
  }

  if (command.uninstall) {
    const int code = run_uninstall(command, module_path);
    os_CleanupWinThread(&main_thread_context);
    return end_run(static_cast<ExitCode>(code), true);
  }

  const int language = probe_archives();
  if (language < 0) {
    report_message(MessageKind::error, message_text(MSG_NO_ARCHIVE));
    os_CleanupWinThread(&main_thread_context);
    return end_run(ExitCode::no_archive);
  }
  Language = language;
  std::strncpy(archive_name.data(), archive_names[language], archive_name.size() - 1);
  install_log().line("archive %s, language %d", archive_name.data(), Language);

  if (platform_refused()) {
    report_message(MessageKind::error, message_text(MSG_NEEDS_NT4));
    os_CleanupWinThread(&main_thread_context);
    return end_run(ExitCode::refused);
  }

  add_window_class(progress_bar_class, progress_bar_procedure, 0, 0);
  if (run_choices.unattended) {
    const int code = run_unattended(command);
    os_CleanupWinThread(&main_thread_context);
    return end_run(static_cast<ExitCode>(code));
  }
  if (has_saved_window_pos() != 0) install_settings.existing_installed = 1;

  main_dialog =
      os_LoadDlg(nullptr, nullptr, main_dialog_procedure, nullptr, dialog_templates[Language], nullptr);
  if (main_dialog != nullptr) {
    os_ProcessDlg(main_dialog);
    os_DestroyWindow(main_dialog);
    main_dialog = nullptr;
  }
  os_CleanupWinThread(&main_thread_context);
  return end_run(ExitCode::installed);
}

int has_saved_window_pos() {
  std::array<char, window_pos_size> value{};
  int size = window_pos_size;
  return os_IniMgr(OS_INI_READ, OS_PROFILE_USER, profile_application, profile_window_pos, value.data(), &size);
}
