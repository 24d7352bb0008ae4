// The archive report of report mode: the archive line and end-record section
// (report_header), then one entry per selected member of the central
// directory (report_members) in the chosen format, then the totals line.
//
// The reader walks the central directory strictly forwards: every member's
// name, extra field and comment are read or skipped in order, so each
// member's report leaves the reader on the next central header. A member's
// report reads its own central header only; local headers are never visited.
//
// Member patterns match case-sensitively here (names are shown as stored),
// and every pattern or exclusion that matches a member is remembered, so the
// cautions at the end name exactly those that matched nothing.
//
// Sizes and offsets are printed through long long/unsigned long conversions
// of fixed-width values, so that the text is the same whatever the width of
// `long` on the platform.
#include "engine/reports/report.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <new>

#include "engine/archive_reader.h"
#include "engine/member_fields.h"
#include "engine/name_encoding.h"
#include "engine/reports/listing.h"
#include "engine/reports/report_format.h"
#include "engine/reports/report_zip64.h"
#include "engine/wildcard.h"
#include "engine/zipdir.h"

namespace {

constexpr std::uint32_t encryption_header_size = 12;  // counted in the compressed size

const char* plural_s(unsigned n) {
  return n == 1 ? "" : "s";
}

std::uint64_t stored_data_size(const CentralHeader& h) {
  return h.flags & zipfmt::flag_encrypted ? h.compressed_size - encryption_header_size : h.compressed_size;
}

// A header-field result: ok or warning is folded into the running result, anything
// worse ends the member's report (and the archive's).
bool field_failed(EngineResult r, EngineResult& result) {
  result = worse(result, r);
  return r > warning;
}

// Skips the member's extra field (unless the walk has read it) and comment.
EngineResult skip_extra_and_comment(EngineState& s, EngineResult result) {
  const CentralHeader& h = s.member.central;
  if (h.extra_length != 0 && !s.report.extra_field_read &&
      field_failed(read_string_field(s, h.extra_length, field_skip), result))
    return result;
  if (h.comment_length != 0) (void)field_failed(read_string_field(s, h.comment_length, field_skip), result);
  return result;
}

void print_vms_detail(unsigned m) {
  std::array<VmsGroupText, 3> g;
  vms_attribute_groups(m, g);
  char text[32];
  // The first group stands twice: four places, three stored groups.
  std::snprintf(text, sizeof text, "(%s,%s,%s,%s)", g[0].data(), g[0].data(), g[1].data(), g[2].data());
  std::printf("  VMS file attributes (%06o octal):               %s\n", m, text);
}

void print_dos_detail(unsigned a) {
  if (a == 0) {
    std::printf("  MS-DOS file attributes (%02X hex):                  none\n", a);
  } else if (a == 1) {
    std::printf("  MS-DOS file attributes (%02X hex):                  read-only\n", a);
  } else {
    std::printf("  MS-DOS file attributes (%02X hex):                  %s%s%s%s%s%s\n", a,
                a & 1u ? "rdo " : "", a & 2u ? "hid " : "", a & 4u ? "sys " : "", a & 8u ? "lab " : "",
                a & 16u ? "dir " : "", a & 32u ? "arc" : "");
  }
}

// Owner of the match flags of patterns or exclusions; empty when there are
// none or the allocation failed (the cautions are then left out).
struct MatchFlags {
  std::unique_ptr<bool[]> flags;
  int count = 0;
  explicit MatchFlags(int n) {
    if (n > 0) flags.reset(new (std::nothrow) bool[static_cast<std::size_t>(n)]());
    if (flags) count = n;
  }
  void mark(int i) {
    if (i < count) flags[i] = true;
  }
  void report_unmatched(char** list, const char* caution) const {
    for (int i = 0; i < count && list[i] != nullptr; ++i)
      if (!flags[i]) std::fprintf(stderr, "%s%s\n", caution, list[i]);
  }
};

// The member's selection: case-sensitive. Every pattern and every exclusion
// is tried on every member and marked when it matches, so that a caution at
// the end means the pattern matched no member of the archive at all.
bool select_for_report(EngineState& s, MatchFlags& pattern_hits, MatchFlags& exclusion_hits) {
  if (s.opt.all_members) return true;
  const char* name = s.member.member_name.data();
  bool matched = false, excluded = false;
  for (int i = 0; s.args.patterns != nullptr && s.args.patterns[i] != nullptr; ++i) {
    if (wildcard_match(name, s.args.patterns[i], 0)) {
      matched = true;
      pattern_hits.mark(i);
    }
  }
  for (int i = 0; s.args.exclusions != nullptr && s.args.exclusions[i] != nullptr; ++i) {
    if (wildcard_match(name, s.args.exclusions[i], 0)) {
      excluded = true;
      exclusion_hits.mark(i);
    }
  }
  return matched && !excluded;
}

// Points current_member at the report's own record for the walk and back at
// the batch's first entry afterwards, as the listing leaves it.
struct CurrentMemberScope {
  EngineState& s;
  explicit CurrentMemberScope(EngineState& state, MemberInfo& own) : s(state) {
    s.member.current_member = &own;
  }
  ~CurrentMemberScope() { s.member.current_member = &s.member.member_batch[0]; }
  CurrentMemberScope(const CurrentMemberScope&) = delete;
  CurrentMemberScope& operator=(const CurrentMemberScope&) = delete;
};

}  // namespace

