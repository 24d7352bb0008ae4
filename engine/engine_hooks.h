// The engine's call-backs into the program that embeds it.
//
// Before the engine replaces an existing phone-book, script or option file it
// asks the user, and on yes it keeps a backup copy of the old file; without
// a backup the file is not replaced. Both the question (a message box in the
// installer, a terminal prompt in `unpak`) and the backup belong to the
// embedding program, so the engine sees them only through this interface:
// `EngineState::hooks` points at the program's implementation. With no hooks
// set, every such question is answered "no" and the existing file is left
// alone.
//
// A program may also place the members itself (places_members): it then
// extracts every member in one run, choosing each one's directory before
// the member (place_member) and hearing after it how the run stands
// (member_finished), where it may stop the run between two members.
#pragma once

#include <cstdint>

#include "engine/backup_copy.h"
#include "engine/engine_result.h"

// Catalogue texts the engine's questions use; the values are the catalogue's
// message numbers.
enum class HookText : int {
  title_information = 12,      // "Information"
  msg_overwrite_file = 16,     // "Overwrite %s with VOK's installation defaults?"
  msg_overwrite_options = 17,  // "Overwrite existing option files with VOK's installation defaults ..."
};

// What a complete member put in its file, as the engine wrote and checked
// it (member_output_done).
struct WrittenFile {
  std::uint64_t size = 0;  // bytes in the file
  std::uint32_t crc = 0;   // their CRC-32, the one the archive states
};

// Style of the engine's questions, as the installer's message boxes take it.
inline constexpr int hook_question_style = 0x80;

struct EngineHooks {
  virtual ~EngineHooks() = default;
  // Asks a yes/no question: `text` in the program's language, formatted with
  // `argument` when the text takes one (msg_overwrite_file takes the path).
  // Returns 1 for yes, 0 for anything else.
  virtual int ask_yes_no(HookText title, HookText text, const char* argument, int style) = 0;
  // Keeps a backup of the existing file `path` before the engine replaces
  // it (backup_copy.h). The file is replaced only when the result says a
  // backup is kept. Programs override it to learn the outcome.
  virtual BackupResult keep_backup(const char* path) { return keep_backup_copy(path); }
  // Told after each member whose output went to a file: `path` is the
  // output path; `existed` is true when a file was there before the member
  // (the engine then replaced it only with the complete member, or left it
  // as it was); `complete` is false when the member failed, and then a new
  // file (existed false) holds what was written before the failure, for the
  // program to remove if it wants. `written` is what a complete member's
  // file holds, as written and checked, so that a program recording the
  // files it installed need not read them back; null for a failed member,
  // and when the bytes were converted on the way (-a: the file then holds
  // other bytes than the CRC covers). Nothing by default.
  virtual void member_output_done(const char* path, bool existed, bool complete, const WrittenFile* written) {
    (void)path;
    (void)existed;
    (void)complete;
    (void)written;
  }

  // True when the program hears member_output_done. A program that does not
  // (it keeps the default, which does nothing) says false: the engine may
  // then finish a new file on its writer thread after the member's step has
  // returned, and never tells.
  [[nodiscard]] virtual bool hears_output_files() const { return true; }
  // True for a program that hears member_output_done and takes it for a new
  // file after later members' calls (place_member, member_finished) too: the
  // engine may then finish new files on its writer thread and tell of each
  // when it takes the file's outcome, in the order the files were made and
  // always before the run ends. A program that answers true must not take a
  // member's member_finished to mean its file is complete.
  [[nodiscard]] virtual bool hears_output_files_late() const { return false; }
  // True for a program that places the members itself: in every run that
  // extracts to disk, the engine then asks place_member before each member
  // and tells member_finished after it. False by default: members go to
  // the run's extraction root (-d).
  [[nodiscard]] virtual bool places_members() const { return false; }
  // Before the member `name` (the central directory's name, as listed) of
  // `size` uncompressed bytes is extracted: the directory the member goes
  // to, which becomes its extraction root (with -j its file lands right
  // there; the engine creates the directory's last component when it is
  // missing, the program the ones leading to it), valid until the next
  // call; or null to refuse the member, which is then not extracted and
  // makes the run's result at least a format error.
  virtual const char* place_member(const char* name, std::uint64_t size) {
    (void)name;
    (void)size;
    return nullptr;
  }
  // After each member the run selected, in archive order: `result` is the
  // run's result so far, this member included (a member the directory
  // walk refused or skipped comes here without place_member, with a result
  // of at least a warning). False stops the run before the next member;
  // the run then returns that result.
  virtual bool member_finished(const char* name, std::uint64_t size, EngineResult result) {
    (void)name;
    (void)size;
    (void)result;
    return true;
  }
};

// Makes `hooks` the program's call-backs for every later engine run (null:
// none). Call before the engine runs, from the thread that will run it or
// before that thread exists.
void set_engine_hooks(EngineHooks* hooks);
