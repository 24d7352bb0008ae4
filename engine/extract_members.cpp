// The member loop of extraction and test mode.
//
// extract_members walks the central directory once, forwards, in batches of
// up to 64 selected members: for each central header it reads the name,
// extra field and comment, selects the member by the member patterns and
// exclusions and checks that it can be extracted (select_member). Then, for
// each member of the batch, it seeks to the local header, reads it, maps the
// output name, decides whether an existing file is replaced, and hands the
// member to extract_or_test_member. The reader marks its place before the
// local pass and returns to it after (a block that no longer holds what it
// held is a read error), so the directory walk goes on where it
// stopped without reading the directory again.
//
// Before an existing file is replaced, the embedding program may be asked
// (overwrite_questions.h).
//
// At the end come the cautions for patterns that matched nothing, the check
// that the end-of-central-directory record follows the directory, and in
// test mode the summary.
#include "engine/extract_members.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "engine/archive_reader.h"
#include "engine/engine_hooks.h"
#include "engine/entry_overlap.h"
#include "engine/extract_member.h"
#include "engine/file_times.h"
#include "engine/input.h"
#include "engine/member_fields.h"
#include "engine/names_checkdir.h"
#include "engine/names_map.h"
#include "engine/output_behind.h"
#include "engine/overwrite_questions.h"
#include "engine/printable_name.h"
#include "engine/wildcard.h"
#include "engine/zip_format.h"
#include "engine/zipdir.h"
#include "platform/sys_file.h"

