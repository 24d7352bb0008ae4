// Unshrink (method 1): dynamic LZW with 9- to 13-bit codes and partial clearing.
#pragma once

#include "engine/engine_state.h"
#include "engine/methods/method_result.h"

// Decodes until the member's compressed data runs out. Results:
//   ok
//   bad_data   a code width beyond 13, or a string longer than 8192 bytes (a
//              prefix chain that loops ends up here too): damage that would
//              leave the code tables. The caller reports it as "invalid
//              compressed data for unshrink format" (quiet: "invalid compressed
//              (shrunk) data for " and the member name) with member result
//              format_error.
//   no_memory  conversion_buffer could not be allocated; nothing decoded
// The output decoded before damage has gone through flush_output in whole
// 65536-byte runs; the last partial run is dropped, as with the other
// decoders' failures.
MethodResult unshrink(EngineState& s);
