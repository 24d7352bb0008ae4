// The archive loop and the end-record search (see archive_loop.h).
//
// The end record is searched backwards block by block; the spare 4 bytes
// behind input_buffer hold the first bytes of the block read before, so that
// a signature across a block boundary is found. A match counts only with a
// whole 22-byte record behind it in the file. Everything else is read through
// the archive reader (archive_reader.h).
//
// A zip64 archive has a locator directly in front of the end record and a
// zip64 end record before that; where the end record holds a marker
// (0xFFFF, 0xFFFFFFFF) the zip64 record's value is used. The directory then
// ends at the zip64 end record, which is what the prefix is measured from.
#include "engine/archive_loop.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "engine/archive_reader.h"
#include "engine/extract_members.h"
#include "engine/methods/inflate.h"
#include "engine/names_checkdir.h"
#include "engine/output_behind.h"
#include "engine/reports/listing.h"
#include "engine/reports/report.h"
#include "engine/wildcard.h"
#include "engine/zip_format.h"

namespace {

std::uint8_t* buffer_start(EngineState& s) {
  return s.in.input_buffer.get();
}

// Reads for the zip64 record search, beside the block reader: the file
// position is put back where the reader expects it (just after its block's
// data) by restore_file_position.
bool read_raw_at(void* context, std::int64_t offset, std::uint8_t* buffer, unsigned count) {
  auto& s = *static_cast<EngineState*>(context);
  if (sys::seek(s.archive.archive_fd.get(), offset) != offset) return false;
  return sys::read(s.archive.archive_fd.get(), buffer, count) == static_cast<long>(count);
}

void restore_file_position(EngineState& s) {
  const InputState& in = s.in;
  const std::int64_t data_end = in.buffer_file_offset + in.buffer_length;
  (void)sys::seek(s.archive.archive_fd.get(), data_end);
}

// The zip64 locator and end record, and the end record's values that they replace.
void read_zip64_records(EngineState& s) {
  ArchiveState& a = s.archive;
  a.has_zip64 = zip64_find_records(a.end_record_offset, read_raw_at, &s, a.zip64) ? 1 : 0;
  restore_file_position(s);
  a.directory_end_offset = a.has_zip64 ? a.zip64.record_offset : a.end_record_offset;
  if (!a.has_zip64) return;
  using zipfmt::zip64_marker16;
  using zipfmt::zip64_marker32;
  EndRecord& e = a.end;
  const Zip64EndRecord& z = a.zip64.record;
  if (e.this_disk == zip64_marker16) e.this_disk = z.this_disk;
  if (e.dir_start_disk == zip64_marker16) e.dir_start_disk = z.dir_start_disk;
  if (e.entries_this_disk == zip64_marker16) e.entries_this_disk = z.entries_this_disk;
  if (e.entries_total == zip64_marker16) e.entries_total = z.entries_total;
  if (e.dir_size == zip64_marker32) e.dir_size = z.dir_size;
  if (e.dir_offset == zip64_marker32) e.dir_offset = z.dir_offset;
}

void fill_end_record(EngineState& s, const std::uint8_t* b) {
  using namespace zipfmt;
  EndRecord& e = s.archive.end;
  e.this_disk = static_cast<std::uint16_t>(read_le16(b + end_this_disk));
  e.dir_start_disk = static_cast<std::uint16_t>(read_le16(b + end_dir_start_disk));
  e.entries_this_disk = static_cast<std::uint16_t>(read_le16(b + end_entries_this_disk));
  e.entries_total = static_cast<std::uint16_t>(read_le16(b + end_entries_total));
  e.dir_size = read_le32(b + end_dir_size);
  e.dir_offset = read_le32(b + end_dir_offset);
  e.comment_length = static_cast<std::uint16_t>(read_le16(b + end_comment_length));
}

}  // namespace

const char* engine_program_name(const EngineState& s) {
  return s.opt.report_mode ? "arcinfo" : "unpak";
}

