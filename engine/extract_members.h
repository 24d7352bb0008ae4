// Extraction and test mode: the per-archive member loop and its helpers.
#pragma once

#include "engine/engine_state.h"

// Walks the central directory (the reader stands on its first header),
// extracts or tests the selected members; returns the archive's result.
EngineResult extract_members(EngineState& s);

// Checks the member whose central header was just read: true keeps it, false
// skips it (after its message).
[[nodiscard]] bool select_member(EngineState& s);

// Reads the local header after its signature and prepares the compressed-data
// reader; ok or unexpected_end.
EngineResult read_local_header(EngineState& s);

// What lies at a member's output path, against the member's time.
enum class ExistingFile {
  absent,     // no file at the path
  older,      // a file older than the member
  not_older,  // a file as new as the member or newer
};
[[nodiscard]] ExistingFile check_existing(EngineState& s, const char* path);

// Sets the current member's file attributes from its central header.
void member_file_attributes(EngineState& s);
