// The question after a failed write to a file: go on or stop.
#pragma once

#include "engine/engine_state.h"

// Asks on standard error whether to go on after a failed write to the file
// at `path` and reads the answer from standard input: true when it is to go
// on. No reply (end of input) is no.
[[nodiscard]] bool may_continue_after_write_error(EngineState& s, const char* path);