namespace {

// What is already at the output path may refuse the member: a directory, a
// symbolic link (never followed: it could lead anywhere), a FIFO or device
// (opening one for writing could hang or reach hardware), or the archive
// being read, under its own name or another. True when the path is free for
// a file.
bool output_path_is_free(EngineState& s, sys::PathKind kind) {
  const char* path = s.member.member_name.data();
  const char* why = nullptr;
  switch (kind) {
    case sys::PathKind::missing:
      return true;
    case sys::PathKind::directory:
      why = "a directory is in the way";
      break;
    case sys::PathKind::link:
      why = "a symbolic link is in the way (links are not followed)";
      break;
    case sys::PathKind::other:
      why = "a FIFO or device is in the way";
      break;
    case sys::PathKind::regular:
      if (!sys::is_same_file(s.archive.archive_fd.get(), path)) return true;
      why = "that is the archive being read";
      break;
  }
  std::fprintf(stderr, "error:  cannot create %s:  %s; member not extracted\n", PrintableName(path).c_str(),
               why);
  return false;
}

// Output path and overwrite decision; true when the member is to be written.
bool prepare_output(EngineState& s, EngineResult& result) {
  const EngineOptions& o = s.opt;
  const MapResult r = mapname(s);
  if (s.names.name_made_safe) result = worse(result, warning);
  if (r == MapResult::created_directory || r == MapResult::leave) return false;
  if (r == MapResult::volume_label) {
    std::fprintf(stderr, "   skipping: %-22s  %svolume label\n",
                 PrintableName(s.member.member_name.data()).c_str(), o.volume_labels ? "hard disk " : "");
    return false;
  }
  if (r != MapResult::ok && r != MapResult::caution) {
    result = worse(result, format_error);
    return false;
  }
  // One look at the path serves every decision below (the one that took the
  // name, where it looked at this very path): a new file (the common case)
  // costs no further query.
  const sys::PathKind kind =
      s.names.output_kind_known ? s.names.output_kind : sys::path_kind(s.member.member_name.data());
  if (!output_path_is_free(s, kind)) {
    result = worse(result, format_error);
    return false;
  }
  const bool exists = kind == sys::PathKind::regular;
  s.out.target_existed = exists ? 1 : 0;
  // Another member of this run was written to this very file: under the
  // same name, or one the file system takes for it (letter case, an 8.3
  // short name on Windows). The later member replaces it as the overwrite
  // policy says, but never silently.
  // Files still finishing behind the decoder are done before an existing
  // file is looked at: it may be one of them, its time or identity not set.
  if (exists) result = worse(result, take_finished_output(s, FinishingFiles::all));
  if (exists && s.out.written_files.contains(s.member.member_name.data())) {
    std::fprintf(stderr, "warning:  %s:  a file written earlier in this run is there already\n",
                 PrintableName(s.member.member_name.data()).c_str());
    result = worse(result, warning);
  }
  switch (exists ? check_existing(s, s.member.member_name.data()) : ExistingFile::absent) {
    case ExistingFile::absent:
      return !o.freshen;
    case ExistingFile::older:
      if (o.overwrite_none) return false;
      break;
    case ExistingFile::not_older:
      if (o.overwrite_none || o.update) return false;
      break;
  }
  if (o.overwrite_all || o.assume_yes) return true;
  return confirm_overwrite(s);
}

void print_bad_offset(int member_number, const char* what, std::int64_t position) {
  std::fprintf(stderr, "file #%d:  bad zipfile offset (%s):  %lld\n", member_number, what,
               static_cast<long long>(position));
}

// Messages of a header field result above 1.
void report_field(const EngineState& s, int which, const char* where) {
  const PrintableName printable(s.member.member_name.data());
  const char* name = printable.c_str();
  if (which == 0) std::fprintf(stderr, "%s:  bad filename length (%s)\n", name, where);
  if (which == 1) std::fprintf(stderr, "%s:  bad extra field length (%s)\n", name, where);
  if (which == 2) std::fprintf(stderr, "\n%s:  bad file comment length\n", name);
}

enum class Walk { go_on, stop };

// One central header into the batch; `added` tells whether it was selected.
// An entry marked `overlapping` (entry_overlap.h) is refused when selected.
Walk read_central_entry(EngineState& s, unsigned position, std::uint8_t overlapping, EngineResult& result,
                        unsigned& skipped, bool& added, std::uint8_t* pattern_matched,
                        std::uint8_t* exclusion_matched) {
  MemberState& ms = s.member;
  added = false;
  if (const EngineResult r = zipdir_next_header(s, position, ZipdirWalk::extraction); r != ok) {
    result = r;
    return Walk::stop;
  }
  const CentralHeader& c = ms.central;
  const struct {
    unsigned length;
    FieldMode mode;
  } fields[3] = {
      {c.name_length, field_file_name}, {c.extra_length, field_extra}, {c.comment_length, field_skip}};
  for (int i = 0; i < 3; ++i) {
    EngineResult r = read_string_field(s, fields[i].length, fields[i].mode);
    if (r == ok) continue;
    result = worse(result, r);
    if (r > warning) {
      report_field(s, i, "central");
      return Walk::stop;
    }
  }
  const bool name_cut = member_name_finish(s, c.flags);
  if (const EngineResult r = central_apply_zip64(s); r != ok) {
    result = worse(result, r);
    return Walk::go_on;
  }

  // A NUL inside the name (the stored one, or the Unicode path field's when
  // that is used) ends it early: the member goes on under the shorter name,
  // but not silently.
  if (ms.name_holds_nul) {
    std::fprintf(stderr, "warning:  %s:  stored name holds a NUL byte; the name ends there\n",
                 PrintableName(ms.member_name.data()).c_str());
    result = worse(result, warning);
  }

  bool candidate = s.opt.all_members != 0;
  if (!candidate) {
    const char* name = ms.member_name.data();
    const int ignore_case = (ms.current_member->flags & member_lowercase) ? 1 : 0;
    // The first pattern and the first exclusion that match are marked used.
    if (const int p = first_matching_pattern(name, s.args.patterns, ignore_case); p >= 0) {
      if (pattern_matched && p < s.args.pattern_count) pattern_matched[p] = 1;
      const int x = first_matching_pattern(name, s.args.exclusions, ignore_case);
      if (x >= 0 && exclusion_matched && x < s.args.exclusion_count) exclusion_matched[x] = 1;
      candidate = x < 0;
    }
  }
  if (candidate && overlapping != 0) {
    std::fprintf(stderr, "error:  %s:  %s; not extracted\n", PrintableName(ms.member_name.data()).c_str(),
                 overlapping == overlap_out_of_range
                     ? "its data runs past the archive's end (size out of range)"
                     : "its data overlaps another entry's");
    result = worse(result, format_error);
    candidate = false;
  }
  // A name that outgrew member_name in its conversion to UTF-8 would name
  // another file than the member's: refused, as any path too long is. Only
  // a test or a write to standard output may go on under the cut name.
  if (candidate && name_cut) {
    if (s.opt.extracting_to_disk) {
      std::fprintf(stderr, "error:  %s...:  name too long in UTF-8 (more than %u bytes); not extracted\n",
                   PrintableName(ms.member_name.data()).c_str(), static_cast<unsigned>(member_name_size - 1));
      result = worse(result, format_error);
      candidate = false;
    } else {
      result = worse(result, warn_converted_name_cut(s));
    }
  }
  if (candidate) {
    if (select_member(s)) {
      added = true;
      ms.current_member->central_name = ms.member_name;
    } else {
      ++skipped;
    }
  }
  return Walk::go_on;
}

// A size the local header states against the central directory's; `kind`
// is "" for the uncompressed size or "compressed ".
void warn_local_size(const MemberState& ms, const char* kind, std::uint64_t local, std::uint64_t central) {
  std::fprintf(stderr, "warning:  %s:  local header states %llu %sbytes, central directory %llu\n",
               PrintableName(ms.member_name.data()).c_str(), static_cast<unsigned long long>(local), kind,
               static_cast<unsigned long long>(central));
}

// The data descriptor behind a member's data against the central
// directory: its CRC (behind an optional signature) must be the same, and
// its uncompressed size too, in either width (4 bytes, or 8 for zip64). The
// reader is moved past what the member's data left unread.
EngineResult check_data_descriptor(EngineState& s) {
  const MemberInfo& m = *s.member.current_member;
  while (read_byte(s) != -1) {
  }
  constexpr unsigned descriptor_max = 24;  // signature, CRC, two 8-byte sizes
  std::array<std::uint8_t, descriptor_max> d{};
  set_compressed_left(s, descriptor_max);
  unsigned length = 0;
  for (int c; length < descriptor_max && (c = read_byte(s)) != -1;)
    d[length++] = static_cast<std::uint8_t>(c);
  const unsigned at = length >= 4 && zipfmt::has_signature(d.data(), zipfmt::descriptor_sig_bytes) ? 4 : 0;
  const PrintableName name(s.member.member_name.data());
  if (length < at + 12) {
    std::fprintf(stderr, "error:  %s:  data descriptor missing\n", name.c_str());
    return format_error;
  }
  const std::uint32_t crc = read_le32(&d[at]);
  if (crc != m.crc) {
    std::fprintf(stderr, "error:  %s:  data descriptor states CRC %08lx, central directory %08lx\n",
                 name.c_str(), static_cast<unsigned long>(crc), static_cast<unsigned long>(m.crc));
    return format_error;
  }
  const bool narrow = read_le32(&d[at + 8]) == m.uncompressed_size;
  const bool wide = length >= at + 20 && (read_le32(&d[at + 12]) | (std::uint64_t{read_le32(&d[at + 16])}
                                                                    << 32)) == m.uncompressed_size;
  if (!narrow && !wide) {
    std::fprintf(stderr,
                 "warning:  %s:  data descriptor states another size than the central directory's %llu\n",
                 name.c_str(), static_cast<unsigned long long>(m.uncompressed_size));
    return warning;
  }
  return ok;
}

// Header fields the local header states otherwise than the central
// directory, beyond the sizes: the method (the data is decoded by the local
// header's, and the CRC still guards the output), the CRC (an error: one of
// them is wrong whatever the data holds) and the encryption flag (a member
// encrypted by either header is skipped as encrypted). Returns false when
// the member is skipped.
bool compare_local_header(EngineState& s, EngineResult& result) {
  const MemberState& ms = s.member;
  const MemberInfo& m = *ms.current_member;
  const PrintableName name(ms.member_name.data());
  if (ms.local.method != m.method) {
    std::fprintf(stderr,
                 "warning:  %s:  local header states method %u, central directory %u; decoded by the local "
                 "header's\n",
                 name.c_str(), static_cast<unsigned>(ms.local.method), static_cast<unsigned>(m.method));
    result = worse(result, warning);
  }
  if ((ms.local.flags & zipfmt::flag_encrypted) != 0) {
    std::fprintf(stderr, "warning:  %s:  local header marks it encrypted, central directory does not\n",
                 name.c_str());
    std::fprintf(stderr, "   skipping: %-22s  encrypted (not supported)\n", name.c_str());
    result = worse(result, warning);
    return false;
  }
  s.member.crc_disputed =
      (ms.local.flags & zipfmt::flag_data_descriptor) == 0 && ms.local.crc != m.crc ? 1 : 0;
  if (s.member.crc_disputed) {
    std::fprintf(stderr, "error:  %s:  local header states CRC %08lx, central directory %08lx\n",
                 name.c_str(), static_cast<unsigned long>(ms.local.crc), static_cast<unsigned long>(m.crc));
    result = worse(result, format_error);
  }
  return true;
}

// Whether the extraction root is `root` ("/" separators, no trailing one
// but a lone "/") already, as the last member's place left it.
bool root_is(const NameState& n, const char* root, std::size_t length) {
  if (n.extract_root_length <= 0) return false;
  const auto have = static_cast<std::size_t>(n.extract_root_length);
  const char* text = n.extract_root.data();
  if (length == 1 && root[0] == '/') return have == 1 && text[0] == '/';
  return have == length + 1 && std::memcmp(text, root, length) == 0 && text[length] == '/';
}

// The program's directory for the current member (EngineHooks::place_member)
// becomes its extraction root. False when the member is refused, or its
// directory cannot be the root (the reason is printed).
bool take_member_place(EngineState& s, EngineResult& result) {
  const MemberInfo& m = *s.member.current_member;
  const char* directory = s.hooks->place_member(m.central_name.data(), m.uncompressed_size);
  if (directory == nullptr) {
    std::fprintf(stderr, "error:  %s:  refused by the installing program; not extracted\n",
                 PrintableName(m.central_name.data()).c_str());
    result = worse(result, format_error);
    return false;
  }
  // The root in the engine's form, as -d takes it: "/" separators.
  std::array<char, member_name_size> root{};
  std::size_t length = std::strlen(directory);
  if (length >= root.size()) {
    std::fprintf(stderr, "checkdir error:  extraction directory too long (%u characters, at most %d): %s\n",
                 static_cast<unsigned>(length), static_cast<int>(member_name_size) - 3,
                 PrintableName(directory).c_str());
    result = worse(result, bad_options);
    return false;
  }
  for (std::size_t i = 0; i <= length; ++i) root[i] = directory[i] == '\\' ? '/' : directory[i];
  if (length > 1 && root[length - 1] == '/') root[--length] = '\0';
  // Each member is a run of its own as far as files written twice go: where
  // members land is the program's plan.
  s.out.written_files.clear();
  if (root_is(s.names, root.data(), length)) return true;
  s.opt.create_directories = s.opt.freshen ? 0 : 1;
  const MapResult r = checkdir_set_root(s, root.data());
  // leave: a root -f may not create is still the root (nothing there to freshen).
  if (r == MapResult::ok || r == MapResult::leave) return true;
  result = worse(result, engine_result(r));
  return false;
}

enum class Next { member, stop_archive };

// The local pass of one member; returns stop_archive when the archive must end now.
Next process_member(EngineState& s, int member_number, EngineResult& result, EngineResult& stop_result,
                    bool placing) {
  MemberState& ms = s.member;
  ArchiveState& a = s.archive;
  if (placing && !take_member_place(s, result)) return Next::member;
  const auto local_offset = static_cast<std::int64_t>(ms.current_member->local_offset);
  EngineResult r = seek_archive(s, local_offset);
  if (r == corrupt_archive) {
    result = corrupt_archive;
    return Next::member;
  }
  if (r != ok) {
    print_bad_offset(member_number, "lseek", s.in.buffer_file_offset);
    result = corrupt_archive;
    return Next::member;
  }
  if (!read_some_block(s, a.signature.data(), 4)) {
    print_bad_offset(member_number, "EOF", local_offset + a.prefix_bytes);
    result = corrupt_archive;
    return Next::member;
  }
  if (!zipfmt::has_signature(a.signature.data(), zipfmt::local_sig_bytes)) {
    print_bad_offset(member_number, "local header sig", local_offset + a.prefix_bytes);
    result = format_error;
    if (member_number == 0) {
      std::fprintf(stderr, "  (attempting to re-compensate)\n");
      a.prefix_bytes = 0;
      r = seek_archive(s, local_offset);
      if (r != ok) {
        stop_result = r == corrupt_archive ? corrupt_archive : unexpected_end;
        return Next::stop_archive;
      }
      if (!read_some_block(s, a.signature.data(), 4)) {
        print_bad_offset(member_number, "EOF", local_offset);
        result = corrupt_archive;
        return Next::member;
      }
      if (!zipfmt::has_signature(a.signature.data(), zipfmt::local_sig_bytes)) {
        print_bad_offset(member_number, "local header sig", local_offset);
        result = corrupt_archive;
        return Next::member;
      }
    }
  }
  if (r = read_local_header(s); r != ok) {
    std::fprintf(stderr, "\nfile #%d:  bad local header\n", member_number);
    result = r;
    return Next::member;
  }
  const unsigned lengths[2] = {ms.local.name_length, ms.local.extra_length};
  const FieldMode modes[2] = {field_file_name, field_extra};
  for (int i = 0; i < 2; ++i) {
    r = read_string_field(s, lengths[i], modes[i]);
    if (r == ok) continue;
    result = worse(result, r);
    if (r > warning) {
      report_field(s, i, "local");
      return Next::member;
    }
  }
  (void)member_name_finish(s, ms.local.flags);  // a cut name was dealt with in the directory walk
  local_apply_zip64(s);
  // The member goes by the name that was listed and selected: the central
  // directory's. A different local name is reported, never used.
  if (std::strcmp(ms.member_name.data(), ms.current_member->central_name.data()) != 0) {
    std::fprintf(stderr, "warning:  %s:  local header names it %s; the central directory's name is used\n",
                 PrintableName(ms.current_member->central_name.data()).c_str(),
                 PrintableName(ms.member_name.data()).c_str());
    result = worse(result, warning);
    ms.member_name = ms.current_member->central_name;
  }
  // A member that keeps its sizes behind its data has none in its local
  // header (read_local_header took the central directory's instead).
  if ((ms.local.flags & zipfmt::flag_data_descriptor) == 0) {
    if (ms.local.uncompressed_size != ms.current_member->uncompressed_size) {
      warn_local_size(ms, "", ms.local.uncompressed_size, ms.current_member->uncompressed_size);
      result = worse(result, warning);
    }
    // The data is read by the central directory's compressed size: that is
    // the range the overlap check has cleared, so a larger local claim cannot
    // reach into the next member's bytes.
    if (ms.local.compressed_size != ms.current_member->compressed_size) {
      warn_local_size(ms, "compressed ", ms.local.compressed_size, ms.current_member->compressed_size);
      result = worse(result, warning);
      ms.local.compressed_size = ms.current_member->compressed_size;
      set_compressed_left(s, ms.local.compressed_size);
    }
  }
  if (!compare_local_header(s, result)) return Next::member;
  s.out.disk_full_state = 0;
  const bool prepared = s.opt.test_only || s.opt.to_stdout || prepare_output(s, result);
  if (s.out.disk_full_state > 1) {
    // A file finished behind the decoder failed, and the answer was to stop.
    stop_result = result;
    return Next::stop_archive;
  }
  if (!prepared) return Next::member;
  // No output beyond what the listing promised: the central directory's
  // size (a local size that differs has been reported above).
  s.out.output_limit = ms.current_member->uncompressed_size;
  r = extract_or_test_member(s);
  result = worse(result, r);
  // What the writer has finished since (the files before this one, mostly).
  result = worse(result, take_finished_output(s, FinishingFiles::finished));
  if ((ms.local.flags & zipfmt::flag_data_descriptor) != 0 && r != disk_full)
    result = worse(result, check_data_descriptor(s));
  if (s.out.disk_full_state > 1) {
    stop_result = result;
    return Next::stop_archive;
  }
  return Next::member;
}

void print_test_summary(const EngineState& s, EngineResult result, int tested, unsigned skipped) {
  const char* archive = s.archive.current_archive;
  if (result != ok)
    std::printf("At least one %serror was detected in %s.\n", result == warning ? "warning-" : "", archive);
  else if (tested == 0)
    std::printf("Caution:  zero files tested in %s.\n", archive);
  else if (s.opt.all_members && skipped == 0)
    std::printf("No errors detected in compressed data of %s.\n", archive);
  else
    std::printf("No errors detected in %s for the %d file%s tested.\n", archive, tested,
                tested == 1 ? "" : "s");
  if (skipped > 0)
    std::printf("%u file%s skipped because of unsupported compression or encoding.\n", skipped,
                skipped == 1 ? "" : "s");
}

}  // namespace

