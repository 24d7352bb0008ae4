// Inflate's output area: the runs passed on, the slide, and the ring left in
// output_window for the next member.
#include "engine/methods/inflate_output.h"

#include <cstring>

#include "engine/output_stream.h"

void inflate_output_start(EngineState& s) {
  InflateState& st = s.inflate;
  st.area_pos = inflate_history;
  st.area_passed = inflate_history;
  st.area_valid = inflate_history;
  st.area_dropped = 0;
}

namespace {

// Every whole 32 KiB waiting goes on in one run: one write, one CRC pass.
// Inflate does not stop on a failed write: member extraction reads
// disk_full_state after it returns.
void pass_whole_windows(EngineState& s) {
  InflateState& st = s.inflate;
  const unsigned whole = (st.area_pos - st.area_passed) / output_window_size * output_window_size;
  if (whole == 0) return;
  (void)flush_output(s, st.area.data() + st.area_passed, whole, 0);
  st.area_passed += whole;
}

}  // namespace

void inflate_output_settle(EngineState& s) {
  InflateState& st = s.inflate;
  // Output gathers until the room is used up, so that it goes on in runs of
  // up to 128 KiB rather than once per input block.
  if (st.area_pos - st.area_passed >= inflate_room || st.area_pos > inflate_area_slide_at) pass_whole_windows(s);
  if (st.area_pos > inflate_area_slide_at) {
    // The member has made more than 32 KiB, all of it history now; what
    // waits to be passed on lies within the last 32 KiB.
    const unsigned shift = st.area_pos - inflate_history;
    std::memmove(st.area.data(), st.area.data() + shift, inflate_history);
    st.area_pos -= shift;
    st.area_passed -= shift;
    st.area_dropped += shift;
    st.area_valid = 0;
  }
}

void inflate_load_history(EngineState& s) {
  InflateState& st = s.inflate;
  // Only before the first slide: after it the whole history is the member's.
  if (st.area_valid == 0) return;
  std::memcpy(st.area.data(), s.out.output_window.data(), inflate_history);
  st.area_valid = 0;
}

void inflate_output_finish(EngineState& s, bool pass_on) {
  InflateState& st = s.inflate;
  inflate_output_settle(s);
  pass_whole_windows(s);
  if (pass_on && st.area_pos > st.area_passed) {
    (void)flush_output(s, st.area.data() + st.area_passed, st.area_pos - st.area_passed, 0);
    st.area_passed = st.area_pos;
  }

  // A ring would have put output byte i at i mod 32768.
  const std::uint64_t produced = st.area_dropped + (st.area_pos - inflate_history);
  const auto ring_end = static_cast<unsigned>(produced % output_window_size);
  std::uint8_t* const ring = s.out.output_window.data();
  if (produced < output_window_size) {
    std::memcpy(ring, st.area.data() + inflate_history, ring_end);
  } else {
    const std::uint8_t* const last = st.area.data() + st.area_pos - output_window_size;
    std::memcpy(ring + ring_end, last, output_window_size - ring_end);
    std::memcpy(ring, last + output_window_size - ring_end, ring_end);
  }
  st.window_pos = ring_end;
}
