// The member loop's side of the writer thread (background_writer.h): a new
// file whose every check is done is handed to the thread to finish, and
// what became of it is taken back before anything depends on it.
//
// Outcomes are taken in the order the files were handed over: after each
// member those the writer has finished, before an existing file is looked at
// and at the run's end all of them. Failures are reported then, under the
// file's own name: a failed write with the disk-full question (none once the
// run is stopping) and the file said to be incomplete, a time or attributes
// not set with their usual messages; the file's identity joins the run's
// written files. The answer "no" stops the run as it would have at the
// failed write itself: the files made after that one are removed.
#pragma once

#include "engine/engine_state.h"

// Hands the member's output file to the writer to be finished (its time,
// permissions and closing); the member's output is the writer's from here.
void finish_output_behind(EngineState& s);

// Which finishing files take_finished_output takes.
enum class FinishingFiles {
  finished,  // those the writer has finished, without waiting (after a member)
  all,       // every one, waiting for the writer (before a look at an existing file; at the run's end)
};

// Takes the outcome of the files the writer was given to finish: ok, or
// disk_full when one is incomplete. The answer "no" to the disk-full
// question sets disk_full_state to stop the run.
EngineResult take_finished_output(EngineState& s, FinishingFiles which);

// After a new file that could have gone behind was written in line: while
// files before it are finishing, it joins them, so that it goes with them
// when the answer to a failed write among them is to stop.
void note_file_written_in_line(EngineState& s);

// Waits for every file the writer is finishing and takes its outcome,
// leaving the result for the member loop's next take_finished_output.
void wait_for_finishing_files(EngineState& s);

// True when the member's file may go behind the decoder: the writer has
// room for it. A writer that keeps falling behind has no processor of its
// own: after a few members it is waited for once, and the next few hundred
// members are written in line.
[[nodiscard]] bool behind_has_room(EngineState& s);
