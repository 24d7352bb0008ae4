// mapname: a member's stored name becomes its output path (names_map.cpp).
//
// mapname walks the stored name component by component and builds the path
// through the checkdir functions (names_checkdir.h), which do everything
// that touches the disk.
#pragma once

#include "engine/engine_state.h"
#include "engine/map_result.h"

// Maps member_name to the output path in place. Returns ok, caution, leave,
// error, path_too_long, created_directory or volume_label.
MapResult mapname(EngineState& s);
