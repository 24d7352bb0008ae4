// The member loop's side of the writer thread (background_writer.h): a new
// file whose every check is done is handed to the thread to finish, and
// what became of it is taken back before anything depends on it.
//
// The member loop takes the earlier file's outcome after each member, so at
// most two files are finishing: the member's own and the one before it.
// Failures are reported when an outcome is taken, under the file's own name:
// a failed write with the disk-full question (none once the run is stopping)
// and the file said to be incomplete, a time or attributes not set with their
// usual messages; the file's identity joins the run's written files.
#pragma once

#include "engine/engine_state.h"

// Hands the member's output file to the writer to be finished (its time,
// permissions and closing); the member's output is the writer's from here.
void finish_output_behind(EngineState& s);

// Which finishing files take_finished_output waits for.
enum class FinishingFiles {
  earlier,  // all but the last one handed over (the member loop, after a member)
  all,      // every one (before a look at an existing file; at the run's end)
};

// Waits for the files the writer is finishing and takes their outcome: ok,
// or disk_full when one is incomplete. The answer "no" to the disk-full
// question sets disk_full_state to stop the run.
EngineResult take_finished_output(EngineState& s, FinishingFiles which);
