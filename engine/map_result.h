// What name mapping answers (mapname and the checkdir family).
//
// Its own type, so that a mapping answer is never taken for an engine
// result by accident: the member loop and the option scan, its two callers,
// decide what each answer means for the member and convert it to an
// EngineResult where one leaves the engine (engine_result below).
#pragma once

#include "engine/engine_result.h"

enum class [[nodiscard]] MapResult {
  ok,                 // the path is ready
  caution,            // the path can still be used
  leave,              // leave the member quietly (no directory allowed, a label set)
  error,              // leave the member with an error (its message printed)
  path_too_long,      // a directory path beyond the limit
  created_directory,  // a directory member whose directory was created
  volume_label,       // a volume label that is not to be restored
  root_too_long,      // an extraction directory that leaves no room for a name
};

// The engine result of an answer, as the run's exit status has always
// reported it.
[[nodiscard]] constexpr EngineResult engine_result(MapResult r) {
  switch (r) {
    case MapResult::ok:
    case MapResult::created_directory:
    case MapResult::volume_label:
      return ok;
    case MapResult::caution:
      return warning;
    case MapResult::leave:
      return format_error;
    case MapResult::error:
      return corrupt_archive;
    case MapResult::path_too_long:
      return no_memory;
    case MapResult::root_too_long:
      return bad_options;
  }
  return corrupt_archive;
}
