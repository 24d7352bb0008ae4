// Central entries whose data ranges overlap.
//
// A well-formed archive stores each member's local header and data once, one
// after the other. Entries that share bytes (sixteen entries pointing at one
// member, or one entry whose stated data runs over the next member's header)
// make the same compressed bytes decode again and again: a few kilobytes of
// archive can claim gigabytes of output. Before the member loop decodes
// anything, the central directory is read once more and every entry whose
// range meets another's is marked, so that all of them are refused: the
// archive does not say which of them is real.
//
// An entry's range is its local header offset up to the end of its data,
// counted without the local name and extra field (which the directory does
// not state): 30 + compressed size bytes. That is never more than the entry
// really takes, so well-formed archives never meet the check, whatever their
// data descriptors and local extra fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/engine_state.h"

struct EntrySpan {
  std::uint64_t begin = 0;  // local header offset as stated
  std::uint64_t end = 0;    // one past the end of the data, at least
  std::uint32_t entry = 0;  // position in the central directory
};

// Sets flags[span.entry] to 1 for every span that overlaps another one.
// spans (count of them) is sorted on the way; flags has one byte per entry.
void mark_overlapping_spans(EntrySpan* spans, std::size_t count, std::uint8_t* flags);

// Reads the central directory from the reader's position (the first central
// header) and leaves the reader where it was. Returns one flag per entry,
// set for the entries that overlap another; null when none do, or when the
// walk could not be made (the member loop then reports what is wrong).
[[nodiscard]] std::unique_ptr<std::uint8_t[]> find_overlapping_entries(EngineState& s);
