// The central-directory walker: the one place that reads a central header's
// signature and fields, derives the member's host and name flags, and checks
// that the end record follows the last header. Extraction (extract_members),
// the listing (list_members) and the report (report_members) each walk the
// directory through it, forwards, with the reader standing on the first
// header; each reads or skips the name, extra field and comment itself, since
// what it does with them differs.
//
// The three walks differ in a few details of their messages and names, kept
// as they are (ZipdirWalk): the report shows names as stored and prints no
// advice text; the listing prints no advice after the end-record note; and
// extraction gives that note even when the directory ended early.
#pragma once

#include "engine/engine_state.h"

enum class ZipdirWalk {
  extraction,  // extract_members
  listing,     // list_members
  report,      // report_members
};

// Reads the 42 bytes after a central signature into s.member.central: ok, or
// unexpected_end when the archive ends inside the header.
[[nodiscard]] EngineResult read_central_header(EngineState& s);

// The next central header: its signature (number counts from 0 in the
// message), its fields, and current_member's host with its lowercase and
// volume-label flags. Returns ok, unexpected_end (the directory ended) or
// corrupt_archive (no central signature, after its message).
[[nodiscard]] EngineResult zipdir_next_header(EngineState& s, unsigned number, ZipdirWalk walk);

// After the last header: the end record's signature must follow. Returns ok,
// warning (after the note) or unexpected_end (nothing more to read).
[[nodiscard]] EngineResult zipdir_check_end(EngineState& s, ZipdirWalk walk);
