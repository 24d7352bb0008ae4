// Inflate (zip method 8): decodes one deflate stream from the member's
// compressed data (read_byte) into output_window, handing full windows and
// the final partial one to flush_output.
#pragma once

#include "engine/engine_state.h"
#include "engine/methods/method_result.h"

// Results: ok, bad_data, bad_block_type (block type 3), oversubscribed (a code
// set of a block), no_memory. "(incomplete l-tree)  " / "(incomplete d-tree)  "
// go to standard error unless quiet.
MethodResult inflate(EngineState& s);

// Forgets the cached fixed-block tables (end of every engine run); the next
// fixed block builds them again.
void release_fixed_tables(EngineState& s);

// Passes the full window on; inflate does not stop on write failures (member
// extraction reads disk_full_state afterwards). For the code decoder.
void inflate_flush_window(EngineState& s, unsigned count);
