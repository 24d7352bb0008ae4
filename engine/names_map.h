// mapname: a member's stored name becomes its output path (names_map.cpp).
//
// mapname walks the stored name component by component and builds the path
// through the checkdir functions (names_checkdir.h), which do everything
// that touches the disk.
#pragma once

#include "engine/engine_state.h"

// Maps member_name to the output path in place. Returns
// ok, map_caution, map_leave, map_error, map_path_too_long, map_no_memory,
// map_created_directory or map_volume_label.
[[nodiscard]] EngineResult mapname(EngineState& s);
