// Inflate (zip method 8): decodes one deflate stream from the member's
// compressed data (read_byte), handing its output to flush_output in runs of
// 32768 bytes and a final partial one; output_window is left holding the last
// 32 KiB as a 32 KiB ring would, for the next member's matches.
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