EngineResult extract_members(EngineState& s) {
  MemberState& ms = s.member;
  EngineResult result = ok;
  std::uint64_t remaining = s.archive.end.entries_total;
  unsigned skipped = 0;
  int member_number = -1;
  ms.current_member = &ms.member_batch[0];

  // Which patterns matched; without the memory the cautions are simply not given.
  std::unique_ptr<std::uint8_t[]> pattern_matched;
  std::unique_ptr<std::uint8_t[]> exclusion_matched;
  if (s.args.pattern_count > 0)
    pattern_matched.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(s.args.pattern_count)]());
  if (s.args.exclusion_count > 0)
    exclusion_matched.reset(new (std::nothrow)
                                std::uint8_t[static_cast<std::size_t>(s.args.exclusion_count)]());

  const OverlapFlags overlapping = find_overlapping_entries(s);
  std::uint64_t entry = 0;
  // A program that places the members hears of each one in archive order
  // (EngineHooks::member_finished), so the walk ends its batch at an entry
  // it found fault with: what it found counts from that member on, not for
  // the members before it in the batch.
  const bool placing = s.hooks != nullptr && s.hooks->places_members() && s.opt.extracting_to_disk &&
                       !s.opt.test_only && !s.opt.to_stdout;
  auto finished = [&](const MemberInfo& m, EngineResult so_far) {
    return s.hooks->member_finished(m.central_name.data(), m.uncompressed_size, so_far);
  };

  while (remaining > 0) {
    unsigned j = 0;
    bool held = false;            // placing: the walk's last entry had a fault, held back from result
    bool held_added = false;      // ... and is the batch's last member (else it was not selected)
    EngineResult held_result = ok;
    while (remaining > 0 && j < member_batch_size) {
      --remaining;
      ms.current_member = &ms.member_batch[j];
      bool added = false;
      const std::uint8_t refused = overlapping.flag(entry++);
      const EngineResult before = result;
      const unsigned skipped_before = skipped;
      if (read_central_entry(s, j, refused, result, skipped, added, pattern_matched.get(),
                             exclusion_matched.get()) == Walk::stop) {
        remaining = 0;
        break;
      }
      if (placing && (result != before || skipped != skipped_before)) {
        held = true;
        held_added = added;
        held_result = skipped != skipped_before ? worse(result, warning) : result;
        result = before;
        if (!added) ms.member_batch[j].central_name = ms.member_name;
        if (added) ++j;
        break;
      }
      if (added) ++j;
    }

    const ReaderMark walk_mark = reader_mark(s);
    for (unsigned i = 0; i < j; ++i) {
      ++member_number;
      ms.current_member = &ms.member_batch[i];
      if (held && held_added && i + 1 == j) result = worse(result, held_result);
      EngineResult stop_result = ok;
      if (process_member(s, member_number, result, stop_result, placing) == Next::stop_archive)
        return stop_result;
      if (placing && !finished(*ms.current_member, result)) return result;
    }
    if (held && !held_added) {
      result = worse(result, held_result);
      if (!finished(ms.member_batch[j], result)) return result;
    }
    // Back to the directory block where the walk stopped.
    if (j > 0 && reader_return(s, walk_mark) != ok) return worse(result, unexpected_end);
  }

  for (int i = 0; pattern_matched && i < s.args.pattern_count; ++i)
    if (!pattern_matched[i]) std::fprintf(stderr, "caution: filename not matched:  %s\n", s.args.patterns[i]);
  for (int i = 0; exclusion_matched && i < s.args.exclusion_count; ++i)
    if (!exclusion_matched[i])
      std::fprintf(stderr, "caution: excluded filename not matched:  %s\n", s.args.exclusions[i]);

  // A directory that ended early sets the result; the missing-end note raises it.
  if (const EngineResult end = zipdir_check_end(s, ZipdirWalk::extraction); end == unexpected_end)
    result = unexpected_end;
  else
    result = worse(result, end);

  if (s.opt.test_only && s.opt.quiet < 2) print_test_summary(s, result, member_number + 1, skipped);
  if (skipped > 0 && result == ok) result = warning;
  return result;
}

