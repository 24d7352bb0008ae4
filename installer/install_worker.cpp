// The installation worker (see install_worker.h).
//
// One thread per program run. It takes the archive's listing that the check
// on "Install" made (target_check.h), or lists the archive with the engine
// itself ("unpak -v archive", which fills `member_table`); checks that every
// member can be placed (member_target.h) and that the files fit before it
// extracts any; then extracts every member in one engine run ("unpak -qq -j
// archive"), in which it places each member itself (EngineHooks'
// placement): before a member it shows the member's name in the status
// line, keeps the file the member may replace for the way back, and names
// the member's target directory; after it, it advances the progress bar and
// looks at `cancel_requested`, so a cancel takes effect between members,
// never inside one. The archive is opened and its directory read once for
// the listing and once for the extraction, however many members it holds;
// the extraction run checks each member against the listing, so an archive
// that changed in between is refused, not installed from a stale plan.
// After the last member it carries the earlier installation over, copies
// the documentation and libraries, rewrites the options file's paths, makes
// the Start-menu folder, removes obsolete files and reports. From the first
// member installed on, the journal keeps the uninstall record in the
// destination; an installation that stays (a complete one, an interrupted
// interactive one) then gets the setup program as its UNINSTAL.EXE and its
// registration among the installed programs (uninstall_registration.h). A
// member the engine does not extract cleanly (any result but 0) ends the
// installation with MSG_INSTALL_ERROR; the members before stay installed,
// and a file the failed member was creating is removed
// (engine_backup_hook.h).
//
// Every failure names its cause on the error box's second line: the member
// and the reason the plan refused it, the engine's own message (standard
// error is caught while the worker runs, sys_error_capture.h), or the
// system's error text. Files the engine left unchanged because no backup of
// them could be kept are listed at the end.
//
// The worker reads nothing of the dialog: it has its own copy of the
// settings, taken when "Install" was pressed. It reaches the dialog's
// thread only through its reporter (status texts and progress positions
// queued for the dialog, dialog_reporter.h), message boxes owned by the
// dialog, and the posted UM_INSTALL_FINISHED, its last act.
//
// Standard error, when the process has one, gets a trace line for the
// listing ("get_zip_name() return=%d") and two per member
// ("get_zip_name(%s)" and its result), and a copy of what the engine printed.
#include "installer/install_worker.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_main.h"
#include "engine/printable_name.h"
#include "engine/reports/member_table.h"
#include "installer/engine_questions.h"
#include "installer/exit_codes.h"
#include "installer/imisc/carry_over.h"
#include "installer/imisc/engine_arguments.h"
#include "installer/imisc/engine_reason.h"
#include "installer/imisc/file_maintenance.h"
#include "installer/imisc/install_journal.h"
#include "installer/imisc/install_log.h"
#include "installer/imisc/member_target.h"
#include "installer/imisc/path_text.h"
#include "installer/imisc/space_check.h"
#include "installer/imisc/uninstall_record.h"
#include "installer/install_reporter.h"
#include "installer/message_catalogue.h"
#include "installer/private_messages.h"
#include "installer/program_folder.h"
#include "installer/setup_names.h"
#include "installer/setup_state.h"
#include "installer/uninstall_registration.h"
#include "platform/sys_error_capture.h"
#include "platform/sys_file.h"
#include "platform/sys_system_text.h"

