// Explode (method 6, "imploded"): literals and matches over an 8 KiB or 4 KiB
// distance range, coded with Shannon-Fano trees sent ahead of the data.
#pragma once

#include "engine/engine_state.h"
#include "engine/methods/method_result.h"

// Decodes the member up to its uncompressed size (expected_output_size). The
// last match is copied whole, so at most 320 bytes more than that size go
// to flush_output. Results:
//   ok
//   bad_data        an invalid code, a tree whose code set is incomplete, or data
//                   that ended more than 4096 bytes before the uncompressed size
//   oversubscribed  a tree's code set is over-subscribed
//   no_memory       a decoding table could not be allocated
//   bad_tree        a tree description passes its symbol count or falls short of it
//   size_mismatch   decoded completely, but used a different number of compressed
//                   bytes than the member's compressed size: used_compressed holds
//                   the compressed bytes the data actually took
// On bad_data, oversubscribed, no_memory and bad_tree the last partial window
// is dropped.
MethodResult explode(EngineState& s);

// First-level width of the distance table: members of more than 200000
// compressed bytes have enough matches to pay for the wider table.
[[nodiscard]] constexpr unsigned explode_distance_lookup_bits(long compressed_size) {
  return compressed_size > 200000 ? 8 : 7;
}
