// The installation worker (see install_worker.h).
//
// One thread per program run. It lists the archive with the engine
// ("unpak -v archive"), whose listing fills `member_table`; checks that every
// member can be named to the engine and placed (member_target.h) before it
// extracts any; then runs the engine once per member ("unpak -qq -j archive
// pattern -d directory"), showing the member's name in the status line and
// the bytes done on the progress bar, and looking at `cancel_requested`
// before each member, never during an engine run. After the last member it
// carries the earlier installation over, copies the documentation and
// libraries, rewrites the options file's paths, makes the Start-menu folder,
// removes obsolete files and reports. Any engine result but 0 ends the
// installation with MSG_INSTALL_ERROR; the members before stay installed.
//
// The worker reads nothing of the dialog: it has its own copy of the
// settings, taken when "Install" was pressed. It reaches the dialog's
// thread only by sent messages (status text, progress), message boxes owned
// by the dialog, and the posted UM_INSTALL_FINISHED, its last act.
//
// Standard error, when the process has one, gets a trace line per engine
// run ("get_zip_name() return=%d").
#include "installer/install_worker.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_main.h"
#include "engine/reports/member_table.h"
#include "installer/engine_questions.h"
#include "installer/imisc/carry_over.h"
#include "installer/imisc/engine_arguments.h"
#include "installer/imisc/file_maintenance.h"
#include "installer/imisc/member_target.h"
#include "installer/main_dialog.h"
#include "installer/message_catalogue.h"
#include "installer/private_messages.h"
#include "installer/program_folder.h"
#include "installer/setup_names.h"
#include "installer/setup_state.h"

namespace {

constexpr int progress_complete = 100;

// The status line (control 309), any text: the worker's own setter, beside
// the file helpers' hook for their two texts.
void show_status(const char* text) {
  os_SetWindowText(os_SubWin(main_dialog, ID_STATUS_LINE), text);
}

void show_status(MessageId id) {
  show_status(message_text(id));
}

// The member's name as the status line shows it: separators as "/".
void show_member_status(const char* name) {
  std::string shown = name;
  for (char& c : shown)
    if (c == '\\') c = '/';
  show_status(shown.c_str());
}

void send_progress(int percent) {
  os_SendMsg(os_SubWin(main_dialog, ID_PROGRESS_BAR), PB_SET_POSITION, static_cast<std::uintptr_t>(percent),
             0);
}

void trace(const char* format, ...) {
  if (os_HasStandardError() == 0) return;
  std::va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fflush(stderr);
}

int run_engine(EngineArguments& arguments) {
  return static_cast<int>(engine_main(arguments.count(), arguments.vector()));
}

// The listing run: fills member_table. An argument that does not fit is a
// failed run (the archive name is one of three short constants).
int list_archive() {
  EngineArguments arguments;
  if (!arguments.set({"unpak", "-v", archive_name.data()})) return -1;
  return run_engine(arguments);
}

int extract_member(const MemberPlan& plan) {
  create_leading_directories(plan.directory.data());
  EngineArguments arguments;
  if (!arguments.set(
          {"unpak", "-qq", "-j", archive_name.data(), plan.pattern.c_str(), "-d", plan.directory.data()}))
    return -1;
  return run_engine(arguments);
}

// Every listed member's pattern and target, before anything is extracted.
// False when the table is incomplete (members past its end, a name cut to
// fit it) or a member cannot be planned; nothing is extracted then.
bool plan_members(const InstallSettings& settings, std::vector<MemberPlan>& plans) {
  if (member_table.members_not_recorded > 0) {
    trace("install: the archive holds %u members, more than the %u the installer can take\n",
          member_table.member_count + member_table.members_not_recorded, member_table_entries);
    return false;
  }
  plans.resize(member_table.member_count);
  for (unsigned i = 0; i < member_table.member_count; ++i) {
    const char* name = member_table.member_names[i].data();
    MemberRefusal refusal = MemberRefusal::none;
    if (std::char_traits<char>::length(name) >= member_table_name_size - 1) {
      refusal = MemberRefusal::name_too_long;  // cut by the table
    } else {
      refusal = plan_member(plans[i], settings, name);
      if (refusal == MemberRefusal::none) refusal = check_member_file_name(plans[i], name);
    }
    if (refusal != MemberRefusal::none) {
      show_member_status(name);
      trace("install: member %s cannot be installed: %s\n", name, member_refusal_text(refusal));
      return false;
    }
  }
  return true;
}

// The members in archive order; false after an engine error. Stops before
// the next member once the user has cancelled.
bool extract_members(const std::vector<MemberPlan>& plans) {
  std::uint64_t total = 0;
  for (unsigned i = 0; i < member_table.member_count; ++i) total += member_table.member_sizes[i];
  std::uint64_t bytes_done = 0;
  for (unsigned i = 0; i < plans.size() && cancel_requested == 0; ++i) {
    const char* name = member_table.member_names[i].data();
    show_member_status(name);
    const int result = extract_member(plans[i]);
    trace("get_zip_name(%s)\n", name);
    trace("get_zip_name() return=%d\n\n", result);
    if (result != 0) return false;
    bytes_done += member_table.member_sizes[i];
    if (const int percent = progress_percent(bytes_done, total); percent >= 0) send_progress(percent);
  }
  return true;
}

void complete_installation(const WorkerSettings& frozen) {
  const InstallSettings& settings = frozen.settings;
  CarryOverChoice choice;
  choice.options = settings.convert_options == 1 && frozen.convert_options_enabled != 0;
  choice.scripts = settings.copy_scripts == 1 && frozen.copy_scripts_enabled != 0;
  choice.phonebook = settings.convert_phonebook == 1 && frozen.convert_phonebook_enabled != 0;
  carry_over_earlier_data(settings, frozen.earlier, choice);
  copy_setup_files(settings.destination_path.data());
  send_progress(progress_complete);
  rewrite_path_settings(settings, options_file_name);
  create_program_folder(settings.destination_path.data());
  handle_old_files(settings.destination_path.data(), static_cast<int>(OldFilesMode::delete_obsolete));
  show_status(MSG_STATUS_DONE);
  show_info(message_text(MSG_ALL_DONE));
  if (backups_made != 0) show_info(message_text(MSG_BACKUPS_MADE));
}

void install(const WorkerSettings& frozen) {
  const int listed = list_archive();
  trace("get_zip_name() return=%d\n\n", listed);
  bool failed = listed != 0;
  std::vector<MemberPlan> plans;
  if (!failed) failed = !plan_members(frozen.settings, plans);
  if (!failed) failed = !extract_members(plans);

  if (failed) {
    show_error(message_text(MSG_INSTALL_ERROR));
  } else if (cancel_requested != 0) {
    show_info(message_text(MSG_ABORTED));
  } else {
    complete_installation(frozen);
  }
}

// The thread: owns its copy of the settings.
void install_worker(void* argument) {
  const std::unique_ptr<WorkerSettings> frozen(static_cast<WorkerSettings*>(argument));
  OsThreadContext context{};
  os_InitWinThread(&context, 0, 0);
  install(*frozen);
  os_PostMsg(main_dialog, UM_INSTALL_FINISHED, 0, 0);
  os_CleanupWinThread(&context);
}

}  // namespace

int start_install_worker(const WorkerSettings& frozen) {
  install_engine_questions();
  auto copy = std::make_unique<WorkerSettings>(frozen);
  if (os_CreateThread(install_worker, copy.get()) == 0) return 0;
  (void)copy.release();  // the thread owns it now
  return 1;
}
