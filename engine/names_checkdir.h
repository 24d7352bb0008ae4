// checkdir: the output path under construction, and everything in name
// mapping that touches the disk (names_checkdir.cpp).
//
// The extraction root is set once per run and forgotten at its end. A
// member's path is begun, given its directory components one by one (each
// created when missing) and its file name, and then taken out. Two paths are
// built side by side: name_path from the names as stored, used for the file
// system's acceptance test and the length limits, and disk_path, in which a
// component the file system refuses is replaced by its 8.3 form.
#pragma once

#include "engine/engine_state.h"
#include "engine/map_result.h"

// The extraction directory (-d), modified in place (a trailing '/' is cut);
// created when missing and create_directories is set. Returns ok, leave
// (missing and not to be created), error, or root_too_long for a directory
// that leaves no room for a name within the path limit (nothing is created
// then).
MapResult checkdir_set_root(EngineState& s, char* directory);

// Forgets the extraction directory; end of every run.
void checkdir_end(EngineState& s);

// Starts a member's path: ok, caution or volume_label.
MapResult checkdir_begin(EngineState& s);

// One directory component, created when missing: ok, leave, error or
// path_too_long.
MapResult checkdir_add_dir(EngineState& s, const char* component);

// The file-name component: ok, or path_too_long (after its message) when
// the path would pass path_limit characters; a name is never cut.
MapResult checkdir_add_name(EngineState& s, const char* name);

// Copies the path begun last into out (member_name_size bytes): ok, or
// path_too_long when it does not fit (out unchanged).
MapResult checkdir_take_path(EngineState& s, char* out);

// Appends the 8.3 form of component at *end and moves *end to its terminating zero.
void shorten_component(const char* component, char** end);
