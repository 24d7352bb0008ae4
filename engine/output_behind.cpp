// The member loop's side of the writer thread (see output_behind.h).
#include "engine/output_behind.h"

#include <cstdio>

#include "engine/file_times.h"
#include "engine/output_stream.h"
#include "engine/printable_name.h"

namespace {

EngineResult take_outcome(EngineState& s, OutputState::FinishingFile& f) {
  if (!f.active) return ok;
  OutputState& out = s.out;
  BackgroundWriter::Outcome o;
  if (!out.behind.finished(f.file, o)) {
    out.behind.wait_idle();
    (void)out.behind.finished(f.file, o);
  }
  f.active = 0;
  report_file_time_error(o.time_error);
  report_attribute_error(o.mode_error);
  // Closed now: what a file gets by its name.
  if (f.set_dos_attributes) report_attribute_error(sys::set_dos_attributes(f.path.data(), f.dos_attributes));
  if (o.have_id) out.written_files.add(o.id);
  if (o.writes_whole) return ok;
  // Asked as after a failed write in line, unless the run is stopping.
  if (out.disk_full_state < 2 && !may_continue_after_write_error(s, f.path.data())) out.disk_full_state = 2;
  std::fprintf(stderr, "error:  %s is incomplete (write error)\n", PrintableName(f.path.data()).c_str());
  return disk_full;
}

}  // namespace

void finish_output_behind(EngineState& s) {
  OutputState& out = s.out;
  auto& [earlier, last] = out.finishing;
  // The member loop has taken the one before the last; should it not have,
  // the two are taken in turn.
  if (earlier.active) (void)take_outcome(s, earlier);
  // Each record is whole before it is marked active (the interrupt
  // handler reads the active ones).
  if (last.active) {
    earlier.path = last.path;
    earlier.file = last.file;
    earlier.dos_attributes = last.dos_attributes;
    earlier.set_dos_attributes = last.set_dos_attributes;
    earlier.active = 1;
    last.active = 0;
  }
  BackgroundWriter::Finish finish;
  finish.set_time = member_file_time(s, finish.time);
  if (const auto mode = permissions_to_set(s)) {
    finish.set_mode = true;
    finish.mode = *mode;
  }
  last.path = s.member.member_name;
  last.file = out.behind_file;
  const auto attributes = member_dos_attributes(s);
  last.set_dos_attributes = attributes.has_value();
  last.dos_attributes = attributes.value_or(0);
  last.active = 1;
  out.writing_behind = false;
  out.finishing_behind = false;
  out.behind.finish_file(out.output.release(), finish);
}

EngineResult take_finished_output(EngineState& s, FinishingFiles which) {
  auto& [earlier, last] = s.out.finishing;
  EngineResult result = take_outcome(s, earlier);
  if (which == FinishingFiles::all) result = worse(result, take_outcome(s, last));
  return result;
}
