// A raw deflate stream through zlib, the reference the engine's inflate is
// measured and checked against: the fuzz target compares its output's
// CRC-32, the benchmark times it. Callers include zlib.h's program (they
// link zlib) and give the output buffer, whose size is part of what a
// benchmark measures.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace zlibref {

struct Inflated {
  bool complete = false;     // zlib reached the end of the stream
  std::uint32_t crc = 0;     // CRC-32 of the output, when asked for
  std::uint64_t length = 0;  // bytes of output
};

// Inflates data[0, size) into `buffer`, one buffer's worth at a time, until
// the stream ends, fails, or `limit` bytes have come out.
inline Inflated inflate_raw(const std::uint8_t* data, std::size_t size, std::span<std::uint8_t> buffer,
                            bool with_crc, std::uint64_t limit = UINT64_MAX) {
  Inflated result;
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return result;
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = static_cast<uInt>(size);
  uLong crc = crc32(0, nullptr, 0);
  int r;
  do {
    z.next_out = buffer.data();
    z.avail_out = static_cast<uInt>(buffer.size());
    r = inflate(&z, Z_NO_FLUSH);
    const std::size_t n = buffer.size() - z.avail_out;
    if (with_crc) crc = crc32(crc, buffer.data(), static_cast<uInt>(n));
    result.length += n;
  } while (r == Z_OK && result.length < limit);
  result.complete = r == Z_STREAM_END;
  result.crc = static_cast<std::uint32_t>(crc);
  inflateEnd(&z);
  return result;
}

}  // namespace zlibref
