// What a member's extra field adds to its header, applied once the name and
// extra field have been read: the zip64 values of the sizes, offset and disk
// that the header marks, and the name as UTF-8.
//
// The central directory walks (extraction, listing, report) call these after
// reading a central header's name and extra field; the member loop calls
// them again for the local header. A header that marks a field as zip64
// without a zip64 value for it is damaged: its member is left out with a
// message, and the walk goes on.
#pragma once

#include "engine/engine_state.h"

// True when one of the header's size, offset or disk fields holds its zip64 marker.
[[nodiscard]] bool central_has_zip64_marker(const CentralHeader& h);

// The central header's zip64 values into s.member.central; ok, or
// format_error after "%s:  zip64 extended information missing or too short\n".
[[nodiscard]] EngineResult central_apply_zip64(EngineState& s);

// The local header's sizes: zip64 values where it marks them (from its own
// zip64 block, else the central directory's), then the compressed byte count
// and expected output size of the member's data.
void local_apply_zip64(EngineState& s);

// Rewrites s.member.member_name as UTF-8 where the header's flags (bit 11),
// the member's host and its Unicode path field say how (see name_encoding.h).
void member_name_finish(EngineState& s, unsigned header_flags);