bool select_member(EngineState& s) {
  const CentralHeader& c = s.member.central;
  MemberInfo& m = *s.member.current_member;
  const PrintableName printable(s.member.member_name.data());
  const char* name = printable.c_str();
  std::uint8_t flags = m.flags & (member_lowercase | member_volume_label);
  if (c.flags & zipfmt::flag_encrypted) flags |= member_encrypted;
  if (c.flags & zipfmt::flag_data_descriptor) flags |= member_data_descriptor;
  if (c.internal_attr & 1) flags |= member_text;
  if (s.opt.text_conversion == 2 || (s.opt.text_conversion == 1 && (flags & member_text)))
    flags |= member_convert_line_ends;
  m.flags = flags;
  m.crc = c.crc;
  m.method = c.method;
  m.compressed_size = c.compressed_size;
  m.uncompressed_size = c.uncompressed_size;

  if (c.host_needed == zipfmt::host_vms) {
    if (c.version_needed > 42) {
      std::fprintf(stderr, "   skipping: %-22s  need %s compat. v%u.%u (can do v%u.%u)\n", name, "VMS",
                   c.version_needed / 10u, c.version_needed % 10u, 4u, 2u);
      return false;
    }
    if (!s.opt.test_only && !s.opt.assume_yes) {
      std::fprintf(stderr, "\n%s:  stored in VMS format.  Extract anyway? (y/n) ", name);
      std::fflush(stderr);
      if (std::fgets(s.member.answer.data(), static_cast<int>(s.member.answer.size()), stdin) == nullptr)
        std::clearerr(stdin);
      if (s.member.answer[0] != 'y' && s.member.answer[0] != 'Y') return false;
    }
  } else if (c.version_needed > zipfmt::version_zip64) {
    std::fprintf(stderr, "   skipping: %-22s  need %s compat. v%u.%u (can do v%u.%u)\n", name, "PK",
                 c.version_needed / 10u, c.version_needed % 10u, zipfmt::version_zip64 / 10u,
                 zipfmt::version_zip64 % 10u);
    return false;
  }
  if (c.method > zipfmt::method_imploded && c.method != zipfmt::method_deflated) {
    std::fprintf(stderr, "   skipping: %-22s  compression method %d\n", name, static_cast<int>(c.method));
    return false;
  }
  if (flags & member_encrypted) {
    std::fprintf(stderr, "   skipping: %-22s  encrypted (not supported)\n", name);
    return false;
  }
  member_file_attributes(s);
  m.local_offset = c.local_offset;
  return true;
}

