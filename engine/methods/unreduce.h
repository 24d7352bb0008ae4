// Unreduce (methods 2 to 5: reduced with compression factor 1 to 4).
#pragma once

#include "engine/engine_state.h"
#include "engine/methods/method_result.h"

// Decodes the member up to its uncompressed size. Results:
//   ok
//   data_ended    the data ended 4096 bytes or more before the uncompressed
//                 size was reached: decoding stopped there, short
//   output_error  the last output run was not written (flush_output failed)
// Callers take every result as success: damaged or cut data decodes to wrong
// or missing bytes, which the CRC check reports, and a write failure is in
// disk_full_state. The output stays bounded: at most the uncompressed size
// plus one run (384 bytes) goes out.
MethodResult unreduce(EngineState& s);
