// The test zip writer (see zip_writer.h).
#include "support/zip_writer.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "engine/crc32.h"

#ifdef VOK_HAVE_ZLIB
#include <zlib.h>
#endif

namespace zipw {

namespace {

// Appends the low 16 bits of v in little-endian order, e.g. 0x1234 appends 0x34 then 0x12; higher
// bits are dropped.
void add16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

// Low half first, so 0x11223344 appends the bytes 44 33 22 11.
void add32(std::string& out, std::uint32_t v) {
  add16(out, v & 0xFFFF);
  add16(out, v >> 16);
}

// Two 32-bit halves, low half first, giving the eight little-endian bytes zip64 fields use.
void add64(std::string& out, std::uint64_t v) {
  add32(out, static_cast<std::uint32_t>(v));
  add32(out, static_cast<std::uint32_t>(v >> 32));
}

// The value a classic 32-bit size or offset field holds when the real value sits in a zip64 block
// or zip64 end record.
constexpr std::uint32_t marker32 = 0xFFFFFFFFu;

// A zip64 extended-information block with the given 8-byte fields in order.
std::string zip64_block(const std::vector<std::uint64_t>& fields) {
  std::string b;
  // Header ID 0x0001 names the zip64 extended-information block; the following word is its data
  // length, 8 per field, e.g. three fields give 24.
  add16(b, 0x0001);
  add16(b, static_cast<unsigned>(8 * fields.size()));
  for (std::uint64_t f : fields) add64(b, f);
  return b;
}

std::string compressed_bytes(const Member& m) {
  // raw wins over method, so a stored or deflated member can still carry hand-made bytes; any
  // other method without raw throws.
  if (m.raw) return *m.raw;
  if (m.method == 0) return m.data;
  if (m.method == 8) return deflate_raw(m.data, m.deflate_level);
  throw std::invalid_argument("zip_writer: method " + std::to_string(m.method) + " needs raw bytes");
}

}  // namespace

std::uint32_t crc32_of(const std::string& data) {
  // Starts from all ones and inverts the result, the zip CRC-32 convention, so the value matches
  // what the headers must state.
  return ~crc32_update(0xFFFFFFFFu, reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
}

bool have_deflate() {
#ifdef VOK_HAVE_ZLIB
  return true;
#else
  return false;
#endif
}

std::string deflate_raw(const std::string& data, int level) {
#ifdef VOK_HAVE_ZLIB
  z_stream z{};
  // Window bits -15 make a raw deflate stream with no zlib header or trailer, the form zip members
  // store.
  if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2 failed");
  // deflateBound bounds the output of one Z_FINISH call over all the input, so a single deflate
  // call fits; 16 spare bytes are added.
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  int r = deflate(&z, Z_FINISH);
  // Shrinks to the bytes produced before deflateEnd releases the stream, so the buffer is trimmed
  // even when the result then throws.
  out.resize(z.total_out);
  deflateEnd(&z);
  if (r != Z_STREAM_END) throw std::runtime_error("deflate failed");
  return out;
#else
  (void)data;
  (void)level;
  throw std::runtime_error("zip_writer: built without zlib, no deflate");
#endif
}

std::string build(const Archive& a) {
  Layout layout;
  // Builds with a throwaway Layout for callers that need no record positions.
  return build(a, layout);
}

std::string build(const Archive& a, Layout& layout) {
  // Cleared first so the offset vectors from an earlier build with the same Layout do not
  // accumulate.
  layout = Layout{};
  std::string out = a.prefix;
  // Stated offsets count from base: with a 100-byte prefix not included, the first local header
  // lands at file byte 100 but is stated as offset 0.
  const std::size_t base = a.offsets_include_prefix ? 0 : a.prefix.size();

  std::vector<std::string> packed;
  std::vector<std::uint32_t> offsets;
  for (const Member& m : a.members) {
    // Kept per member so the central directory states the same compressed sizes without
    // compressing again.
    packed.push_back(compressed_bytes(m));
    const std::string& data = packed.back();
    // offsets holds the stated, base-relative values for the central headers; layout holds
    // absolute file positions for patching.
    offsets.push_back(static_cast<std::uint32_t>(out.size() - base));
    layout.local_offsets.push_back(out.size());
    // Without a local header the data follows the previous member directly, yet the offset still
    // records where it starts.
    if (m.write_local_header) {
      const std::string& name = m.local_name ? *m.local_name : m.name;
      const std::uint32_t crc = m.crc ? *m.crc : crc32_of(m.data);
      // Either marked size puts both sizes into the local zip64 block, which goes before any
      // caller-given local extra.
      const bool local_zip64 = m.zip64_uncompressed || m.zip64_compressed;
      std::string local_extra = m.local_extra;
      if (local_zip64)
        local_extra = zip64_block({m.zip64_uncompressed_size ? *m.zip64_uncompressed_size : m.data.size(),
                                   m.zip64_compressed_size ? *m.zip64_compressed_size : data.size()}) +
                      local_extra;
      out += "PK\x03\x04";
      out += static_cast<char>(m.version_needed);
      out += static_cast<char>(m.host_needed);
      add16(out, m.local_flags ? *m.local_flags : m.flags);
      add16(out, m.local_method ? *m.local_method : static_cast<std::uint16_t>(m.method));
      add16(out, m.local_time ? *m.local_time : m.time);
      add16(out, m.local_date ? *m.local_date : m.date);
      add32(out, m.local_crc ? *m.local_crc : crc);
      // Precedence is the local override, then the zip64 marker, then the central compressed_size
      // lie, then the real size, so a central lie shows up locally too unless overridden.
      add32(out, m.local_compressed_size ? *m.local_compressed_size
                 : local_zip64         ? marker32
                 : m.compressed_size   ? *m.compressed_size
                                       : static_cast<std::uint32_t>(data.size()));
      add32(out, m.local_uncompressed_size ? *m.local_uncompressed_size
                 : local_zip64           ? marker32
                 : m.uncompressed_size   ? *m.uncompressed_size
                                         : static_cast<std::uint32_t>(m.data.size()));
      add16(out, static_cast<unsigned>(name.size()));
      add16(out, static_cast<unsigned>(local_extra.size()));
      out += name;
      out += local_extra;
    }
    // The descriptor bytes are written as given; nothing here computes or checks them.
    out += data;
    out += m.data_descriptor;
  }
  out += a.before_directory;

  const std::size_t dir_start = out.size();
  layout.directory_offset = dir_start;
  for (std::size_t i = 0; i < a.members.size(); ++i) {
    const Member& m = a.members[i];
    layout.central_offsets.push_back(out.size());
    // Fields go in the order uncompressed, compressed, offset, and only the marked ones appear,
    // e.g. zip64_offset alone gives one 8-byte field.
    std::vector<std::uint64_t> zip64_fields;
    if (m.zip64_uncompressed)
      zip64_fields.push_back(m.zip64_uncompressed_size ? *m.zip64_uncompressed_size : m.data.size());
    if (m.zip64_compressed)
      zip64_fields.push_back(m.zip64_compressed_size ? *m.zip64_compressed_size : packed[i].size());
    if (m.zip64_offset) zip64_fields.push_back(m.zip64_local_offset ? *m.zip64_local_offset : offsets[i]);
    std::string central_extra = m.central_extra;
    if (!zip64_fields.empty()) central_extra = zip64_block(zip64_fields) + central_extra;
    out += "PK\x01\x02";
    out += static_cast<char>(m.version_made);
    out += static_cast<char>(m.host_made);
    out += static_cast<char>(m.version_needed);
    out += static_cast<char>(m.host_needed);
    add16(out, m.flags);
    add16(out, static_cast<unsigned>(m.method));
    add16(out, m.time);
    add16(out, m.date);
    add32(out, m.crc ? *m.crc : crc32_of(m.data));
    // Here a central override beats the marker, so with both set the field holds the override
    // while the zip64 block still states a size.
    add32(out, m.compressed_size    ? *m.compressed_size
               : m.zip64_compressed ? marker32
                                    : static_cast<std::uint32_t>(packed[i].size()));
    add32(out, m.uncompressed_size    ? *m.uncompressed_size
               : m.zip64_uncompressed ? marker32
                                      : static_cast<std::uint32_t>(m.data.size()));
    // A lying name length changes only the stated number; the written bytes are still the whole
    // name.
    add16(out, m.name_length ? *m.name_length : static_cast<unsigned>(m.name.size()));
    add16(out, m.extra_length ? *m.extra_length : static_cast<unsigned>(central_extra.size()));
    add16(out, m.comment_length ? *m.comment_length : static_cast<unsigned>(m.comment.size()));
    add16(out, m.disk_start);
    add16(out, m.internal_attr);
    add32(out, m.external_attr);
    add32(out, m.local_offset ? *m.local_offset : m.zip64_offset ? marker32 : offsets[i]);
    out += m.name;
    out += central_extra;
    out += m.comment;
  }
  // Covers all central headers but not before_end_record, which follows.
  const std::size_t dir_size = out.size() - dir_start;
  out += a.before_end_record;

  if (a.zip64_end) {
    layout.zip64_end_offset = out.size();
    const std::uint64_t entries = a.zip64_entries ? *a.zip64_entries : a.members.size();
    out += "PK\x06\x06";
    // Counts the bytes after the signature and this size field: 44 fixed bytes (2+2+4+4+8+8+8+8)
    // plus the extensible data.
    add64(out, 44 + a.zip64_extensible_data.size());
    // Low byte is version 4.5 as 45, high byte host 3.
    add16(out, 45 | (3 << 8));  // made by 4.5, Unix
    add16(out, 45);
    add32(out, a.this_disk);
    add32(out, a.dir_start_disk);
    add64(out, entries);
    add64(out, entries);
    add64(out, a.zip64_dir_size ? *a.zip64_dir_size : dir_size);
    add64(out, a.zip64_dir_offset ? *a.zip64_dir_offset : dir_start - base);
    out += a.zip64_extensible_data;
    layout.zip64_locator_offset = out.size();
    out += "PK\x06\x07";
    add32(out, a.dir_start_disk);
    // Stated relative to base like every other offset, while layout keeps the absolute position.
    add64(out, a.zip64_end_offset ? *a.zip64_end_offset : layout.zip64_end_offset - base);
    add32(out, 1);
  }

  // Recorded even when no end record is written; it then marks where after_end begins.
  layout.end_record_offset = out.size();
  if (a.write_end_record) {
    // A zip64 archive puts the 0xFFFF marker in both counts; otherwise the member count is cut to
    // 16 bits, e.g. 70000 members state 4464.
    const auto count = static_cast<std::uint16_t>(a.zip64_end ? 0xFFFF : a.members.size());
    out += "PK\x05\x06";
    add16(out, a.this_disk);
    add16(out, a.dir_start_disk);
    add16(out, a.entries_this_disk ? *a.entries_this_disk : count);
    add16(out, a.entries_total ? *a.entries_total : count);
    add32(out, a.dir_size     ? *a.dir_size
               : a.zip64_end ? marker32
                             : static_cast<std::uint32_t>(dir_size));
    add32(out, a.dir_offset   ? *a.dir_offset
               : a.zip64_end ? marker32
                             : static_cast<std::uint32_t>(dir_start - base));
    add16(out, a.comment_length ? *a.comment_length : static_cast<unsigned>(a.comment.size()));
    out += a.comment;
  }
  // Appended whether or not the end record was written.
  out += a.after_end;
  return out;
}

std::string data_descriptor(std::uint32_t crc, std::uint64_t compressed, std::uint64_t uncompressed,
                            bool zip64_sizes, bool signature) {
  // Layout is an optional signature, the CRC, then two sizes of 4 bytes each (truncated to 32
  // bits) or 8 each: 16 bytes with signature and classic sizes, 24 with zip64 sizes.
  std::string d = signature ? "PK\x07\x08" : "";
  add32(d, crc);
  if (zip64_sizes) {
    add64(d, compressed);
    add64(d, uncompressed);
  } else {
    add32(d, static_cast<std::uint32_t>(compressed));
    add32(d, static_cast<std::uint32_t>(uncompressed));
  }
  return d;
}

bool write_file(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool good = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose runs even after a short write, and either failure makes the result false.
  return std::fclose(f) == 0 && good;
}

void put_le16(std::string& bytes, std::size_t at, std::uint16_t value) {
  // at() throws std::out_of_range when a patch reaches past the end of the bytes.
  bytes.at(at) = static_cast<char>(value & 0xFF);
  bytes.at(at + 1) = static_cast<char>(value >> 8);
}

void put_le32(std::string& bytes, std::size_t at, std::uint32_t value) {
  // Low word at at, high word at at + 2, giving little-endian order.
  put_le16(bytes, at, static_cast<std::uint16_t>(value & 0xFFFF));
  put_le16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

}  // namespace zipw
