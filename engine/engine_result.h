// Result codes of the extraction engine.
//
// Every engine operation that can fail returns one of these values: ok is
// success and a larger value is worse, so results of several steps combine by
// taking the larger one (`worse`). Callers outside the engine (the installer,
// the `unpak` exit status) see them as plain integers.
//
// Name mapping (mapname and the checkdir family) answers in the same values,
// with meanings of its own that the member loop interprets: the map_ names
// below are those meanings, two of them on codes no other result uses.
#pragma once

enum [[nodiscard]] EngineResult : int {
  ok = 0,                    // success
  warning = 1,               // warnings, no fatal error
  format_error = 2,          // error in the archive's structure; processing went on
  corrupt_archive = 3,       // severe structural error; archive or member abandoned
  no_memory = 4,             // the engine's buffers could not be allocated
  no_memory_for_member = 5,  // a decompression method ran out of memory for one member
  no_archive = 9,            // archive not found, or no end-of-central-directory record
  bad_options = 10,          // option error; the usage summary was printed
  unsupported_archive = 11,  // one part of a multi-disk archive
  disk_full = 50,            // an output file could not be created or written
  unexpected_end = 51,       // the archive ended before a structure was complete
  is_directory = 76,         // the archive name names a directory

  // Name mapping's results.
  map_caution = warning,             // the path can still be used
  map_leave = format_error,          // leave the member quietly (no directory allowed, a label set)
  map_error = corrupt_archive,       // leave the member with an error
  map_path_too_long = no_memory,     // a directory path beyond 258 characters
  map_no_memory = bad_options,       // the path buffers could not be allocated
  map_created_directory = 77,        // a directory member whose directory was created
  map_volume_label = 78,             // a volume label that is not to be restored
};

// The larger result wins.
[[nodiscard]] constexpr EngineResult worse(EngineResult a, EngineResult b) {
  return a > b ? a : b;
}