EngineResult report_header(EngineState& s) {
  const EndRecord& e = s.archive.end;
  const char* name = s.archive.current_archive != nullptr ? s.archive.current_archive : "";
  const long long length = s.archive.archive_length;

  if (s.opt.header_line) {
    const auto entries = static_cast<unsigned long long>(e.entries_total);
    if (std::strlen(name) < 39)
      std::printf("Archive:  %s   %lld bytes   %llu file%s\n", name, length, entries, entries == 1 ? "" : "s");
    else
      std::printf("Archive:  %s   %lld   %llu\n", name, length, entries);
  }

  if (s.opt.report_format > 9) {
    const long long actual = s.archive.end_record_offset;
    const long long expected = s.archive.expected_end_offset;
    std::printf("\nEnd-of-central-directory record:\n");
    std::printf("-------------------------------\n\n");
    std::printf(
        "  Actual offset of end-of-central-dir record:   %9lld (%.8llXh)\n"
        "  Expected offset of end-of-central-dir record: %9lld (%.8llXh)\n"
        "  (based on the length of the central directory and its expected offset)\n\n",
        actual, static_cast<unsigned long long>(actual), expected, static_cast<unsigned long long>(expected));
    using ull = unsigned long long;
    const ull dir_size = e.dir_size;
    const ull dir_offset = e.dir_offset;
    const ull entries_here = e.entries_this_disk;
    const ull entries = e.entries_total;
    if (e.this_disk == 0) {
      std::printf(
          "  This zipfile constitutes the sole disk of a single-part archive; its\n"
          "  central directory contains %llu %s.  The central directory is %llu\n"
          "  (%.8llXh) bytes long, and its (expected) offset in bytes from the\n"
          "  beginning of the zipfile is %llu (%.8llXh).\n\n",
          entries, entries == 1 ? "entry" : "entries", dir_size, dir_size, dir_offset, dir_offset);
    } else {
      std::printf(
          "  This zipfile constitutes disk %u of a multi-part archive.  The central\n"
          "  directory starts on disk %u; %llu of its entries %s contained within\n"
          "  this zipfile, out of a total of %llu %s.  The entire central\n"
          "  directory is %llu (%.8llXh) bytes long, and its offset in bytes from\n"
          "  the beginning of the zipfile in which it begins is %llu (%.8llXh).\n\n",
          static_cast<unsigned>(e.this_disk), static_cast<unsigned>(e.dir_start_disk), entries_here,
          entries_here == 1 ? "is" : "are", entries, entries == 1 ? "entry" : "entries", dir_size, dir_size,
          dir_offset, dir_offset);
    }
    if (s.archive.has_zip64) report_zip64_records(s.archive.zip64);
    if (e.comment_length == 0) {
      std::printf("  There is no zipfile comment.\n");
      return ok;
    }
    std::printf("  The zipfile comment is %u bytes long and contains the following text:\n\n",
                e.comment_length);
    std::printf("======================== zipfile comment begins ==========================\n");
    const EngineResult r = read_string_field(s, e.comment_length, field_display);
    std::printf("========================= zipfile comment ends ===========================\n");
    if (r != ok) {
      std::printf("\n  The zipfile comment is truncated.\n");
      return warning;
    }
    return ok;
  }

  if (s.opt.show_comment && e.comment_length != 0 &&
      read_string_field(s, e.comment_length, field_display) != 0) {
    std::fflush(stdout);
    std::fprintf(stderr, "\ncaution:  zipfile comment truncated\n");
    return warning;
  }
  return ok;
}

