// The central-directory walker (see zipdir.h).
//
// Names from systems that store them in upper case only (FAT, VM/CMS, Atari,
// CP/M, TOPS-20) are shown and matched in lower case unless -U asks to keep
// them; the report always keeps them. A volume label counts only for a member
// whose own host has labels (FAT, Atari, HPFS, NTFS), and is never
// lowercased.
#include "engine/zipdir.h"

#include <cstdio>
#include <cstring>

#include "engine/archive_reader.h"
#include "engine/zip_format.h"

namespace {

// The host and name flags of current_member from the header just read.
void set_member_flags(EngineState& s, ZipdirWalk walk) {
  MemberInfo* m = s.member.current_member;
  if (m == nullptr) return;
  using namespace zipfmt;
  const CentralHeader& h = s.member.central;
  const int host = h.host_made >= host_unknown ? static_cast<int>(host_unknown) : static_cast<int>(h.host_made);
  m->host = host;
  m->flags = static_cast<std::uint8_t>(m->flags & ~member_lowercase);
  const bool upper_case_host =
      host == host_fat || host == host_vm_cms || host == host_atari || host == host_cpm || host == host_tops20;
  if (walk != ZipdirWalk::report && s.opt.keep_case == 0 && upper_case_host) m->flags |= member_lowercase;
  const bool label_host = host == host_fat || host == host_atari || host == host_hpfs || host == host_ntfs;
  if ((h.external_attr & 0x08u) != 0 && label_host) {
    m->flags = static_cast<std::uint8_t>((m->flags | member_volume_label) & ~member_lowercase);
  } else {
    m->flags = static_cast<std::uint8_t>(m->flags & ~member_volume_label);
  }
}

}  // namespace

EngineResult read_central_header(EngineState& s) {
  std::uint8_t b[zipfmt::central_header_size];
  // A header cut short by the end of the file is an unexpected end: its
  // missing fields would otherwise be taken from stale bytes.
  if (!read_whole_block(s, b, sizeof b)) return unexpected_end;
  using namespace zipfmt;
  CentralHeader& h = s.member.central;
  h.version_made = b[ch_version_made];
  h.host_made = b[ch_host_made];
  h.version_needed = b[ch_version_needed];
  h.host_needed = b[ch_host_needed];
  h.flags = static_cast<std::uint16_t>(read_le16(b + ch_flags));
  h.method = static_cast<std::uint16_t>(read_le16(b + ch_method));
  h.time = static_cast<std::uint16_t>(read_le16(b + ch_time));
  h.date = static_cast<std::uint16_t>(read_le16(b + ch_date));
  h.crc = read_le32(b + ch_crc);
  h.compressed_size = read_le32(b + ch_compressed_size);
  h.uncompressed_size = read_le32(b + ch_uncompressed_size);
  h.name_length = static_cast<std::uint16_t>(read_le16(b + ch_name_length));
  h.extra_length = static_cast<std::uint16_t>(read_le16(b + ch_extra_length));
  h.comment_length = static_cast<std::uint16_t>(read_le16(b + ch_comment_length));
  h.disk_start = static_cast<std::uint16_t>(read_le16(b + ch_disk_start));
  h.internal_attr = static_cast<std::uint16_t>(read_le16(b + ch_internal_attr));
  h.external_attr = read_le32(b + ch_external_attr);
  h.local_offset = read_le32(b + ch_local_offset);
  return ok;
}

EngineResult zipdir_next_header(EngineState& s, unsigned number, ZipdirWalk walk) {
  if (!read_some_block(s, s.archive.signature.data(), 4)) return unexpected_end;
  if (!zipfmt::has_signature(s.archive.signature.data(), zipfmt::central_sig_bytes)) {
    std::fflush(stdout);
    std::fprintf(stderr, "error:  expected central file header signature not found (file #%u).\n", number);
    if (walk != ZipdirWalk::report) std::fputs(advice_text, stderr);
    return corrupt_archive;
  }
  if (const EngineResult r = read_central_header(s); r != ok) return r;
  set_member_flags(s, walk);
  return ok;
}

EngineResult zipdir_check_end(EngineState& s, ZipdirWalk walk) {
  EngineResult result = ok;
  if (!read_some_block(s, s.archive.signature.data(), 4)) {
    // Extraction still compares the bytes left from the last signature read
    // (never the end record's), so the note follows.
    if (walk != ZipdirWalk::extraction) return unexpected_end;
    result = unexpected_end;
  }
  // In a zip64 archive the zip64 end record follows the directory.
  const bool zip64_end =
      s.archive.has_zip64 && zipfmt::has_signature(s.archive.signature.data(), zipfmt::zip64_end_sig_bytes);
  if (!zipfmt::has_signature(s.archive.signature.data(), zipfmt::end_sig_bytes) && !zip64_end) {
    std::fflush(stdout);
    std::fprintf(stderr, "\nnote:  didn't find end-of-central-dir signature at end of central dir.\n");
    if (walk == ZipdirWalk::extraction) std::fputs(advice_text, stderr);
    if (result == ok) result = warning;
  }
  return result;
}
