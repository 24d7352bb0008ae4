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
// An entry whose range runs past the end of the archive file (or whose sum
// of offset and size wraps around 2^64) is marked as out of range: its
// stated size is a lie as well, and decoding it could only read the bytes
// of other entries or nothing.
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
#include <utility>

#include "engine/engine_state.h"

struct EntrySpan {
  std::uint64_t begin = 0;  // local header offset as stated
  std::uint64_t end = 0;    // one past the end of the data, at least
  std::uint64_t entry = 0;  // position in the central directory
};

// Values of an entry's flag.
inline constexpr std::uint8_t overlap_shared = 1;        // its range meets another entry's
inline constexpr std::uint8_t overlap_out_of_range = 2;  // its range runs past the archive's end

// Sets flags[span.entry] to overlap_shared for every span that overlaps another one.
// spans (count of them) is sorted on the way; flags has one byte per entry.
void mark_overlapping_spans(EntrySpan* spans, std::size_t count, std::uint8_t* flags);

// One flag per central entry that the file has room for, set for the
// entries that overlap another or run past the archive's end. Empty when
// none do.
class OverlapFlags {
 public:
  OverlapFlags() = default;
  OverlapFlags(std::unique_ptr<std::uint8_t[]> flags, std::uint64_t count)
      : flags_(std::move(flags)), count_(count) {}
  // The entry's flag: 0, overlap_shared or overlap_out_of_range.
  [[nodiscard]] std::uint8_t flag(std::uint64_t entry) const {
    return flags_ && entry < count_ ? flags_[entry] : 0;
  }
  [[nodiscard]] bool overlaps(std::uint64_t entry) const { return flag(entry) != 0; }

 private:
  std::unique_ptr<std::uint8_t[]> flags_;
  std::uint64_t count_ = 0;
};

// Reads the central directory from the reader's position (the first central
// header) and leaves the reader where it was. The stated entry count is
// bounded by what the file can hold (a central entry takes at least 46
// bytes), so a forged count costs no memory. No flags when no entries
// overlap, or when the walk could not be made (the member loop then reports
// what is wrong).
[[nodiscard]] OverlapFlags find_overlapping_entries(EngineState& s);
