// Zip64 locator and end record (see zip64_records.h).
#include "engine/zip64_records.h"

#include <array>
#include <cstring>

#include "engine/zip_format.h"

bool zip64_parse_locator(std::span<const std::uint8_t> bytes, Zip64Locator& out) {
  using namespace zipfmt;
  // The length test comes first, so has_signature never reads past the end of a span shorter than
  // the 20-byte locator.
  if (bytes.size() < zip64_locator_size || !has_signature(bytes.data(), zip64_locator_sig_bytes))
    return false;
  const std::uint8_t* p = bytes.data();
  out.end_disk = read_le32(p + z64loc_end_disk);
  out.end_offset = read_le64(p + z64loc_end_offset);
  out.disk_count = read_le32(p + z64loc_disk_count);
  return true;
}

bool zip64_parse_end_record(std::span<const std::uint8_t> bytes, Zip64EndRecord& out) {
  using namespace zipfmt;
  if (bytes.size() < zip64_end_record_size || !has_signature(bytes.data(), zip64_end_sig_bytes))
    return false;
  const std::uint8_t* p = bytes.data();
  out.record_size = read_le64(p + z64end_record_size);
  // Each version field is two single bytes, the version and then the host, so they are taken one
  // by one rather than read as one 16-bit value.
  out.version_made = p[z64end_version_made];
  out.host_made = p[z64end_version_made + 1];
  out.version_needed = p[z64end_version_needed];
  out.host_needed = p[z64end_version_needed + 1];
  out.this_disk = read_le32(p + z64end_this_disk);
  out.dir_start_disk = read_le32(p + z64end_dir_start_disk);
  out.entries_this_disk = read_le64(p + z64end_entries_this_disk);
  out.entries_total = read_le64(p + z64end_entries_total);
  out.dir_size = read_le64(p + z64end_dir_size);
  out.dir_offset = read_le64(p + z64end_dir_offset);
  return true;
}

bool zip64_find_records(std::int64_t end_record_offset, Zip64ReadAt read_at, void* context,
                        Zip64Records& out) {
  using namespace zipfmt;
  constexpr auto locator_size = static_cast<std::int64_t>(zip64_locator_size);
  constexpr auto record_size = static_cast<std::int64_t>(zip64_end_record_size);
  // The locator needs its 20 bytes in front of the classic end record, so an end record nearer the
  // start of the file than that means there are no zip64 records.
  if (end_record_offset < locator_size) return false;
  // One 56-byte buffer serves both reads; the locator fills only its first 20 bytes.
  std::array<std::uint8_t, zip64_end_record_size> b{};
  const std::int64_t locator_offset = end_record_offset - locator_size;
  if (!read_at(context, locator_offset, b.data(), zip64_locator_size) ||
      !zip64_parse_locator(std::span(b).first(zip64_locator_size), out.locator))
    return false;
  out.locator_offset = locator_offset;
  // The record's fixed 56 bytes must end where the locator starts, so in_front is the latest
  // offset the record can have.
  const std::int64_t in_front = locator_offset - record_size;
  // The stated offset is tried first, and in_front second. Example: a classic end record at 1000
  // puts the locator at 980 and in_front at 924. With a 300-byte stub in front, the stated 624
  // fails the signature test, so 924 is read and accepted. A stated offset beyond 924 is never
  // tried.
  const std::int64_t candidates[2] = {out.locator.end_offset <= static_cast<std::uint64_t>(in_front)
                                          ? static_cast<std::int64_t>(out.locator.end_offset)
                                          : -1,
                                      in_front};
  // When both candidates are the same offset, a failed read there is made a second time.
  for (const std::int64_t at : candidates) {
    if (at < 0) continue;
    if (read_at(context, at, b.data(), zip64_end_record_size) && zip64_parse_end_record(b, out.record)) {
      out.record_offset = at;
      return true;
    }
  }
  return false;
}
