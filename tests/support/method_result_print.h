// Prints a decoder's result by its name in test failure messages
// (googletest finds PrintTo next to the type).
#pragma once

#include <ostream>

#include "engine/methods/method_result.h"

// Returns each enumerator's own spelling, so a failed expectation shows "bad_tree" rather than a
// bare number; with no default label, a compiler can warn when an enumerator is left out of the
// switch.
inline const char* method_result_name(MethodResult r) {
  switch (r) {
    case MethodResult::ok:
      return "ok";
    case MethodResult::bad_data:
      return "bad_data";
    case MethodResult::bad_block_type:
      return "bad_block_type";
    case MethodResult::oversubscribed:
      return "oversubscribed";
    case MethodResult::incomplete_code:
      return "incomplete_code";
    case MethodResult::table_too_large:
      return "table_too_large";
    case MethodResult::no_memory:
      return "no_memory";
    case MethodResult::bad_tree:
      return "bad_tree";
    case MethodResult::size_mismatch:
      return "size_mismatch";
    case MethodResult::data_ended:
      return "data_ended";
    case MethodResult::output_error:
      return "output_error";
    case MethodResult::not_built:
      return "not_built";
  }
  // Reached only by a value outside the listed enumerators, such as one cast from an integer.
  return "(not a MethodResult)";
}

inline void PrintTo(MethodResult r, std::ostream* out) { *out << method_result_name(r); }
