// The zip64 parts of the detailed report (see report_zip64.h).
#include "engine/reports/report_zip64.h"

#include <cstdio>

#include "engine/reports/report_format.h"
#include "engine/zip_format.h"

namespace {

using ull = unsigned long long;

// "  label:" padded to the column of the report's values.
void line_offset(const char* label, ull value, const char* unit) {
  // Each offset is printed twice, in decimal and as at least eight uppercase hex digits with an
  // "h": 4096 becomes "4096 (00001000h)".
  std::printf("  %-50s%llu (%.8llXh)%s\n", label, value, value, unit);
}

void line_count(const char* label, ull value, const char* unit) {
  std::printf("  %-50s%llu%s\n", label, value, unit);
}

// Disk numbers get the word "disk" before them and no unit after.
void line_disk(const char* label, unsigned disk) { std::printf("  %-50sdisk %u\n", label, disk); }

void line_version(const char* label, unsigned version) {
  // The version byte holds major times ten plus minor, so 45 prints as "4.5".
  std::printf("  %-50s%u.%u\n", label, version / 10u, version % 10u);
}

}  // namespace

// The locator's stored offset of the zip64 end record is printed next to the offset where the
// record was actually found, so a mismatch between the two shows in adjacent lines.
void report_zip64_records(const Zip64Records& z) {
  const Zip64Locator& l = z.locator;
  const Zip64EndRecord& e = z.record;
  std::printf("Zip64 end-of-central-directory locator and record:\n");
  std::printf("--------------------------------------------------\n\n");
  line_offset("actual offset of zip64 locator:", static_cast<ull>(z.locator_offset), "");
  line_disk("disk holding the zip64 end record:", l.end_disk);
  line_offset("offset of zip64 end record (from locator):", l.end_offset, "");
  line_offset("actual offset of zip64 end record:", static_cast<ull>(z.record_offset), "");
  line_count("total number of disks:", l.disk_count, "");
  // The stored record size leaves out the 4-byte signature and the 8-byte size field, so 12 is
  // added to show the size of the whole record.
  line_count("size of zip64 end record:", e.record_size + 12, " bytes");
  std::printf("  %-50s%s\n", "host operating system (created on):",
              host_names[static_cast<std::size_t>(report_host_index(e.host_made))]);
  line_version("version of encoding software:", e.version_made);
  std::printf("  %-50s%s\n", "minimum operating system compatibility required:",
              host_names[static_cast<std::size_t>(report_host_index(e.host_needed))]);
  line_version("minimum software version required to extract:", e.version_needed);
  line_disk("number of this disk:", e.this_disk);
  line_disk("disk on which the central directory starts:", e.dir_start_disk);
  line_count("entries in the central directory on this disk:", e.entries_this_disk, "");
  line_count("entries in the central directory:", e.entries_total, "");
  line_offset("size of the central directory:", e.dir_size, " bytes");
  line_offset("offset of the central directory:", e.dir_offset, "");
  std::printf("\n");
}

bool report_zip64_extra(std::span<const std::uint8_t> extra, Zip64Wanted wanted) {
  // The block is looked up on its own before decoding so that its size can be printed even when no
  // field is decoded from it.
  const auto block = extra_find_block(extra, zipfmt::extra_id_zip64);
  if (!block) return false;
  std::printf("\n  The extra field holds zip64 extended information (%u bytes):\n",
              static_cast<unsigned>(block->size()));
  Zip64Values v;
  const Zip64Extra r = zip64_read_extra(extra, wanted, v);
  // Here the block exists but the central header marks none of its fields 0xFFFFFFFF, so only its
  // presence is reported.
  if (r == Zip64Extra::not_needed) {
    std::printf("  no header field is marked for it (ignored).\n");
    return true;
  }
  // Fields up to the first one missing were read; the rest are reported as missing.
  const bool short_block = r == Zip64Extra::missing;
  // Only the marked fields are printed, in the block's fixed order: uncompressed size, compressed
  // size, local header offset, then disk.
  if (wanted.uncompressed_size) line_count("zip64 uncompressed size:", v.uncompressed_size, " bytes");
  if (wanted.compressed_size) line_count("zip64 compressed size:", v.compressed_size, " bytes");
  if (wanted.local_offset) line_offset("zip64 offset of local header:", v.local_offset, " bytes");
  if (wanted.disk_start) line_disk("zip64 disk number on which file begins:", v.disk_start);
  if (short_block) std::printf("  the block is too short for every field marked 0xFFFFFFFF (0 shown).\n");
  return true;
}