EngineResult find_end_record(EngineState& s, std::int64_t search_length) {
  InputState& in = s.in;
  ArchiveState& a = s.archive;
  std::uint8_t* buf = buffer_start(s);
  std::uint8_t* spare = buf + end_search_step;
  std::memset(spare, 0, input_spare_size);
  const std::int64_t length = a.archive_length;
  const std::int64_t last_record_start = length - static_cast<std::int64_t>(zipfmt::end_record_size);
  long match = -1;  // position in buf
  long data_count = 0;

  // Scans buf[from] down to buf[0]; a match needs a whole record before the end of the file.
  auto scan = [&](long from) {
    for (long i = from; i >= 0; --i) {
      if (buf[i] == 'P' && zipfmt::has_signature(buf + i, zipfmt::end_sig_bytes) &&
          in.buffer_file_offset + i <= last_record_start)
        return i;
    }
    return -1L;
  };

  if (length <= end_search_step) {
    in.buffer_file_offset = 0;
    long n = 0;
    if (read_block_at(s, 0, static_cast<unsigned>(length), n) == ok && n == length) {
      data_count = n;
      match = scan(static_cast<long>(last_record_start));
    }
  } else {
    const long tail = static_cast<long>(length % end_search_step);
    bool readable = true;
    in.buffer_file_offset = length - tail;
    if (tail > 18) {
      long n = 0;
      if (read_block_at(s, in.buffer_file_offset, static_cast<unsigned>(tail), n) != ok || n != tail) {
        readable = false;
      } else {
        data_count = n;
        match = scan(tail - static_cast<long>(zipfmt::end_record_size));
        std::memcpy(spare, buf, 3);
      }
    }
    std::int64_t blocks = (search_length - tail + end_search_step - 1) / end_search_step;
    for (std::int64_t k = 0; readable && match < 0 && k < blocks && in.buffer_file_offset > 0; ++k) {
      in.buffer_file_offset -= end_search_step;
      long n = 0;
      if (read_block_at(s, in.buffer_file_offset, end_search_step, n) != ok || n != end_search_step) break;
      data_count = n;
      match = scan(end_search_step - 1);
      std::memcpy(spare, buf, 3);
    }
  }

  if (match < 0) {
    if (s.opt.quiet || (s.opt.report_mode && !s.opt.header_line))
      std::fprintf(stderr, "[%s]\n", a.current_archive);
    std::fprintf(stderr,
                 "  End-of-central-directory signature not found.  Either this file is not\n"
                 "  a zipfile, or it constitutes one disk of a multi-part archive.  In the\n"
                 "  latter case the central directory and zipfile comment will be found on\n"
                 "  the last disk(s) of this archive.\n\n");
    return format_error;
  }

  in.input_pos = buf + match;
  in.input_left = data_count - match;
  a.end_record_offset = in.buffer_file_offset + match;
  std::uint8_t record[zipfmt::end_record_size];
  if (!read_whole_block(s, record, sizeof record)) return unexpected_end;
  fill_end_record(s, record);
  read_zip64_records(s);
  // As stated, for the report; values no file can hold are refused before
  // the reader uses them (process_archive).
  a.expected_end_offset = static_cast<std::int64_t>(a.end.dir_offset + a.end.dir_size);
  return ok;
}

EngineResult show_archive_comment(EngineState& s) {
  int show = s.opt.show_comment;
  if (s.archive.end.comment_length == 0) return ok;
  if (show > 0 || (show == 0 && s.opt.quiet == 0)) {
    if (read_string_field(s, s.archive.end.comment_length, field_display) != ok) {
      std::fprintf(stderr, "\ncaution:  zipfile comment truncated\n");
      return warning;
    }
  }
  return ok;
}

namespace {

// From the open archive on, every way out of process_archive closes it here.
class ArchiveCloser {
 public:
  explicit ArchiveCloser(EngineState& s) : s_(s) {}
  ~ArchiveCloser() { close_archive(s_); }
  ArchiveCloser(const ArchiveCloser&) = delete;
  ArchiveCloser& operator=(const ArchiveCloser&) = delete;

