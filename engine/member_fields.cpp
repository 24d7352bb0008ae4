// Zip64 values and UTF-8 names from a member's extra field (see member_fields.h).
#include "engine/member_fields.h"

#include <cstdio>
#include <span>

#include "engine/extra_field.h"
#include "engine/input.h"
#include "engine/name_encoding.h"
#include "engine/printable_name.h"
#include "engine/zip_format.h"

namespace {

// An absent extra field gives an empty span, so a stale length never pairs with a null buffer.
std::span<const std::uint8_t> extra_of(const EngineState& s) {
  return {s.member.extra_field.get(), s.member.extra_field ? s.member.extra_field_length : 0u};
}

}  // namespace

bool central_has_zip64_marker(const CentralHeader& h) {
  using namespace zipfmt;
  // Any one marked field is enough: a 32-bit field full of ones, or a 16-bit disk number full of
  // ones.
  return h.uncompressed_size == zip64_marker32 || h.compressed_size == zip64_marker32 ||
         h.local_offset == zip64_marker32 || h.disk_start == zip64_marker16;
}

// Only the marked fields are asked of the zip64 block. They are copied back only when it is read,
// so on not_needed and missing the header keeps its values and a zip64_fields of 0.
EngineResult central_apply_zip64(EngineState& s) {
  using namespace zipfmt;
  CentralHeader& h = s.member.central;
  const Zip64Wanted wanted{h.uncompressed_size == zip64_marker32, h.compressed_size == zip64_marker32,
                           h.local_offset == zip64_marker32, h.disk_start == zip64_marker16};
  // Unmarked fields start with their header values, so copying all four back below leaves those
  // unchanged.
  Zip64Values v{h.uncompressed_size, h.compressed_size, h.local_offset, h.disk_start};
  h.zip64_fields = 0;
  switch (zip64_read_extra(extra_of(s), wanted, v)) {
    case Zip64Extra::not_needed:
      return ok;
    case Zip64Extra::read:
      break;
    case Zip64Extra::missing:
      std::fprintf(stderr, "%s:  zip64 extended information missing or too short\n",
                   PrintableName(s.member.member_name.data()).c_str());
      return format_error;
  }
  // Records which fields now hold zip64 values, e.g. sizes only gives zip64_uncompressed_size |
  // zip64_compressed_size.
  h.zip64_fields = static_cast<std::uint8_t>((wanted.uncompressed_size ? zip64_uncompressed_size : 0) |
                                             (wanted.compressed_size ? zip64_compressed_size : 0) |
                                             (wanted.local_offset ? zip64_local_offset : 0) |
                                             (wanted.disk_start ? zip64_disk_start : 0));
  h.uncompressed_size = v.uncompressed_size;
  h.compressed_size = v.compressed_size;
  h.local_offset = v.local_offset;
  h.disk_start = v.disk_start;
  return ok;
}

void local_apply_zip64(EngineState& s) {
  using namespace zipfmt;
  LocalHeader& l = s.member.local;
  const MemberInfo* m = s.member.current_member;
  // A local zip64 block holds both sizes whenever either is marked.
  if (l.uncompressed_size == zip64_marker32 || l.compressed_size == zip64_marker32) {
    Zip64Values v{l.uncompressed_size, l.compressed_size, 0, 0};
    // When the local block gives no sizes and a central entry is known, the central directory's
    // sizes are used. Without one, the marker values stay.
    if (zip64_read_extra(extra_of(s), {true, true, false, false}, v) != Zip64Extra::read && m != nullptr) {
      v.uncompressed_size = m->uncompressed_size;
      v.compressed_size = m->compressed_size;
    }
    l.uncompressed_size = v.uncompressed_size;
    if (!(l.flags & flag_data_descriptor)) l.compressed_size = v.compressed_size;
  }
  // Runs whether or not a marker was seen, so every member gets its compressed byte count and
  // expected output size here.
  set_compressed_left(s, l.compressed_size);
  s.member.expected_output_size = l.uncompressed_size;
}

bool member_name_finish(EngineState& s, unsigned header_flags) {
  MemberState& ms = s.member;
  // A known central entry decides the host; otherwise the central header just read does.
  const unsigned host =
      ms.current_member != nullptr ? static_cast<unsigned>(ms.current_member->host) : ms.central.host_made;
  const NameResult r = member_name_to_utf8(std::span<char>(ms.member_name),
                                           std::span(ms.stored_name).first(ms.stored_name_length),
                                           name_encoding(header_flags, host), extra_of(s));
  // Stored as 0 or 1.
  ms.name_holds_nul = r.holds_nul ? 1 : 0;
  // True when the UTF-8 name had to be cut to fit member_name; warn_converted_name_cut reports
  // that case.
  return r.cut;
}

EngineResult warn_converted_name_cut(const EngineState& s) {
  std::fprintf(stderr, "warning:  filename too long in UTF-8--truncating.\n[ %s ]\n",
               PrintableName(s.member.member_name.data()).c_str());
  // A warning, not an error: the member goes on under its cut name.
  return warning;
}
