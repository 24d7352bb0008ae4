// The zip64 end-of-central-directory locator and end record.
//
// An archive whose directory outgrows the classic end record (more than
// 65535 entries, or a directory size or offset beyond 4 GiB) marks those
// fields 0xFFFF / 0xFFFFFFFF and writes two more records: the zip64 end
// record, somewhere before the classic one, and a 20-byte locator directly in
// front of the classic one that gives the zip64 end record's offset. These
// are pure parsers over byte spans that start at a signature; finding and
// reading the bytes is the archive reader's business (zip64_find_records
// asks it through a callback). Fields the engine does not use (the
// extensible data behind the fixed 56 bytes) are not decoded.
//
// The locator's offset is as stated: with bytes in front of the archive (a
// self-extractor stub) it is off by their count. When the record is not at
// the stated offset it is looked for directly in front of the locator, where
// every archiver that writes no extensible data puts it.
#pragma once

#include <cstdint>
#include <span>

struct Zip64Locator {
  std::uint32_t end_disk = 0;    // disk that holds the zip64 end record
  std::uint64_t end_offset = 0;  // archive offset of the zip64 end record (as stated)
  std::uint32_t disk_count = 0;  // total number of disks
};

struct Zip64EndRecord {
  std::uint64_t record_size = 0;  // bytes after the first 12 (44 without extensible data)
  std::uint8_t version_made = 0;  // zip format version, times ten
  std::uint8_t host_made = 0;
  std::uint8_t version_needed = 0;
  std::uint8_t host_needed = 0;
  std::uint32_t this_disk = 0;
  std::uint32_t dir_start_disk = 0;
  std::uint64_t entries_this_disk = 0;
  std::uint64_t entries_total = 0;
  std::uint64_t dir_size = 0;    // bytes
  std::uint64_t dir_offset = 0;  // archive offset of the first central header (as stated)
};

// bytes starts at a locator's signature; false when it is too short or the
// signature is not there.
[[nodiscard]] bool zip64_parse_locator(std::span<const std::uint8_t> bytes, Zip64Locator& out);

// bytes starts at a zip64 end record's signature; false when it holds fewer
// than the record's fixed 56 bytes or the signature is not there.
[[nodiscard]] bool zip64_parse_end_record(std::span<const std::uint8_t> bytes, Zip64EndRecord& out);

// Reads count bytes at a file offset into buffer: true when all of them came
// (false at the end of the file or on an error).
using Zip64ReadAt = bool (*)(void* context, std::int64_t offset, std::uint8_t* buffer, unsigned count);

struct Zip64Records {
  Zip64Locator locator;
  Zip64EndRecord record;
  std::int64_t locator_offset = 0;  // file offset of the locator
  std::int64_t record_offset = 0;   // file offset where the zip64 end record was found
};

// Looks for the locator in front of the classic end record (at file offset
// end_record_offset) and for the zip64 end record it points to. False when
// the archive has none (or they are unreadable).
[[nodiscard]] bool zip64_find_records(std::int64_t end_record_offset, Zip64ReadAt read_at, void* context,
                                      Zip64Records& out);