EngineResult report_member_line(EngineState& s) {
  const CentralHeader& h = s.member.central;
  const char* name = s.member.member_name.data();
  AttributeField field;
  build_attribute_field(h, name, field);

  const bool encrypted = h.flags & zipfmt::flag_encrypted;
  const bool text = h.internal_attr & 1u;
  const char type = encrypted ? (text ? 'T' : 'B') : (text ? 't' : 'b');
  const char extra = h.flags & zipfmt::flag_data_descriptor ? (h.extra_length != 0 ? 'X' : 'l')
                                                            : (h.extra_length != 0 ? 'x' : '-');
  std::printf("%s %s %7llu %c%c", field.data(), host_short_names[report_host_index(h.host_made)],
              static_cast<unsigned long long>(h.uncompressed_size), type, extra);
  if (s.opt.report_format == 4)
    std::printf("%3d%%", (ratio_permille(h.uncompressed_size, stored_data_size(h)) + 5) / 10);
  else if (s.opt.report_format == 5)
    std::printf(" %7llu", static_cast<unsigned long long>(h.compressed_size));
  std::printf(" %s %s ", method_short_label(s.report, h.method, h.flags), format_member_date(s));
  print_member_name(name);
  return skip_extra_and_comment(s, ok);
}

EngineResult report_member_detail(EngineState& s) {
  const CentralHeader& h = s.member.central;
  EngineResult result = ok;

  std::printf("  ");
  print_member_name(s.member.member_name.data());
  std::printf("\n  host operating system (created on):               %s\n",
              host_names[report_host_index(h.host_made)]);
  std::printf("  version of encoding software:                     %u.%u\n", h.version_made / 10u,
              h.version_made % 10u);
  std::printf("  minimum operating system compatibility required:  %s\n",
              host_names[report_host_index(h.host_needed)]);
  std::printf("  minimum software version required to extract:     %u.%u\n", h.version_needed / 10u,
              h.version_needed % 10u);
  std::printf("  compression method:                               %s\n",
              method_long_name(s.report, h.method));
  if (h.method == zipfmt::method_imploded) {
    std::printf("  size of sliding dictionary (implosion):           %cK\n",
                h.flags & zipfmt::flag_explode_8k_window ? '8' : '4');
    std::printf("  number of Shannon-Fano trees (implosion):         %c\n",
                h.flags & zipfmt::flag_explode_literal_tree ? '3' : '2');
  } else if (h.method == zipfmt::method_deflated) {
    std::printf("  compression sub-type (deflation):                 %s\n", deflate_subtype_name(h.flags));
  }
  std::printf("  file security status:                             %sencrypted\n",
              h.flags & zipfmt::flag_encrypted ? "" : "not ");
  std::printf("  extended local header:                            %s\n",
              h.flags & zipfmt::flag_data_descriptor ? "yes" : "no");
  std::printf("  file last modified on:                            %s\n", format_member_date(s));
  std::printf("  32-bit CRC value (hex):                           %.8lx\n",
              static_cast<unsigned long>(h.crc));
  // The header's own fields as stored: a zip64 marker shows as the marker,
  // and the zip64 block below gives the value.
  using zipfmt::zip64_marker16;
  using zipfmt::zip64_marker32;
  const auto as_stored = [&h](Zip64Field field, std::uint64_t value, unsigned marker) {
    return static_cast<unsigned long long>((h.zip64_fields & field) ? marker : value);
  };
  std::printf("  compressed size:                                  %llu bytes\n",
              as_stored(zip64_compressed_size, h.compressed_size, zip64_marker32));
  std::printf("  uncompressed size:                                %llu bytes\n",
              as_stored(zip64_uncompressed_size, h.uncompressed_size, zip64_marker32));
  std::printf("  length of filename:                               %u characters\n", h.name_length);
  std::printf("  length of extra field:                            %u bytes\n", h.extra_length);
  std::printf("  length of file comment:                           %u characters\n", h.comment_length);
  std::printf("  disk number on which file begins:                 disk %llu\n",
              as_stored(zip64_disk_start, h.disk_start, zip64_marker16));
  std::printf("  apparent file type:                               %s\n",
              h.internal_attr & 1u ? "text" : "binary");

  const unsigned m = h.external_attr >> 16;
  const int host = report_host_index(h.host_made);
  if (host == zipfmt::host_vms) {
    print_vms_detail(m);
  } else if (host == zipfmt::host_amiga) {
    AmigaAttributeText amiga;
    amiga_attribute_string(m, amiga);
    std::printf("  Amiga file attributes (%06o octal):             %s\n", m, amiga.data());
  } else if (report_host_is_dos_like(host)) {
    std::printf("  non-MSDOS external file attributes:               %06lX hex\n",
                static_cast<unsigned long>(h.external_attr >> 8));
  } else {
    UnixAttributeText unix_text;
    unix_attribute_string(m, unix_text);
    std::printf("  Unix file attributes (%06o octal):              %s\n", m, unix_text.data());
  }
  print_dos_detail(h.external_attr & 0xFFu);
  const unsigned long long local_offset = as_stored(zip64_local_offset, h.local_offset, zip64_marker32);
  std::printf("  offset of local header from start of archive:     %llu (%.8llXh) bytes\n", local_offset,
              local_offset);

  if (h.extra_length != 0) {
    if (!s.report.extra_field_read &&
        field_failed(read_string_field(s, h.extra_length, field_extra), result))
      return result;
    const std::uint32_t ea = os2_ea_size(s.member.extra_field.get(), s.member.extra_field_length);
    const std::span<const std::uint8_t> extra(s.member.extra_field.get(),
                                              s.member.extra_field ? s.member.extra_field_length : 0u);
    const Zip64Wanted wanted{h.uncompressed_size == zip64_marker32 || (h.zip64_fields & zip64_uncompressed_size),
                             h.compressed_size == zip64_marker32 || (h.zip64_fields & zip64_compressed_size),
                             h.local_offset == zip64_marker32 || (h.zip64_fields & zip64_local_offset),
                             h.disk_start == zip64_marker16 || (h.zip64_fields & zip64_disk_start)};
    if (report_zip64_extra(extra, wanted))
      std::printf("\n");
    else if (ea != 0)
      std::printf(
          "\n  This file has %lu bytes of OS/2 EA's in the local extra field.\n"
          "  (May not match OS/2 \"dir\" amount due to storage method.)\n\n",
          static_cast<unsigned long>(ea));
    else
      std::printf("\n  There is an unknown extra field (skipping).\n");
  } else {
    std::printf("\n");
  }

  if (h.comment_length != 0) {
    std::printf("------------------------- file comment begins ----------------------------\n");
    if (field_failed(read_string_field(s, h.comment_length, field_display), result)) return result;
    std::printf("-------------------------- file comment ends -----------------------------\n");
  } else {
    std::printf("  There is no file comment.\n");
  }
  return result;
}

