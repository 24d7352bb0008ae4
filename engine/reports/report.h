// Report mode (the `arcinfo` name, or -Z): the per-archive report called from
// the archive loop (its options: report_options.h).
#pragma once

#include <cstdint>

#include "engine/engine_state.h"

// The report header after the end record was found; a result above 1 ends the archive.
EngineResult report_header(EngineState& s);

// The report of the archive's members, with the reader on the first central header.
EngineResult report_members(EngineState& s);

// One member, with the central header read and the name in member_name: a
// line of formats 3 to 5, or the field-by-field report of format 10. Both
// read or skip the member's extra field and comment; the result is the worst
// header-field result (0 or 1) or an early result above 1.
EngineResult report_member_line(EngineState& s);
EngineResult report_member_detail(EngineState& s);

// The totals line of -t: member count, sums of uncompressed and compressed sizes.
void print_report_totals(unsigned count, std::uint64_t uncompressed, std::uint64_t compressed);