 private:
  EngineState& s_;
};

// A step that ends the archive says with which result; one that lets it go
// on says nothing and may have raised the running result.
using Stop = std::optional<EngineResult>;

// The archive name must be a file: ok, or is_directory / no_archive (the
// messages only on the last chance).
EngineResult find_archive_file(EngineState& s, bool last_chance) {
  ArchiveState& a = s.archive;
  const char* name = a.current_archive;
  a.stat_buffer = sys::FileStatus{};
  const bool found = sys::file_status(name, a.stat_buffer);
  if (found && !a.stat_buffer.is_directory) {
    a.archive_length = a.stat_buffer.size;
    return ok;
  }
  if (last_chance) {
    if (a.end_record_missing) {
      std::fprintf(stderr, "%s:  can't find zipfile directory in %s,\n        %sand can't find %s, period.\n",
                   engine_program_name(s), s.args.archive_pattern, s.opt.report_mode ? "  " : "", name);
    } else {
      std::fprintf(stderr, "%s:  can't find either %s or %s, so there.\n", engine_program_name(s),
                   s.args.archive_pattern, name);
    }
  }
  return found ? is_directory : no_archive;
}

// The end record (and in report mode the report header) must be there;
// without it the first try is silent so that ".zip" can be tried.
Stop read_end(EngineState& s, bool last_chance, EngineResult& result) {
  ArchiveState& a = s.archive;
  const bool report = s.opt.report_mode != 0;
  s.in.buffer_file_offset = 0;
  s.in.buffer_length = 0;
  s.in.input_pos = buffer_start(s);
  s.in.input_left = 0;
  if (s.opt.quiet == 0 && !report) std::printf("Archive:  %s\n", a.current_archive);
  result = report ? find_end_record(s, a.archive_length)
                  : find_end_record(s, std::min(a.archive_length, end_search_length));
  if (result == ok) result = report ? report_header(s) : show_archive_comment(s);
  if (result > warning) {
    if (a.stat_buffer.is_executable)
      std::fprintf(stderr, "note:  %s may be an executable, not an archive\n", a.current_archive);
    if (last_chance) return result;
    a.end_record_missing = 1;
    return no_archive;
  }
  if (s.opt.show_comment > 0 && !report) return result;
  return {};
}

// Multi-disk archives are not supported; the old two-part bug is let through.
Stop check_disks(EngineState& s, EngineResult& result) {
  const EndRecord& e = s.archive.end;
  if (s.opt.report_mode) {
    if (e.this_disk != e.dir_start_disk) {
      std::fprintf(stderr,
                   "\n     Zipfile is part of a multi-disk archive, and this is not the disk on\n"
                   "     which the central zipfile directory begins.\n");
      return unsupported_archive;
    }
  } else if (e.this_disk == 1 && e.dir_start_disk == 1) {
    std::fprintf(stderr,
                 "\n     Warning:  zipfile claims to be second disk of a two-part archive;\n"
                 "     attempting to process anyway.  If no further errors occur, this\n"
                 "     archive was probably created by PAK v2.51 or earlier.  This bug\n"
                 "     was reported to NoGate in March 1991 and was supposed to have been\n"
                 "     fixed by mid-1991; as of mid-1992 it still hadn't been.  (If fur-\n"
                 "     ther errors do occur, archive was probably created by PKZIP 2.04c\n"
                 "     or later; Unpak does not yet support multi-part archives.)\n\n");
    result = worse(result, warning);
  } else if (e.this_disk != 0) {
    std::fprintf(stderr,
                 "\nerror [%s]:  zipfile is part of multi-disk archive\n  (sorry, not yet supported).\n",
                 s.archive.current_archive);
    return unsupported_archive;
  }
  return {};
}

// Where the directory should be: the stated offset corrected by the bytes
// in front of the archive (or missing from it). An empty archive ends here.
Stop measure_prefix(EngineState& s, EngineResult& result, std::uint64_t& dir_offset) {
  ArchiveState& a = s.archive;
  const EndRecord& e = a.end;
  const char* name = a.current_archive;
  // A zip64 record may state any 64-bit offset and size. Those that no file
  // can hold would overflow the reader's offset sums (offset + prefix), so
  // they are refused here; the classic record's 32-bit fields never reach
  // the limit.
  std::uint64_t end_offset = 0;
  if (__builtin_add_overflow(e.dir_offset, e.dir_size, &end_offset) || end_offset > stated_offset_limit) {
    std::fprintf(stderr, "error [%s]:  central directory offset or size out of range\n  zipfile corrupt.\n",
                 name);
    return corrupt_archive;
  }
  dir_offset = e.dir_offset;
  a.prefix_bytes = a.directory_end_offset - a.expected_end_offset;
  if (a.prefix_bytes < 0) {
    std::fprintf(stderr, "error [%s]:  missing %lld bytes in zipfile\n  (attempting to process anyway)\n",
                 name, -static_cast<long long>(a.prefix_bytes));
    result = worse(result, format_error);
  } else if (a.prefix_bytes > 0) {
    if (e.dir_offset == 0 && e.dir_size != 0) {
      std::fprintf(stderr, "error [%s]:  NULL central directory offset\n  (attempting to process anyway)\n",
                   name);
      dir_offset = static_cast<std::uint64_t>(a.prefix_bytes);
      a.end.dir_offset = dir_offset;
      a.prefix_bytes = 0;
      result = worse(result, format_error);
    } else {
      std::fprintf(stderr,
                   "warning [%s]:  extra %lld bytes at beginning or within zipfile\n"
                   "  (attempting to process anyway)\n",
                   name, static_cast<long long>(a.prefix_bytes));
      result = worse(result, warning);
    }
  }

  if (a.expected_end_offset == 0 && e.dir_size == 0) {
    if (s.opt.report_mode) {
      std::printf("%sEmpty zipfile.\n", s.opt.report_format > 9 ? "\n  " : "");
    } else {
      std::fprintf(stderr, "warning [%s]:  zipfile is empty\n", name);
    }
    return worse(result, warning);
  }
  return {};
}

// Finds the central directory and leaves the reader at its start; when it is
// not where the stated offsets put it, tries again without the prefix
// correction (the directory size was stated too long).
Stop find_directory_start(EngineState& s, std::uint64_t dir_offset, EngineResult& result) {
  ArchiveState& a = s.archive;
  const auto offset = static_cast<std::int64_t>(dir_offset);
  if (const EngineResult r = seek_archive(s, offset); r != ok) return r;
  unsigned n = 0;
  if (read_block(s, a.signature.data(), 4, n) != ok) return format_error;
  if (n < 4 || !zipfmt::has_signature(a.signature.data(), zipfmt::central_sig_bytes)) {
    const std::int64_t old_prefix = a.prefix_bytes;
    a.prefix_bytes = 0;
    if (const EngineResult r = seek_archive(s, offset); r != ok) return r;
    if (!read_whole_block(s, a.signature.data(), 4) ||
        !zipfmt::has_signature(a.signature.data(), zipfmt::central_sig_bytes)) {
      std::fprintf(stderr, "error [%s]:  start of central directory not found;\n  zipfile corrupt.\n%s",
                   a.current_archive, advice_text);
      return corrupt_archive;
    }
    std::fprintf(stderr,
                 "error [%s]:  reported length of central directory is\n"
                 "  %lld bytes too long (Atari STZIP zipfile?  R.T.Venn ZIPSPLIT 1.1\n"
                 "  zipfile?).  Compensating...\n",
                 a.current_archive, -static_cast<long long>(old_prefix));
    result = worse(result, format_error);
  }
  if (const EngineResult r = seek_archive(s, offset); r != ok) return r;
  return {};
}

// The directory goes to the report, the listing or the member loop.
EngineResult dispatch_members(EngineState& s) {
  if (s.opt.report_mode) {
    const EngineResult r = report_members(s);
    if (s.opt.report_format > 9) std::printf("\n");
    return r;
  }
  if (s.opt.list_mode) return list_members(s);
  // The last files finished behind the decoder are done before the run
  // ends (and their failures said).
  const EngineResult result = extract_members(s);
  return worse(result, take_finished_output(s, FinishingFiles::all));
}

}  // namespace

