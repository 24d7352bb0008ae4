// File times and attributes of extracted members.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/engine_state.h"
#include "platform/sys_fsops.h"

// The local header's MS-DOS date and time as a UTC file time in out; false
// when the date and time do not convert (after its message).
[[nodiscard]] bool member_file_time(EngineState& s, sys::FileTime& out);

// The permission bits a member made on Unix gets where files have them (its
// own, less the umask); none for every other member.
[[nodiscard]] std::optional<unsigned> member_unix_permissions(const EngineState& s);

// The permissions to set on the member's open file: its Unix permissions
// (member_unix_permissions) unless the file was created with them.
[[nodiscard]] std::optional<unsigned> permissions_to_set(const EngineState& s);

// The messages for a failure to set a file's time or its attributes (a
// system error code; nothing for 0).
void report_file_time_error(int error);
void report_attribute_error(int error);

// Gives the member's output file, still open, the member's time and, for a
// member made on Unix where files have permission bits, its permissions;
// then closes it. Problems are reported as messages only.
void finish_output_file(EngineState& s);

// The MS-DOS attributes (the low seven bits) a member's file gets once it
// has its final name: none for a member that gets Unix permissions, and
// none for archive alone, which every file the engine creates (a new file
// or the temporary one renamed over an old) has from its creation.
[[nodiscard]] std::optional<unsigned> member_dos_attributes(const EngineState& s);

// Once the file has its final name: its member_dos_attributes. Problems
// are reported as messages only.
void apply_dos_attributes(EngineState& s);

// MS-DOS date and time as seconds since 1970, read as UTC (no time zone).
[[nodiscard]] std::int64_t dos_date_time_seconds(unsigned date, unsigned time);

// The member-time side of the "is the existing file older" comparison:
// dos_date_time_seconds plus the time-zone state's extra bias.
[[nodiscard]] std::int64_t dos_time_to_seconds(unsigned date, unsigned time);
