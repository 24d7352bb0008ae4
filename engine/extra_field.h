// Extra field blocks the engine reads: the zip64 extended information
// (0x0001) and the Unicode path (0x7075).
//
// An extra field is a sequence of blocks, each a 2-byte header ID, a 2-byte
// data size and the data. A block whose stated size runs past the end of the
// field ends the walk: what follows cannot be framed. The parsers are pure
// functions over byte spans; the caller owns the bytes (the member's extra
// field buffer) and the spans they return point into them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

// The data of the first block with header ID id, or nothing.
[[nodiscard]] std::optional<std::span<const std::uint8_t>> extra_find_block(std::span<const std::uint8_t> extra,
                                                                            unsigned id);

// The classic header fields that held their zip64 marker (0xFFFFFFFF, or
// 0xFFFF for the disk number): exactly those are in the zip64 block, each
// 8 bytes (the disk 4) in this order.
struct Zip64Wanted {
  bool uncompressed_size = false;
  bool compressed_size = false;
  bool local_offset = false;
  bool disk_start = false;
};

// The header's values, classic ones widened; the zip64 block replaces the
// wanted ones.
struct Zip64Values {
  std::uint64_t uncompressed_size = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t local_offset = 0;
  std::uint32_t disk_start = 0;
};

enum class Zip64Extra {
  not_needed,  // no field was wanted; values left as they are
  read,        // every wanted field was found
  missing,     // a field was wanted but the block is absent or too short (values partly set)
};

[[nodiscard]] Zip64Extra zip64_read_extra(std::span<const std::uint8_t> extra, Zip64Wanted wanted,
                                          Zip64Values& values);

enum class UnicodePath {
  absent,       // no 0x7075 block
  good,         // version 1, CRC matches, UTF-8 well-formed: use `name`
  stale,        // the CRC is of another name (the header's name was changed since)
  unusable,     // unknown version, too short, empty or not UTF-8
};

// The Unicode path of a member whose header name is stored_name. On good,
// name points at the UTF-8 name inside extra.
[[nodiscard]] UnicodePath unicode_path_read(std::span<const std::uint8_t> extra,
                                            std::span<const std::uint8_t> stored_name,
                                            std::span<const std::uint8_t>& name);