EngineResult process_archive(EngineState& s, int last_chance) {
  if (const EngineResult r = find_archive_file(s, last_chance != 0); r != ok) return r;
  if (open_archive(s) != ok) return no_archive;
  const ArchiveCloser closer(s);
  EngineResult result = ok;
  if (const Stop stop = read_end(s, last_chance != 0, result)) return *stop;
  if (const Stop stop = check_disks(s, result)) return *stop;
  std::uint64_t dir_offset = 0;
  if (const Stop stop = measure_prefix(s, result, dir_offset)) return *stop;
  if (const Stop stop = find_directory_start(s, dir_offset, result)) return *stop;
  return worse(result, dispatch_members(s));
}

namespace {

struct ArchiveCounts {
  int successes = 0;
  int warnings = 0;
  int fatal = 0;
  int no_directory = 0;
  int directories = 0;
};

void count_result(ArchiveCounts& c, EngineResult r, bool count_no_directory) {
  if (r == ok) {
    ++c.successes;
  } else if (r == warning) {
    ++c.warnings;
  } else if (r == is_directory) {
    ++c.directories;
  } else if (r == no_archive) {
    if (count_no_directory) ++c.no_directory;
  } else {
    ++c.fatal;
  }
}

const char* plural(int n) {
  return n == 1 ? "" : "s";
}

}  // namespace

