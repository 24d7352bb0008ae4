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
// `complete`: the member ended complete (a program that hears of its files
// late is told of the file with its outcome).
void finish_output_behind(EngineState& s, bool complete);

// Whether the program is told of each file as its outcome is taken: it
// hears of its files, and late (the engine only lets files of such a
// program, or of one that does not hear, go behind).
[[nodiscard]] bool tells_late(const EngineState& s);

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
// files before it are finishing, it joins them (joined), so that it goes
// with them when the answer to a failed write among them is to stop; when
// that answer came already, the file is removed (removed).
enum class InLineFile { alone, joined, removed };
InLineFile note_file_written_in_line(EngineState& s);

// For the file that just joined the finishing files: the program that hears
// of its files late is told of it in its turn, with what is given here.
void tell_with_finishing_files(EngineState& s, const OutputState::FileNews& news);

// Waits for every file the writer is finishing and takes its outcome,
// leaving the result for the member loop's next take_finished_output.
void wait_for_finishing_files(EngineState& s);

// True when the member's file may go behind the decoder: the writer has
// room for it. A writer that keeps falling behind has no processor of its
// own: after a few members it is waited for once, and the next few hundred
// members are written in line.
[[nodiscard]] bool behind_has_room(EngineState& s);
