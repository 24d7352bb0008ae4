// The archive loop: process_archives walks the names the archive argument
// expands to; for each one process_archive finds the end-of-central-directory
// record, checks and corrects the offsets it states and hands the central
// directory to the listing, the report or the member loop. The archive is
// read through the archive reader (archive_reader.h).
#pragma once

#include <cstdint>

#include "engine/engine_state.h"

// Search length of the end record in extraction mode (a comment of up to
// 65535 bytes plus the record, with some room).
inline constexpr std::int64_t end_search_length = 66000;

// The run's combined result over every archive name; releases the run's buffers.
[[nodiscard]] EngineResult process_archives(EngineState& s);

// Processes s.archive.current_archive. With last_chance 0 a missing file is
// silent and gives no_archive so that the caller may retry with ".zip".
[[nodiscard]] EngineResult process_archive(EngineState& s, int last_chance);

// Looks for the end record at most search_length bytes from the end of the
// file: ok (record read), format_error (not found) or unexpected_end.
[[nodiscard]] EngineResult find_end_record(EngineState& s, std::int64_t search_length);

// Shows the archive comment when asked to; ok, or warning when it was cut short.
[[nodiscard]] EngineResult show_archive_comment(EngineState& s);

// "arcinfo" in report mode, else "unpak": the program name in messages.
[[nodiscard]] const char* engine_program_name(const EngineState& s);