void print_report_totals(unsigned count, std::uint64_t uncompressed, std::uint64_t compressed) {
  int r = ratio_permille(uncompressed, compressed);
  const char* sign = "";
  if (r < 0) {
    sign = "-";
    r = -r;
  }
  std::printf("%u file%s, %llu bytes uncompressed, %llu bytes compressed:  %s%d.%d%%\n", count, plural_s(count),
              static_cast<unsigned long long>(uncompressed), static_cast<unsigned long long>(compressed), sign,
              r / 10, r % 10);
}

EngineResult report_members(EngineState& s) {
  MatchFlags pattern_hits(s.args.pattern_count);
  MatchFlags exclusion_hits(s.args.exclusion_count);
  MemberInfo own{};  // names are shown as stored: no lowercase, no line-end conversion
  CurrentMemberScope scope(s, own);

  EngineResult result = ok;
  unsigned count = 0;
  std::uint64_t uncompressed_sum = 0, compressed_sum = 0;
  const CentralHeader& h = s.member.central;

  for (std::uint64_t i = 0; i < s.archive.end.entries_total; ++i) {
    // The volume-label flag (which shortens "LABEL.ABC" names) follows this
    // member's own host, not whatever host an earlier member left behind.
    if (const EngineResult r = zipdir_next_header(s, static_cast<unsigned>(i), ZipdirWalk::report); r != ok)
      return r;

    if (field_failed(read_string_field(s, h.name_length, field_file_name), result)) return result;
    // The extra field is read here only when it matters for the name or the
    // sizes (zip64 markers, a name beyond ASCII); otherwise it is skipped as
    // it always was.
    s.member.extra_field.reset();
    s.member.extra_field_length = 0;
    s.report.extra_field_read = h.extra_length != 0 && (central_has_zip64_marker(h) ||
                                                        !text_is_ascii(std::span(s.member.stored_name)
                                                                           .first(s.member.stored_name_length)));
    if (s.report.extra_field_read &&
        field_failed(read_string_field(s, h.extra_length, field_extra), result))
      return result;
    if (member_name_finish(s, h.flags)) result = worse(result, warn_converted_name_cut(s));
    if (const EngineResult r = central_apply_zip64(s); r != ok) result = worse(result, r);

    if (!select_for_report(s, pattern_hits, exclusion_hits)) {
      if (const EngineResult r = skip_extra_and_comment(s, ok); field_failed(r, result)) return result;
      continue;
    }

    EngineResult r = ok;
    switch (s.opt.report_format) {
      case 1:
      case 2:
        print_member_name(s.member.member_name.data());
        r = skip_extra_and_comment(s, ok);
        break;
      case 3:
      case 4:
      case 5:
        r = report_member_line(s);
        break;
      case 10:
        std::printf("%s\nCentral directory entry #%llu:\n", "\f", static_cast<unsigned long long>(i));
        std::printf("---------------------------\n\n");
        r = report_member_detail(s);
        break;
      default:
        r = skip_extra_and_comment(s, ok);
        break;
    }
    if (field_failed(r, result)) return result;
    uncompressed_sum += h.uncompressed_size;
    compressed_sum += stored_data_size(h);
    ++count;
  }

  const EngineResult end = zipdir_check_end(s, ZipdirWalk::report);
  if (end == unexpected_end) return end;
  result = worse(result, end);

  if (s.opt.test_only) print_report_totals(count, uncompressed_sum, compressed_sum);

  std::fflush(stdout);
  pattern_hits.report_unmatched(s.args.patterns, "caution: filename not matched:  ");
  exclusion_hits.report_unmatched(s.args.exclusions, "caution: excluded filename not matched:  ");
  return result;
}
