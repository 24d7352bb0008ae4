// Extra field blocks (see extra_field.h).
#include "engine/extra_field.h"

#include "engine/crc32.h"
#include "engine/name_encoding.h"
#include "engine/zip_format.h"

// Walks the blocks in order, each a 4-byte header then its data, and returns the first block with
// a matching ID, so a later duplicate is never seen. Example: field 01 00 10 00 plus 16 bytes,
// asked for 0x0001, yields the 16 bytes from offset 4.
std::optional<std::span<const std::uint8_t>> extra_find_block(std::span<const std::uint8_t> extra,
                                                              unsigned id) {
  std::size_t at = 0;
  // at never passes extra.size(), so this unsigned difference cannot wrap; a tail shorter than a
  // header ends the walk.
  while (extra.size() - at >= zipfmt::extra_block_header_size) {
    const unsigned block_id = read_le16(extra.data() + at);
    const std::size_t size = read_le16(extra.data() + at + 2);
    at += zipfmt::extra_block_header_size;
    // A block whose size runs past the field ends the walk with no result, even when a matching
    // block would follow.
    if (size > extra.size() - at) break;
    if (block_id == id) return extra.subspan(at, size);
    at += size;
  }
  return std::nullopt;
}

Zip64Extra zip64_read_extra(std::span<const std::uint8_t> extra, Zip64Wanted wanted, Zip64Values& values) {
  // Returns before the block is looked up, so a missing zip64 block matters only when some field
  // held its marker.
  if (!wanted.uncompressed_size && !wanted.compressed_size && !wanted.local_offset && !wanted.disk_start)
    return Zip64Extra::not_needed;
  const auto block = extra_find_block(extra, zipfmt::extra_id_zip64);
  if (!block) return Zip64Extra::missing;
  const std::span<const std::uint8_t> data = *block;
  std::size_t at = 0;
  // Reads 8 bytes only for a wanted field; unwanted ones take no room, so with only local_offset
  // wanted it is read at data offset 0.
  auto take64 = [&](bool want, std::uint64_t& field) {
    if (!want) return true;
    if (data.size() - at < 8) return false;
    field = read_le64(data.data() + at);
    at += 8;
    return true;
  };
  if (!take64(wanted.uncompressed_size, values.uncompressed_size) ||
      !take64(wanted.compressed_size, values.compressed_size) ||
      !take64(wanted.local_offset, values.local_offset))
    return Zip64Extra::missing;
  if (wanted.disk_start) {
    // The disk number is 4 bytes and comes last; values taken before a failure stay set.
    if (data.size() - at < 4) return Zip64Extra::missing;
    values.disk_start = read_le32(data.data() + at);
  }
  return Zip64Extra::read;
}

UnicodePath unicode_path_read(std::span<const std::uint8_t> extra, std::span<const std::uint8_t> stored_name,
                              std::span<const std::uint8_t>& name) {
  const auto block = extra_find_block(extra, zipfmt::extra_id_unicode_path);
  if (!block) return UnicodePath::absent;
  // Version (1 byte), CRC-32 of the header's name (4 bytes), the UTF-8 name.
  const std::span<const std::uint8_t> data = *block;
  // At least one name byte must follow the 5-byte prefix, so an empty name is unusable.
  if (data.size() <= 5 || data[0] != zipfmt::unicode_path_version) return UnicodePath::unusable;
  // CRC-32 of the stored name bytes, with the usual inversion before and after.
  const std::uint32_t crc = ~crc32_update(0xFFFFFFFFu, stored_name.data(), stored_name.size());
  if (read_le32(data.data() + 1) != crc) return UnicodePath::stale;
  const std::span<const std::uint8_t> utf8 = data.subspan(5);
  if (!utf8_is_valid(utf8)) return UnicodePath::unusable;
  name = utf8;
  return UnicodePath::good;
}
