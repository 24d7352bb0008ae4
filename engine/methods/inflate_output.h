// Inflate's output area (see inflate_state.h): where a member's output goes,
// when it is passed on to flush_output, and the history its matches reach.
#pragma once

#include <algorithm>

#include "engine/engine_state.h"

static_assert(inflate_history == output_window_size, "the history is one ring's worth");

// Positions above this are slid down by inflate_output_settle; a step that
// starts at or below it writes at most 258 bytes (and the fast path's copies
// at most inflate_copy_margin more), which the area holds.
inline constexpr unsigned inflate_area_slide_at = inflate_history + inflate_room;
static_assert(inflate_area_slide_at + 258 + inflate_copy_margin <= inflate_area_size);

// A member starts: nothing written, nothing passed on, no history loaded.
void inflate_output_start(EngineState& s);

// After each step: once the room is used up, passes every full 32768 bytes
// on in one run and slides the area. Afterwards area_pos <=
// inflate_area_slide_at.
void inflate_output_settle(EngineState& s);

// A match reaches before the member's first byte: the bytes there are what
// output_window holds, as in a ring that starts at its position 0.
void inflate_load_history(EngineState& s);

// The member ends: the full windows go on, and the partial last one too when
// `pass_on` (not after a failure); output_window is left holding the last
// 32 KiB at the places a ring would have put them, and window_pos where the
// ring's position would be.
void inflate_output_finish(EngineState& s, bool pass_on);

// Bytes that may be written from area_pos on before the next settle (at
// least 1 after a settle): the whole room, so that the decoder's fast loop
// runs long and the output goes on in runs of up to 128 KiB.
[[nodiscard]] inline unsigned inflate_output_room(const InflateState& st) {
  return inflate_area_slide_at + 1 - st.area_pos;
}
