// Extracting or testing one member (the member loop's per-member step).
#pragma once

#include "engine/engine_state.h"

// Opens the output, runs the member's method, closes the output with its time
// and attributes and checks the CRC. Returns the member's result: ok, warning,
// format_error, no_memory_for_member or disk_full (output not created, or the
// user stopped after a write error).
EngineResult extract_or_test_member(EngineState& s);

// Creates the file named by member_name as the member's output: ok, or disk_full
// after its message.
EngineResult open_output_file(EngineState& s);
