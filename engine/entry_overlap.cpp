// Overlapping central entries (see entry_overlap.h).
//
// Sorted by start, a span overlaps an earlier one exactly when it starts
// before the largest end seen so far; then it also overlaps the span that
// holds that end. Marking both at every such step marks every span that
// overlaps any other: O(n log n) for the sort, one pass after it.
#include "engine/entry_overlap.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <span>
#include <utility>

#include "engine/archive_reader.h"
#include "engine/extra_field.h"
#include "engine/member_fields.h"
#include "engine/zip_format.h"
#include "engine/zipdir.h"
#include "platform/sys_file.h"

void mark_overlapping_spans(EntrySpan* spans, std::size_t count, std::uint8_t* flags) {
  std::sort(spans, spans + count, [](const EntrySpan& a, const EntrySpan& b) { return a.begin < b.begin; });
  std::size_t widest = 0;  // the span with the largest end so far
  for (std::size_t i = 1; i < count; ++i) {
    if (spans[i].begin < spans[widest].end) {
      // A range out of range keeps that flag: the more precise reason.
      if (flags[spans[i].entry] == 0) flags[spans[i].entry] = overlap_shared;
      if (flags[spans[widest].entry] == 0) flags[spans[widest].entry] = overlap_shared;
    }
    if (spans[i].end > spans[widest].end) widest = i;
  }
}

OverlapFlags find_overlapping_entries(EngineState& s) {
  constexpr std::uint64_t smallest_entry = 4 + zipfmt::central_header_size;
  const std::uint64_t room =
      static_cast<std::uint64_t>(std::max<std::int64_t>(s.archive.archive_length, 0)) / smallest_entry;
  const std::uint64_t entries = std::min(s.archive.end.entries_total, room);
  if (entries == 0) return {};
  std::unique_ptr<EntrySpan[]> spans(new (std::nothrow) EntrySpan[entries]);
  std::unique_ptr<std::uint8_t[]> flags(new (std::nothrow) std::uint8_t[entries]());
  if (!spans || !flags) return {};

  const ReaderMark start = reader_mark(s);
  const CentralHeader saved_header = s.member.central;
  // Stated offsets count from the archive's start, prefix_bytes after the
  // file's (fewer when bytes are missing in front).
  const std::int64_t prefix = s.archive.prefix_bytes;
  const std::uint64_t data_limit =
      prefix >= 0
          ? static_cast<std::uint64_t>(std::max<std::int64_t>(s.archive.archive_length - prefix, 0))
          : static_cast<std::uint64_t>(s.archive.archive_length) + static_cast<std::uint64_t>(-prefix);
  std::uint64_t count = 0;  // entries read
  std::uint64_t used = 0;   // spans recorded
  for (; count < entries; ++count) {
    std::array<std::uint8_t, 4> signature{};
    if (!read_whole_block(s, signature.data(), 4) ||
        !zipfmt::has_signature(signature.data(), zipfmt::central_sig_bytes) || read_central_header(s) != ok)
      break;
    const CentralHeader& c = s.member.central;
    // A zip64 entry's offset and size are in its extra field; one whose
    // block is missing is left out here (the walk reports it).
    Zip64Values v{c.uncompressed_size, c.compressed_size, c.local_offset, c.disk_start};
    bool known = true;
    if (central_has_zip64_marker(c)) {
      if (read_string_field(s, c.name_length, field_skip) != ok ||
          read_string_field(s, c.extra_length, field_extra) != ok ||
          read_string_field(s, c.comment_length, field_skip) != ok)
        break;
      const Zip64Wanted wanted{
          c.uncompressed_size == zipfmt::zip64_marker32, c.compressed_size == zipfmt::zip64_marker32,
          c.local_offset == zipfmt::zip64_marker32, c.disk_start == zipfmt::zip64_marker16};
      const std::span<const std::uint8_t> extra{s.member.extra_field.get(),
                                                s.member.extra_field ? s.member.extra_field_length : 0u};
      known = zip64_read_extra(extra, wanted, v) != Zip64Extra::missing;
    } else {
      const unsigned fields = unsigned{c.name_length} + c.extra_length + c.comment_length;
      if (read_string_field(s, fields, field_skip) != ok) break;
    }
    if (!known) continue;
    // Every sum checked: a size near 2^64 would wrap the range to nothing
    // and pass any comparison. A range that starts inside the file but
    // ends beyond it is out of range, and still takes part in the overlap
    // check up to the file's end; one that starts beyond the end is left to
    // the member loop, which cannot find its local header.
    std::uint64_t end = 0;
    if (__builtin_add_overflow(v.local_offset, zipfmt::local_header_size + 4, &end) ||
        __builtin_add_overflow(end, v.compressed_size, &end) || end > data_limit) {
      if (v.local_offset >= data_limit) continue;
      flags[count] = overlap_out_of_range;
      end = data_limit;
    }
    spans[used].begin = v.local_offset;
    spans[used].end = end;
    spans[used].entry = count;
    ++used;
  }
  // Back to the first central header, as the member loop expects it.
  // A failure (the file shrank or could not be read) has said so.
  (void)reader_return(s, start);
  s.member.central = saved_header;

  mark_overlapping_spans(spans.get(), used, flags.get());
  if (std::find_if(flags.get(), flags.get() + entries, [](std::uint8_t f) { return f != 0; }) ==
      flags.get() + entries)
    return {};
  return {std::move(flags), entries};
}