namespace {

constexpr int progress_complete = 100;

void show_status(const char* text) {
  report_status(text);
}

void show_status(MessageId id) {
  report_status(message_text(id));
}

// The member's name as the status line shows it: separators as "/", and
// control characters as ^X, as every name this program shows.
void show_member_status(const char* name) {
  std::string shown = PrintableName(name).c_str();
  for (char& c : shown)
    if (c == '\\') c = '/';
  show_status(shown.c_str());
}

void send_progress(int percent) {
  report_progress(percent);
}

// Standard error caught while the worker runs (null outside of it), and
// what the engine printed in its last run.
sys::ErrorCapture* engine_messages = nullptr;
std::string last_engine_text;

// Standard error as the process had it: the trace's stream, or null.
std::FILE* trace_stream() {
  if (engine_messages != nullptr && engine_messages->active()) return engine_messages->original();
  return os_HasStandardError() != 0 ? stderr : nullptr;
}

void vtrace(bool flush, const char* format, std::va_list args) {
  std::FILE* stream = trace_stream();
  if (stream == nullptr) return;
  std::vfprintf(stream, format, args);
  if (flush) std::fflush(stream);
}

void trace(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  vtrace(true, format, args);
  va_end(args);
}

// A member's lines wait in the stream's buffer until the next flushed line,
// a question or the end of the run: a write for each would be a system call
// (under Wine, a round trip to its server as well) per line and member.
void trace_member(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  vtrace(false, format, args);
  va_end(args);
}

void flush_trace() {
  if (std::FILE* stream = trace_stream(); stream != nullptr) std::fflush(stream);
}

// What the engine printed since the last call, copied to the trace.
std::string take_engine_text() {
  std::string text = engine_messages != nullptr ? engine_messages->take() : std::string();
  if (std::FILE* stream = trace_stream(); stream != nullptr && engine_messages != nullptr && !text.empty()) {
    std::fputs(text.c_str(), stream);
    std::fflush(stream);
  }
  return text;
}

// One engine run; what it printed (the rest, when a call-back took some
// during the run) is left in last_engine_text.
int run_engine(EngineArguments& arguments) {
  const int result = static_cast<int>(engine_main(arguments.count(), arguments.vector()));
  last_engine_text = take_engine_text();
  return result;
}

// MSG_INSTALL_ERROR, and on its second line the cause (in the system's code page).
void show_failure(const std::string& cause) {
  std::string text = message_text(MSG_INSTALL_ERROR);
  if (!cause.empty()) text += "\r" + sys::system_text_to_cp850(cause);
  report_message(MessageKind::error, text.c_str());
}

// The listing run: fills member_table. An argument that does not fit is a
// failed run (the archive name is one of three short constants).
int list_archive() {
  EngineArguments arguments;
  if (!arguments.set({"unpak", "-v", archive_name.data()})) return -1;
  return run_engine(arguments);
}

// Where the member's file lands: the engine drops the member's path (-j).
// Empty for a directory entry.
std::string member_output_path(const MemberPlan& plan, const char* name) {
  const char* slash = std::strrchr(name, '/');
  const char* file = slash != nullptr ? slash + 1 : name;
  if (*file == '\0') return {};
  PathText path{};
  if (!join_path(path, plan.directory.data(), file)) return {};
  return path.data();
}

// Every listed member's target, before anything is extracted. False when a
// member cannot be planned; nothing is extracted then.
bool plan_members(const InstallSettings& settings, const MemberTable& members, std::vector<MemberPlan>& plans,
                  std::string& cause) {
  plans.resize(members.member_count());
  for (unsigned i = 0; i < members.member_count(); ++i) {
    const char* name = members.member_names[i].c_str();
    MemberRefusal refusal = plan_member(plans[i], settings, name);
    if (refusal == MemberRefusal::none) refusal = check_member_file_name(plans[i], name);
    if (refusal != MemberRefusal::none) {
      show_member_status(name);
      const PrintableName shown(name);
      trace("install: member %s cannot be installed: %s\n", shown.c_str(), member_refusal_text(refusal));
      cause = std::string(shown.c_str()) + ": " + member_refusal_text(refusal);
      return false;
    }
  }
  return true;
}

// Whether the members and the setup files copied after them fit on their
// volumes; false (with the cause) before anything is written when not.
bool check_room(const InstallSettings& settings, const MemberTable& members, const std::vector<MemberPlan>& plans,
                std::string& cause) {
  std::vector<SpaceDemand> demands;
  demands.reserve(plans.size() + doc_files.size() + runtime_libraries.size());
  for (unsigned i = 0; i < plans.size(); ++i)
    demands.push_back({plans[i].directory.data(), members.member_sizes[i]});
  auto add_setup_file = [&](const char* name) {
    sys::FileStatus status;
    if (sys::file_status(name, status) && !status.is_directory)
      demands.push_back({settings.destination_path.data(), static_cast<std::uint64_t>(status.size)});
  };
  for (const char* name : doc_files) add_setup_file(name);
  for (const char* name : runtime_libraries) add_setup_file(name);
  const SpaceCheck check = check_space(demands);
  switch (check.verdict) {
    case SpaceVerdict::fits:
      return true;
    case SpaceVerdict::short_of_space:
      cause = catalogue_format(MSG_NO_SPACE, check.volume, size_text(check.needed), size_text(check.free));
      break;
    case SpaceVerdict::unknown_volume:
      cause = check.volume + ": " + sys::error_text(check.error);
      break;
  }
  trace("install: %s\n", cause.c_str());
  return false;
}

// A path as the user knows paths: the engine writes "/" where it joined them.
std::string with_backslashes(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// The uninstall record in the destination, from the first member that was
// installed on: what came before goes into it at once.
void start_uninstall_record(const char* destination) {
  InstallJournal& journal = install_journal();
  if (journal.keeps_record()) return;
  create_member_directory(destination);  // a first member in a data folder elsewhere
  PathText path{};
  if (!join_path(path, destination, uninstall_record_file)) return;
  RecordHeader header;
  header.version = product_version;
  header.language = Language;
  header.destination = destination;
  header.date = local_date_text();
  (void)journal.start_record(path.data(), header);
}

// The engine's call-backs for the one run that extracts every member: the
// questions and backups stay the installer's (forwarded to `questions`),
// the placement follows the plan, member by member in archive order.
class OnePassExtraction final : public EngineHooks {
 public:
  OnePassExtraction(EngineHooks& questions, const MemberTable& members, const std::vector<MemberPlan>& plans,
                    const char* destination)
      : questions_(questions), members_(members), plans_(plans), destination_(destination) {
    for (const std::uint64_t size : members_.member_sizes) total_ += size;
  }

  int ask_yes_no(HookText title, HookText text, const char* argument, int style) override {
    flush_trace();
    return questions_.ask_yes_no(title, text, argument, style);
  }
  BackupResult keep_backup(const char* path) override { return questions_.keep_backup(path); }
  void member_output_done(const char* path, bool existed, bool complete, const WrittenFile* written) override {
    // Only the member in progress replaces a file (a file that was there
    // is never finished late).
    if (existed && complete) replaced_ = true;
    // A new file that failed: an earlier member's, when it was finished
    // behind; the failure that stops the run is then that file's.
    if (!existed && !complete) failed_file_ = path;
    questions_.member_output_done(path, existed, complete, written);
  }
  [[nodiscard]] bool places_members() const override { return true; }
  // A new member's file may be finished behind the engine's decoder: the
  // journal records it when the engine tells, a few members later at most,
  // and always before the run ends.
  [[nodiscard]] bool hears_output_files_late() const override { return true; }

  const char* place_member(const char* name, std::uint64_t /*size*/) override {
    if (!is_next_member(name)) return nullptr;
    const MemberPlan& plan = plans_[next_];
    show_member_status(name);
    placed_ = true;
    // A file this run may replace is kept first when the run can be undone.
    target_ = member_output_path(plan, name);
    if (!target_.empty() && !install_journal().before_change(target_.c_str())) {
      fail(name, target_ + ": no copy of the existing file could be kept for the way back");
      return nullptr;
    }
    // The folders leading to the target, once per folder and run.
    if (plan.directory.data() != last_directory_) {
      create_member_directory(plan.directory.data());
      last_directory_ = plan.directory.data();
    }
    holds_file_ = !target_.empty() && install_journal().holds_file(target_.c_str());
    replaced_ = false;
    failed_file_.clear();
    return plan.directory.data();
  }

  bool member_finished(const char* name, std::uint64_t /*size*/, EngineResult result) override {
    placed_ = false;
    if (failed_) return false;  // refused in place_member: the cause is known
    if (!is_next_member(name)) return false;
    const PrintableName shown(name);
    trace_member("get_zip_name(%s)\n", shown.c_str());
    trace_member("get_zip_name() return=%d\n\n", static_cast<int>(result));
    if (result != ok) {
      const std::string text = take_engine_text();
      // An earlier member's file found failed behind the decoder is named,
      // not this member.
      const std::string failed_file = with_backslashes(failed_file_);
      const bool earlier_file = !failed_file.empty() && !equal_nocase(failed_file.c_str(), target_.c_str());
      fail(earlier_file ? failed_file.c_str() : name, engine_reason(text, static_cast<int>(result)));
      install_log().line("member %s -> %s: failed (engine result %d): %s", shown.c_str(),
                         plans_[next_].directory.data(), static_cast<int>(result), one_line(text.c_str()).c_str());
      return false;
    }
    // A new file is always written (the journal hears of it when it is
    // finished, perhaps members later); a file that was there when the
    // member began (before the run, or made by it) stays unless the engine
    // told of its replacement.
    const bool kept = !target_.empty() && holds_file_ && !replaced_;
    install_log().line("member %s -> %s: %s", shown.c_str(), plans_[next_].directory.data(),
                       kept ? "the existing file was kept" : "installed");
    start_uninstall_record(destination_);
    bytes_done_ += members_.member_sizes[next_];
    if (const int percent = progress_percent(bytes_done_, total_); percent >= 0 && percent != last_percent_) {
      send_progress(percent);
      last_percent_ = percent;
    }
    ++next_;
    return cancel_requested == 0;
  }

  // After the run, which returned `result` and printed `text` since the
  // last member: false (with the cause) when a member failed, the run failed
  // after the last member, or the run ended before the plan's last member
  // without a cancel.
  bool succeeded(EngineResult result, const std::string& text, std::string& cause) {
    if (failed_) {
      cause = cause_;
      return false;
    }
    if (placed_) {
      // The run stopped inside this member (a full disk stops the archive).
      const char* name = members_.member_names[next_].c_str();
      const PrintableName shown(name);
      trace("get_zip_name(%s)\n", shown.c_str());
      trace("get_zip_name() return=%d\n\n", static_cast<int>(result));
      install_log().line("member %s -> %s: failed (engine result %d): %s", shown.c_str(),
                         plans_[next_].directory.data(), static_cast<int>(result), one_line(text.c_str()).c_str());
      cause = std::string(shown.c_str()) + ": " + engine_reason(text, static_cast<int>(result));
      return false;
    }
    if (result != ok) {
      install_log().line("archive %s: failed (engine result %d): %s", archive_name.data(), static_cast<int>(result),
                         one_line(text.c_str()).c_str());
      cause = std::string(archive_name.data()) + ": " + engine_reason(text, static_cast<int>(result));
      return false;
    }
    if (next_ < plans_.size() && cancel_requested == 0) {
      cause = std::string(archive_name.data()) + ": the archive changed after it was listed";
      install_log().line("%s", cause.c_str());
      return false;
    }
    return true;
  }

 private:
  // Whether the engine is at the member the plan expects next: the archive
  // it extracts must be the one that was listed and planned.
  bool is_next_member(const char* name) {
    if (next_ < plans_.size() && members_.member_names[next_] == name) return true;
    fail(name, "the archive changed after it was listed");
    return false;
  }

  void fail(const char* name, const std::string& why) {
    if (failed_) return;
    failed_ = true;
    cause_ = std::string(PrintableName(name).c_str()) + ": " + why;
  }

  EngineHooks& questions_;
  const MemberTable& members_;  // the listing the plan was made from
  const std::vector<MemberPlan>& plans_;
  const char* destination_;
  std::uint64_t total_ = 0;
  std::uint64_t bytes_done_ = 0;
  int last_percent_ = -1;
  std::size_t next_ = 0;        // the plan's member the engine is to place next
  bool placed_ = false;         // member next_ was placed and has not finished
  bool failed_ = false;
  std::string cause_;
  std::string target_;          // the file member next_ writes
  std::string last_directory_;  // the last member's directory, created already
  bool holds_file_ = false;     // a file was at member next_'s target when it was placed
  bool replaced_ = false;       // the engine replaced member next_'s existing file
  std::string failed_file_;     // a new file told incomplete since member next_ was placed
};

// Every member in archive order, in one engine run; false after a failed
// member (with its cause). Stops before the next member once the user has
// cancelled.
bool extract_members(const MemberTable& members, const std::vector<MemberPlan>& plans, const char* destination,
                     std::string& cause) {
  if (plans.empty() || cancel_requested != 0) return true;
  OnePassExtraction run(engine_questions(), members, plans, destination);
  set_engine_hooks(&run);
  EngineArguments arguments;
  int result = static_cast<int>(bad_options);
  last_engine_text.clear();
  if (arguments.set({"unpak", "-qq", "-j", archive_name.data()})) result = run_engine(arguments);
  flush_trace();
  set_engine_hooks(&engine_questions());
  return run.succeeded(static_cast<EngineResult>(result), last_engine_text, cause);
}


// The files the engine left unchanged for want of a backup, one per line.
void show_files_kept_unchanged() {
  const auto& kept = engine_backup_record().files_kept_unchanged();
  if (kept.empty()) return;
  std::string text = message_text(MSG_FILES_KEPT);
  for (const FileKeptUnchanged& file : kept) {
    const std::string path = with_backslashes(file.path);
    const std::string backup = with_backslashes(file.backup.backup);
    std::string line;
    switch (file.backup.outcome) {
      case BackupOutcome::copy_failed:
        line = catalogue_format(MSG_BACKUP_COPY_FAILED, path, backup, sys::error_text(file.backup.error));
        break;
      case BackupOutcome::copy_differs:
        line = catalogue_format(MSG_BACKUP_COPY_DIFFERS, path, backup);
        break;
      case BackupOutcome::all_names_taken:
        line = catalogue_format(MSG_BACKUP_NAMES_TAKEN, path, backup);
        break;
      case BackupOutcome::name_too_long:
      case BackupOutcome::made:
      case BackupOutcome::already_kept:
        line = catalogue_format(MSG_BACKUP_NAME_TOO_LONG, path);
        break;
    }
    text += "\r" + line;
  }
  report_message(MessageKind::information, text.c_str());
}

// The settings the run installs with, as the log records them.
void log_settings(const WorkerSettings& frozen) {
  const InstallSettings& s = frozen.settings;
  InstallLog& log = install_log();
  log.line("earlier installation: %s", s.existing_path[0] != '\0' ? s.existing_path.data() : "(none)");
  if (frozen.earlier.earlier_found != 0)
    log.line("earlier version: %s%s", frozen.earlier.earlier_version.data(),
             frozen.earlier.earlier_is_beta != 0 ? " (beta)" : "");
  log.line("destination: %s", s.destination_path.data());
  log.line("folders: log %s, options %s, scripts %s, uploads %s, downloads %s", s.log_path.data(),
           s.options_path.data(), s.script_path.data(), s.upload_path.data(), s.download_path.data());
  auto choice = [](int chosen, int offered) {
    return offered == 0 ? "not offered" : chosen != 0 ? "yes" : "no";
  };
  log.line("carry over: options %s, phone book %s, scripts %s",
           choice(s.convert_options, frozen.convert_options_enabled),
           choice(s.convert_phonebook, frozen.convert_phonebook_enabled),
           choice(s.copy_scripts, frozen.copy_scripts_enabled));
  log.line("overwrite questions answered: %s", run_choices.overwrite_answer != 0 ? "Yes" : "No");
}

// Between two completion steps: an unattended run stops here when the user
// cancelled through its progress window; the dialog's run goes on to the
// end, as it always has.
bool stopped_between_steps() {
  return run_choices.unattended && cancel_requested != 0;
}

// False when an unattended run was cancelled before the last step.
bool complete_installation(const WorkerSettings& frozen) {
  const InstallSettings& settings = frozen.settings;
  CarryOverChoice choice;
  choice.options = settings.convert_options == 1 && frozen.convert_options_enabled != 0;
  choice.scripts = settings.copy_scripts == 1 && frozen.copy_scripts_enabled != 0;
  choice.phonebook = settings.convert_phonebook == 1 && frozen.convert_phonebook_enabled != 0;
  install_log().line("carry-over: options %s, scripts %s, phone book %s", choice.options ? "yes" : "no",
                     choice.scripts ? "yes" : "no", choice.phonebook ? "yes" : "no");
  carry_over_earlier_data(settings, frozen.earlier, choice);
  if (stopped_between_steps()) return false;
  copy_setup_files(settings.destination_path.data());
  if (stopped_between_steps()) return false;
  send_progress(progress_complete);
  rewrite_path_settings(settings, options_file_name);
  if (stopped_between_steps()) return false;
  create_program_folder(settings.destination_path.data());
  if (stopped_between_steps()) return false;
  handle_old_files(settings.destination_path.data(), OldFilesMode::delete_obsolete);
  return true;
}

void report_completion() {
  show_status(MSG_STATUS_DONE);
  report_message(MessageKind::information, message_text(MSG_ALL_DONE));
  if (backups_made != 0) report_message(MessageKind::information, message_text(MSG_BACKUPS_MADE));
  show_files_kept_unchanged();
}

// After an installation that extracted anything, and that stays (a
// complete one, an interrupted interactive one): the setup program goes
// into the destination as its uninstaller, the installation is
// registered, and the record gets its last line. A rolled-back run has no
// record any more and gets none of this.
void leave_uninstaller(const char* destination) {
  InstallJournal& journal = install_journal();
  if (!journal.keeps_record()) return;
  PathText program{};
  PathText target{};
  if (os_QueryModuleFileName(program.data(), static_cast<int>(program.size())) > 0 &&
      join_path(target, destination, uninstaller_file) && copy_file(program.data(), target.data(), false) == 0) {
    install_log().line("the uninstaller %s cannot be written", target.data());
  }
  (void)register_installation(destination, journal.bytes_written());
  journal.finish_record();
}

// An unattended run puts back what it changed; the exit code says how that went.
ExitCode undo_changes(ExitCode reason) {
  if (!run_choices.unattended) return ExitCode::installed;
  if (install_journal().entries().empty()) return reason;
  const RollbackResult rollback = install_journal().roll_back();
  return rollback.complete() ? reason : ExitCode::rollback_failed;
}

ExitCode install(const WorkerSettings& frozen) {
  log_settings(frozen);
  const char* destination = frozen.settings.destination_path.data();
  sys::ErrorCapture capture;
  engine_messages = &capture;
  // The check's clean listing, else one made here (whose failure is reported).
  const int listed = frozen.listing != nullptr ? 0 : list_archive();
  const MemberTable& members = frozen.listing != nullptr ? *frozen.listing : member_table;
  trace("get_zip_name() return=%d\n\n", listed);
  std::string cause;
  bool failed = listed != 0;
  if (failed) cause = std::string(archive_name.data()) + ": " + engine_reason(last_engine_text, listed);
  if (!failed) install_log().line("archive %s: %u members", archive_name.data(), members.member_count());
  std::vector<MemberPlan> plans;
  if (!failed) failed = !plan_members(frozen.settings, members, plans, cause);
  if (!failed) failed = !check_room(frozen.settings, members, plans, cause);
  ExitCode code = ExitCode::installed;
  if (failed) {
    install_log().line("refused before extracting: %s", cause.c_str());
    show_failure(cause);
    // "Install" may already have given old option files their new names.
    code = undo_changes(ExitCode::refused);
  } else if (!extract_members(members, plans, destination, cause)) {
    code = undo_changes(ExitCode::failed);
    leave_uninstaller(destination);
    show_failure(cause);
  } else if (cancel_requested != 0 || !complete_installation(frozen)) {
    code = undo_changes(ExitCode::cancelled);
    leave_uninstaller(destination);
    report_message(MessageKind::information, message_text(MSG_ABORTED));
  } else {
    leave_uninstaller(destination);
    install_journal().commit();
    report_completion();
  }
  engine_messages = nullptr;
  return code;
}

// The thread: owns its copy of the settings.
void install_worker(void* argument) {
  const std::unique_ptr<WorkerSettings> frozen(static_cast<WorkerSettings*>(argument));
  OsThreadContext context{};
  os_InitWinThread(&context, 0, 0);
  exit_code = static_cast<int>(install(*frozen));
  os_PostMsg(frozen->notify, UM_INSTALL_FINISHED, 0, 0);
  os_CleanupWinThread(&context);
}

}  // namespace

int progress_percent(std::uint64_t done, std::uint64_t total) {
  if (total == 0) return -1;
  if (done >= total) return progress_complete;
  return static_cast<int>(done * progress_complete / total);
}

int run_installation(const WorkerSettings& frozen) {
  install_engine_questions();
  exit_code = static_cast<int>(install(frozen));
  return exit_code;
}

int start_install_worker(const WorkerSettings& frozen) {
  install_engine_questions();
  auto copy = std::make_unique<WorkerSettings>(frozen);
  if (os_CreateThread(install_worker, copy.get()) == 0) return 0;
  (void)copy.release();  // the thread owns it now
  return 1;
}
