// The member loop's side of the writer thread (see output_behind.h).
#include "engine/output_behind.h"

#include <cstdio>

#include "engine/file_times.h"
#include "engine/output_stream.h"
#include "engine/printable_name.h"

namespace {

// Takes the oldest finishing file's outcome into finishing_result, waiting
// for the writer when `wait` says so; false when there is none to take.
bool take_oldest(EngineState& s, bool wait) {
  OutputState& out = s.out;
  if (out.finishing_count == 0) return false;
  OutputState::FinishingFile& f = out.finishing[out.finishing_first];
  BackgroundWriter::Outcome o;
  if (!out.behind.finished(f.file, o)) {
    if (!wait) return false;
    out.behind.wait_idle();
    (void)out.behind.finished(f.file, o);
  }
  f.active = 0;
  out.finishing_first = (out.finishing_first + 1) % out.finishing.size();
  --out.finishing_count;
  report_file_time_error(o.time_error);
  report_attribute_error(o.mode_error);
  // Closed now: what a file gets by its name.
  if (f.set_dos_attributes) report_attribute_error(sys::set_dos_attributes(f.path.data(), f.dos_attributes));
  if (o.have_id) out.written_files.add(o.id);
  if (o.writes_whole) return true;
  out.finishing_result = worse(out.finishing_result, disk_full);
  // Asked as after a failed write in line, unless the run is stopping; as
  // there, "no" is the last word on the file.
  if (out.disk_full_state < 2 && !may_continue_after_write_error(s, f.path.data())) {
    out.disk_full_state = 2;
    return true;
  }
  std::fprintf(stderr, "error:  %s is incomplete (write error)\n", PrintableName(f.path.data()).c_str());
  return true;
}

}  // namespace

void finish_output_behind(EngineState& s) {
  OutputState& out = s.out;
  // A file goes behind only when the writer has room, so a record is free
  // once the finished files are taken; else the oldest is waited for.
  while (take_oldest(s, false)) {
  }
  if (out.finishing_count == out.finishing.size()) (void)take_oldest(s, true);
  BackgroundWriter::Finish finish;
  finish.set_time = member_file_time(s, finish.time);
  if (const auto mode = permissions_to_set(s)) {
    finish.set_mode = true;
    finish.mode = *mode;
  }
  // The record is whole before it is marked active (the interrupt handler
  // reads the active ones).
  OutputState::FinishingFile& f =
      out.finishing[(out.finishing_first + out.finishing_count) % out.finishing.size()];
  f.path = s.member.member_name;
  f.file = out.behind_file;
  const auto attributes = member_dos_attributes(s);
  f.set_dos_attributes = attributes.has_value();
  f.dos_attributes = attributes.value_or(0);
  f.active = 1;
  ++out.finishing_count;
  out.writing_behind = false;
  out.finishing_behind = false;
  out.behind.finish_file(out.output.release(), finish);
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
