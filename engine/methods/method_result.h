// Results of the decompression methods and of the decoding-table builder they
// share.
//
// Every decoder (inflate, explode, unshrink, unreduce) and build_decode_table
// answer in this one enumeration; each documents which of the values it can
// give. Member extraction (run_method) turns a method's result into the
// member's EngineResult and its message. The values carry no order and no
// numbers: they are compared by name only.
#pragma once

enum class [[nodiscard]] MethodResult {
  ok,                // decoded completely (a table: built from a complete code set)
  bad_data,          // an invalid code, a code set that cannot be used, a length check that
                     // fails, or data that ended well before the uncompressed size
  bad_block_type,    // inflate: a block of the reserved type 3
  oversubscribed,    // a code set that over-subscribes its code space; no table built
  incomplete_code,   // build_decode_table: built from an incomplete code set, the caller
                     // must release the table
  table_too_large,   // build_packed_table: the levels do not fit the caller's array
  no_memory,         // a decoding table or a buffer could not be allocated
  bad_tree,          // explode: a tree description passes its symbol count or falls short of it
  size_mismatch,     // explode: decoded completely, but took a different number of compressed
                     // bytes than the member's compressed size (see used_compressed)
  data_ended,        // unreduce: the data ended long before the uncompressed size; output is short
  output_error,      // unreduce: the last output run was not written (flush_output failed)
  not_built,         // the decoder is not part of this program: the method counts as unknown
};
