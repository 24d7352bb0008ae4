// The member loop's side of the writer thread (see output_behind.h).
#include "engine/output_behind.h"

#include <cstdio>

#include "engine/engine_hooks.h"
#include "engine/file_times.h"
#include "engine/printable_name.h"
#include "engine/write_error_question.h"

namespace {

// Members without room in the writer, in a row, before it is given a rest,
// and the members of that rest.
constexpr unsigned behind_misses_limit = 4;
constexpr unsigned behind_rest_members = 256;

OutputState::FinishingFile& oldest(OutputState& out) {
  return out.finishing[out.finishing_first];
}

// A program that hears of its files late learns what became of one: always
// a new file (existed false), complete only when the member was and every
// write was whole (`whole`).
void tell_program(EngineState& s, const char* path, const OutputState::FileNews& news, bool whole) {
  if (!news.tell || s.hooks == nullptr) return;
  const bool complete = news.complete && whole;
  const WrittenFile written{news.size, news.crc};
  s.hooks->member_output_done(path, false, complete, complete && news.measured ? &written : nullptr);
}

void drop_oldest(OutputState& out) {
  oldest(out).active = 0;
  out.finishing_first = (out.finishing_first + 1) % out.finishing.size();
  --out.finishing_count;
}

// The answer was to stop at a file whose write failed: the files made after
// it go, as they would never have been begun (they are new files of this
// run; their writer's part is waited for first, as a file still open cannot
// be removed everywhere).
void remove_later_files(EngineState& s) {
  OutputState& out = s.out;
  out.behind.wait_idle();
  while (out.finishing_count > 0) {
    const OutputState::FinishingFile& f = oldest(out);
    (void)sys::remove_file(f.path.data());
    tell_program(s, f.path.data(), f.news, false);
    drop_oldest(out);
  }
  out.later_files_removed = true;
}

// Takes the oldest finishing file's outcome into finishing_result, waiting
// for the writer when `wait` says so; false when there is none to take.
bool take_oldest(EngineState& s, bool wait) {
  OutputState& out = s.out;
  if (out.finishing_count == 0) return false;
  OutputState::FinishingFile& f = oldest(out);
  BackgroundWriter::Outcome o;  // a file written in line: its outcome was had there
  if (f.file != 0 && !out.behind.finished(f.file, o)) {
    if (!wait) return false;
    out.behind.wait_idle();
    (void)out.behind.finished(f.file, o);
  }
  const std::array<char, member_name_size> path = f.path;
  const bool set_dos_attributes = f.file != 0 && f.set_dos_attributes;
  const unsigned dos_attributes = f.dos_attributes;
  const OutputState::FileNews news = f.news;
  drop_oldest(out);
  report_file_time_error(o.time_error);
  report_attribute_error(o.mode_error);
  // Closed now: what a file gets by its name.
  if (set_dos_attributes) report_attribute_error(sys::set_dos_attributes(path.data(), dos_attributes));
  if (o.have_id) out.written_files.add(o.id);
  if (o.writes_whole) {
    tell_program(s, path.data(), news, true);
    return true;
  }
  out.finishing_result = worse(out.finishing_result, disk_full);
  // Asked as after a failed write in line, unless the run is stopping; as
  // there, "no" is the last word on the file, and the run ends with it.
  if (out.disk_full_state < 2 && !may_continue_after_write_error(s, path.data())) {
    out.disk_full_state = 2;
    tell_program(s, path.data(), news, false);
    remove_later_files(s);
    return true;
  }
  std::fprintf(stderr, "error:  %s is incomplete (write error)\n", PrintableName(path.data()).c_str());
  tell_program(s, path.data(), news, false);
  return true;
}

// Makes room for one more record, waiting for the oldest file when the ring
// is full: false when its outcome stopped the run, and the member's file,
// made after it, is to go too.
bool make_room(EngineState& s) {
  OutputState& out = s.out;
  if (out.finishing_count < out.finishing.size()) return true;
  const bool before = out.later_files_removed;
  out.later_files_removed = false;
  (void)take_oldest(s, true);
  const bool removed = out.later_files_removed;
  out.later_files_removed = before || removed;
  return !removed;
}

OutputState::FinishingFile& next_record(OutputState& out) {
  return out.finishing[(out.finishing_first + out.finishing_count) % out.finishing.size()];
}

}  // namespace

bool tells_late(const EngineState& s) {
  return s.hooks != nullptr && s.hooks->hears_output_files();
}

void finish_output_behind(EngineState& s, bool complete) {
  OutputState& out = s.out;
  BackgroundWriter::Finish finish;
  finish.set_time = member_file_time(s, finish.time);
  if (const auto mode = permissions_to_set(s)) {
    finish.set_mode = true;
    finish.mode = *mode;
  }
  out.writing_behind = false;
  out.finishing_behind = false;
  if (!make_room(s)) {
    out.behind.discard();
    out.output.close();
    (void)sys::remove_file(s.member.member_name.data());
    tell_program(s, s.member.member_name.data(), {.tell = tells_late(s)}, false);
    return;
  }
  // The record is whole before it is marked active (the interrupt handler
  // reads the active ones).
  OutputState::FinishingFile& f = next_record(out);
  f.path = s.member.member_name;
  f.file = out.behind_file;
  const auto attributes = member_dos_attributes(s);
  f.set_dos_attributes = attributes.has_value();
  f.dos_attributes = attributes.value_or(0);
  const MemberInfo* m = s.member.current_member;
  f.news = {tells_late(s), complete, m == nullptr || (m->flags & member_convert_line_ends) == 0,
            out.decoded_count, out.running_crc};
  f.active = 1;
  ++out.finishing_count;
  out.behind.finish_file(out.output.release(), finish);
}

InLineFile note_file_written_in_line(EngineState& s) {
  OutputState& out = s.out;
  if (!out.recorded_in_line) return InLineFile::alone;
  out.recorded_in_line = false;
  if (out.finishing_count == 0) return InLineFile::alone;
  if (!make_room(s)) {
    (void)sys::remove_file(s.member.member_name.data());
    return InLineFile::removed;
  }
  OutputState::FinishingFile& f = next_record(out);
  f.path = s.member.member_name;
  f.file = 0;
  f.set_dos_attributes = false;
  f.news = {};
  f.active = 1;
  ++out.finishing_count;
  return InLineFile::joined;
}

void tell_with_finishing_files(EngineState& s, const OutputState::FileNews& news) {
  OutputState& out = s.out;
  out.finishing[(out.finishing_first + out.finishing_count - 1) % out.finishing.size()].news = news;
}

EngineResult take_finished_output(EngineState& s, FinishingFiles which) {
  while (take_oldest(s, which == FinishingFiles::all)) {
  }
  const EngineResult result = s.out.finishing_result;
  s.out.finishing_result = ok;
  return result;
}

void wait_for_finishing_files(EngineState& s) {
  while (take_oldest(s, true)) {
  }
}

bool behind_has_room(EngineState& s) {
  OutputState& out = s.out;
  if (out.behind_rest > 0) {
    --out.behind_rest;
    return false;
  }
  if (out.behind.has_room()) {
    out.behind_misses = 0;
    return true;
  }
  if (++out.behind_misses < behind_misses_limit) return false;
  // The writer has had no processor for several members: the machine is
  // busy. The files it holds are waited for once, and the next members are
  // written in line without waiting for it (nor recording them: nothing
  // before them is left to fail).
  out.behind_misses = 0;
  out.behind_rest = behind_rest_members;
  wait_for_finishing_files(s);
  return false;
}