EngineResult process_archives(EngineState& s) {
  ArchiveState& a = s.archive;

  ArchiveCounts c;
  EngineResult worst = ok;
  EngineResult last_result = ok;
  char* last_name = nullptr;
  while (char* name = expand_archive_name(s, s.args.archive_pattern)) {
    a.current_archive = name;
    last_name = name;
    if (s.opt.quiet == 0 && last_result != no_archive &&
        c.successes + c.warnings + c.fatal + c.no_directory > 0)
      std::printf("\n");
    std::fflush(stdout);
    last_result = process_archive(s, 0);
    count_result(c, last_result, true);
    if (last_result != is_directory) worst = worse(worst, last_result);
  }

  // One name that was neither a file nor had an end record: try it with ".zip".
  if (c.successes + c.warnings + c.fatal == 0 && c.no_directory + c.directories == 1 &&
      last_name != nullptr) {
    c.no_directory = 0;
    c.directories = 0;
    if (worst == no_archive) worst = ok;
    // expanded_name always keeps room for the suffix.
    std::strcat(last_name, ".zip");
    a.current_archive = last_name;
    last_result = process_archive(s, 1);
    count_result(c, last_result, false);
    worst = worse(worst, last_result);
  }
  if (s.wild.names_refused > 0) worst = worse(worst, no_archive);

  std::fflush(stdout);
  std::fflush(stderr);
  const int others = c.warnings + c.fatal + c.no_directory + c.directories;
  if (!(c.successes == 1 && others == 0)) std::fprintf(stderr, "\n");
  if (c.successes > 1 || (c.successes == 1 && others > 0))
    std::fprintf(stderr, "%d archive%s successfully processed.\n", c.successes,
                 c.successes == 1 ? " was" : "s were");
  if (c.warnings > 0)
    std::fprintf(stderr, "%d archive%s had warnings but no fatal errors.\n", c.warnings, plural(c.warnings));
  if (c.fatal > 0) std::fprintf(stderr, "%d archive%s had fatal errors.\n", c.fatal, plural(c.fatal));
  if (c.no_directory > 0)
    std::fprintf(stderr, "%d file%s had no zipfile directory.\n", c.no_directory, plural(c.no_directory));
  if (c.directories == 1) {
    std::fprintf(stderr, "1 \"zipfile\" was a directory.\n");
  } else if (c.directories > 1) {
    std::fprintf(stderr, "%d \"zipfiles\" were directories.\n", c.directories);
  }
  if (c.successes + c.warnings + c.fatal == 0) std::fprintf(stderr, "No zipfiles found.\n");

  release_fixed_tables(s);
  checkdir_end(s);
  s.out.conversion_buffer.reset();
  s.out.output_buffer.reset();
  s.in.input_buffer.reset();
  return worst;
}