EngineResult read_local_header(EngineState& s) {
  std::array<std::uint8_t, zipfmt::local_header_size> b{};
  if (!read_some_block(s, b.data(), static_cast<unsigned>(b.size()))) return unexpected_end;
  LocalHeader& l = s.member.local;
  l.version_needed = b[zipfmt::lh_version_needed];
  l.host_needed = b[zipfmt::lh_version_needed + 1];
  l.flags = static_cast<std::uint16_t>(read_le16(&b[zipfmt::lh_flags]));
  l.method = static_cast<std::uint16_t>(read_le16(&b[zipfmt::lh_method]));
  l.time = static_cast<std::uint16_t>(read_le16(&b[zipfmt::lh_time]));
  l.date = static_cast<std::uint16_t>(read_le16(&b[zipfmt::lh_date]));
  l.crc = read_le32(&b[zipfmt::lh_crc]);
  l.compressed_size = read_le32(&b[zipfmt::lh_compressed_size]);
  l.uncompressed_size = read_le32(&b[zipfmt::lh_uncompressed_size]);
  l.name_length = static_cast<std::uint16_t>(read_le16(&b[zipfmt::lh_name_length]));
  l.extra_length = static_cast<std::uint16_t>(read_le16(&b[zipfmt::lh_extra_length]));
  if (l.flags & zipfmt::flag_data_descriptor) {
    // Sizes and CRC follow the data: the central directory's are the real ones.
    l.crc = s.member.current_member->crc;
    l.compressed_size = s.member.current_member->compressed_size;
    l.uncompressed_size = s.member.current_member->uncompressed_size;
  }
  set_compressed_left(s, l.compressed_size);
  s.member.expected_output_size = l.uncompressed_size;
  return ok;
}

ExistingFile check_existing(EngineState& s, const char* path) {
  sys::FileStatus& st = s.archive.stat_buffer;
  if (!sys::file_status(path, st)) return ExistingFile::absent;
  std::int64_t existing = st.mtime;
  if (existing & 1) ++existing;  // MS-DOS times have two-second steps
  const std::int64_t member = dos_time_to_seconds(s.member.local.date, s.member.local.time);
  return existing >= member ? ExistingFile::not_older : ExistingFile::older;
}

void member_file_attributes(EngineState& s) {
  s.member.current_member->file_attributes = (s.member.central.external_attr | 0x20u) & 0xFFu;
  s.member.current_member->unix_mode = static_cast<std::uint16_t>(s.member.central.external_attr >> 16);
}
