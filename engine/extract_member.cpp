// Extracting or testing one member.
//
// The member loop has read the local header, mapped the output path into
// member_name and decided that the member is written (or tested); the
// compressed-data reader stands on its first data byte. Here the output is
// opened (a file, standard output, or nothing in test mode), the progress
// line printed, the method run, its failure reported, the file closed with its
// time and attributes, and the CRC-32 of the output compared with the
// archive's. Stored data is copied through output_window in runs of 32768
// bytes. A decoder that is not part of this program (MethodResult::not_built) is
// reported exactly like an unknown method.
#include "engine/extract_member.h"

#include <cerrno>
#include <cstdio>

#include "engine/engine_hooks.h"
#include "engine/file_times.h"
#include "engine/input.h"
#include "engine/methods/explode.h"
#include "engine/methods/inflate.h"
#include "engine/methods/unreduce.h"
#include "engine/methods/unshrink.h"
#include "engine/output_behind.h"
#include "engine/output_stream.h"
#include "engine/printable_name.h"
#include "engine/zip_format.h"
#include "platform/sys_fsops.h"

namespace {

// Progress verb of a method, or nullptr for a method the engine does not know.
const char* method_verb(unsigned method) {
  switch (method) {
    case zipfmt::method_stored:
      return "extracting";
    case zipfmt::method_shrunk:
      return "unshrinking";
    case zipfmt::method_reduced1:
    case zipfmt::method_reduced2:
    case zipfmt::method_reduced3:
    case zipfmt::method_reduced4:
      return "unreducing";
    case zipfmt::method_imploded:
      return "exploding";
    case zipfmt::method_deflated:
      return "inflating";
    default:
      return nullptr;
  }
}

const char* type_mark(const EngineState& s) {
  if (s.opt.text_conversion != 1) return "";
  if (s.member.local.method == zipfmt::method_stored && s.member.local.uncompressed_size == 0)
    return "[empty] ";
  const MemberInfo* m = s.member.current_member;
  return (m != nullptr && (m->flags & member_text) != 0) ? "[text]  " : "[binary]";
}

void copy_stored(EngineState& s) {
  OutputState& out = s.out;
  std::uint8_t* const window = out.output_window.data();
  out.output_pos = window;
  out.output_count = 0;
  int c;
  while (out.disk_full_state == 0 && (c = read_byte(s)) != -1) {
    *out.output_pos++ = static_cast<std::uint8_t>(c);
    if (++out.output_count == output_window_size) {
      (void)flush_output(s, window, output_window_size, 0);
      out.output_pos = window;
      out.output_count = 0;
    }
  }
  if (out.output_count > 0) (void)flush_output(s, window, out.output_count, 0);
}

// The two forms of a method's error: short (with the name) when quiet, long
// (after the progress line) otherwise.
void report_method_error(const EngineState& s, const char* short_text, const char* long_text) {
  if (s.opt.quiet)
    std::fprintf(stderr, "  error:  %s%s\n", short_text, PrintableName(s.member.member_name.data()).c_str());
  else
    std::fprintf(stderr, "\n  error:  %s\n", long_text);
}

EngineResult explode_size_message(const EngineState& s) {
  const auto compressed = static_cast<unsigned long long>(s.member.local.compressed_size);
  const long long used = s.out.used_compressed;
  const bool enough = used < 0 || compressed >= static_cast<unsigned long long>(used);
  const bool q = s.opt.quiet != 0;
  std::fprintf(
      stderr,
      "%s  %s:  %lld bytes required to uncompress to %llu bytes;\n       %s   supposed to require %llu "
      "bytes%s%s%s\n",
      q ? "" : "\n", enough ? "warning" : "error", used,
      static_cast<unsigned long long>(s.member.local.uncompressed_size), enough ? "  " : "", compressed,
      q ? " [" : "", q ? PrintableName(s.member.member_name.data()).c_str() : "", q ? "]" : ".");
  return enough ? warning : format_error;
}

// A decoder's two failure messages, each in its short form (quiet: the member
// name follows) and its long form (after the progress line).
struct MethodMessages {
  const char* bad_data_short;
  const char* bad_data_long;
  const char* no_memory_short;
  const char* no_memory_long;
};

constexpr MethodMessages unshrink_messages = {
    "invalid compressed (shrunk) data for ", "invalid compressed data for unshrink format",
    "not enough memory to unshrink ", "not enough memory for unshrink operation"};
constexpr MethodMessages explode_messages = {
    "invalid compressed (imploded) data for ", "invalid compressed data for explode format",
    "not enough memory to explode ", "not enough memory for explode operation"};
constexpr MethodMessages inflate_messages = {
    "invalid compressed (deflated) data for ", "invalid compressed data for inflate format",
    "not enough memory to inflate ", "not enough memory for inflate operation"};

// A failed decoder's result as the member's: out of memory is
// no_memory_for_member, every other failure is damaged data (format_error).
// Damaged data is named as such, never passed off as a memory shortage.
EngineResult method_failure(const EngineState& s, MethodResult r, const MethodMessages& m) {
  if (r == MethodResult::no_memory) {
    report_method_error(s, m.no_memory_short, m.no_memory_long);
    return no_memory_for_member;
  }
  report_method_error(s, m.bad_data_short, m.bad_data_long);
  return format_error;
}

// Runs the member's method: its decoder's result, or not_built when the
// method is unknown or its decoder is not part of this program. Damaged or
// cut reduced data decodes to wrong or missing bytes, which the CRC check
// reports; a write failure is in disk_full_state.
MethodResult run_method(EngineState& s) {
  switch (s.member.local.method) {
    case zipfmt::method_stored:
      copy_stored(s);
      return MethodResult::ok;
    case zipfmt::method_shrunk:
      return unshrink(s);
    case zipfmt::method_reduced1:
    case zipfmt::method_reduced2:
    case zipfmt::method_reduced3:
    case zipfmt::method_reduced4:
      return unreduce(s) == MethodResult::not_built ? MethodResult::not_built : MethodResult::ok;
    case zipfmt::method_imploded:
      return explode(s);
    case zipfmt::method_deflated:
      return inflate(s);
    default:
      return MethodResult::not_built;
  }
}

// The member's result from its method's, with the method's message.
EngineResult method_result(const EngineState& s, MethodResult r) {
  if (r == MethodResult::ok) return ok;
  switch (s.member.local.method) {
    case zipfmt::method_shrunk:
      return method_failure(s, r, unshrink_messages);
    case zipfmt::method_imploded:
      if (r == MethodResult::size_mismatch) return explode_size_message(s);
      return method_failure(s, r, explode_messages);
    default:
      return method_failure(s, r, inflate_messages);
  }
}

}  // namespace

namespace {

// The temporary name beside `path`: its directory and "~unpXXXXXXXX.tmp";
// false when it does not fit.
bool make_temp_name(OutputState& out, const char* path) {
  std::size_t directory = 0;  // length of the directory part, separator included
  for (std::size_t i = 0; path[i] != '\0'; ++i) {
    const char c = path[i];
#ifdef _WIN32
    const bool separator = c == '/' || c == '\\' || c == ':';
#else
    const bool separator = c == '/';
#endif
    if (separator) directory = i + 1;
  }
  const int n = std::snprintf(out.temp_name.data(), out.temp_name.size(), "%.*s~unp%08x.tmp",
                              static_cast<int>(directory), path, ++out.temp_counter);
  return n > 0 && static_cast<std::size_t>(n) < out.temp_name.size();
}

// Creates the temporary file that replaces the existing one at the end: a
// name nobody holds, tried a few times.
int create_temp_file(OutputState& out, const char* path) {
  constexpr int attempts = 32;
  for (int i = 0; i < attempts; ++i) {
    if (!make_temp_name(out, path)) return -1;
    const int fd = sys::create_new_write(out.temp_name.data());
    if (fd >= 0) {
      out.temp_in_use = 1;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

void remove_temp_file(OutputState& out) {
  if (!out.temp_in_use) return;
  (void)sys::remove_file(out.temp_name.data());
  out.temp_in_use = 0;
}

// Puts the complete member in place of the existing file: true when done;
// otherwise the temporary file is removed and the existing file stays.
bool replace_with_temp_file(EngineState& s) {
  OutputState& out = s.out;
  const char* path = s.member.member_name.data();
  // Windows does not replace a read-only file; a read-only file in the way
  // is replaced like any other.
  sys::FileStatus st;
  if (sys::file_status(path, st) && !st.is_directory && !st.owner_writable)
    (void)sys::make_owner_writable(path);
  const int error = sys::replace_file(out.temp_name.data(), path);
  if (error == 0) {
    out.temp_in_use = 0;
    return true;
  }
  std::fprintf(stderr, "error:  cannot replace %s (error %d); the existing file is left as it was\n",
               PrintableName(path).c_str(), error);
  remove_temp_file(out);
  return false;
}

}  // namespace

// A file already at the output path (target_existed, as the member loop
// found it) is replaced only by a complete member: the member is written to
// a temporary file beside it and renamed over it at the end, so a failure (a
// full disk, damaged data, an interrupt) leaves the old file whole, and a
// hard link planted at the path is replaced as a name, never written
// through. A new file is written in place, created as new: whatever
// appeared at the path since it was looked at is never written through.
EngineResult open_output_file(EngineState& s) {
  OutputState& out = s.out;
  const char* path = s.member.member_name.data();
  const std::optional<unsigned> mode = member_unix_permissions(s);
  out.created_with_permissions = !out.target_existed && mode.has_value();
  out.output.own(out.target_existed ? create_temp_file(out, path) : sys::create_new_write(path, mode.value_or(0666)));
  if (!out.output.is_open()) {
    std::fprintf(stderr, "\nerror:  cannot create %s\n", PrintableName(path).c_str());
    return disk_full;
  }
  return ok;
}

namespace {

// True when the member decoded to fewer bytes than its header states (the
// member loop has put the central directory's size there for a member that
// keeps its sizes behind the data, and reported a local size that differs
// from the central one). More bytes than stated never reach the output
// (output_overflow).
bool size_contradicted(const EngineState& s) {
  return s.out.decoded_count != s.member.local.uncompressed_size;
}

// Compressed bytes of a deflated member that its stream did not use: the
// bytes not read yet and the whole bytes the bit reader loaded ahead. None
// once the data ran out (compressed_left below zero).
std::uint64_t deflate_bytes_left(const EngineState& s) {
  if (s.in.compressed_left < 0) return 0;
  return static_cast<std::uint64_t>(s.in.compressed_left) +
         static_cast<std::uint64_t>(s.in.compressed_reserve) + s.inflate.inflate_bit_count / 8;
}

// The member's data is all out; the member is no longer in progress. A
// file stays open for settle_output_file, which sets its time on it.
void close_member_output(EngineState& s, bool to_file) {
  if (!to_file) {
    s.out.output.close();
    if (s.opt.to_stdout) std::fflush(stdout);
  }
  s.out.member_in_progress = 0;
}

// The file's end: a complete member replaces the existing file (or a new
// file stays as written) and gets its time and attributes; an incomplete
// one leaves the existing file as it was. The embedding program is told.
// Returns false when the replacement itself failed.
bool settle_output_file(EngineState& s, bool complete) {
  OutputState& out = s.out;
  if (out.finishing_behind) {
    // A new file, kept whatever became of the member; a program hears of it
    // only when the writer is done with it, if at all.
    finish_output_behind(s, complete);
    return true;
  }
  const bool replacing = out.temp_in_use != 0;
  sys::FileId id;
  bool have_id = false;
  if (!replacing || complete) {
    // A rename keeps the file's identity, time and permissions.
    have_id = sys::file_id_of(out.output.fd(), id);
    finish_output_file(s);
  } else {
    out.output.close();
  }
  bool placed = true;
  if (replacing) {
    if (complete) {
      placed = replace_with_temp_file(s);
    } else {
      remove_temp_file(out);
      std::fprintf(stderr, "  (%s:  the existing file is left as it was)\n",
                   PrintableName(s.member.member_name.data()).c_str());
      placed = false;
    }
  }
  if (placed) {
    apply_dos_attributes(s);
    if (have_id) out.written_files.add(id);
  }
  const InLineFile in_line = note_file_written_in_line(s);
  if (s.hooks != nullptr) {
    // Complete means checked: the bytes written are the decoded ones and
    // their CRC the archive's (converted line ends excepted).
    const MemberInfo* m = s.member.current_member;
    const bool converted = m != nullptr && (m->flags & member_convert_line_ends) != 0;
    const WrittenFile written{out.decoded_count, out.running_crc};
    const bool done = complete && placed && in_line != InLineFile::removed;
    if (in_line == InLineFile::joined && tells_late(s)) {
      // Told after the files before it, which are still finishing.
      tell_with_finishing_files(s, {true, done, !converted, written.size, written.crc});
    } else {
      s.hooks->member_output_done(s.member.member_name.data(), out.target_existed != 0, done,
                                  done && !converted ? &written : nullptr);
    }
  }
  return placed || !complete;
}

// A member that ended before its output was complete: a temporary file goes,
// a new file stays as written (without its time).
void abandon_output_file(EngineState& s) {
  s.out.output.close();
  s.out.member_in_progress = 0;
  if (s.out.later_files_removed && !s.opt.test_only && !s.opt.to_stdout && !s.out.target_existed) {
    // The run stopped at an earlier file's failed write: this new file was
    // made after it and goes with the others.
    (void)sys::remove_file(s.member.member_name.data());
    s.out.recorded_in_line = false;
  }
  note_file_written_in_line(s);
  if (s.out.temp_in_use) {
    remove_temp_file(s.out);
    std::fprintf(stderr, "  (%s:  the existing file is left as it was)\n",
                 PrintableName(s.member.member_name.data()).c_str());
  }
  if (s.hooks != nullptr && !s.opt.test_only && !s.opt.to_stdout)
    s.hooks->member_output_done(s.member.member_name.data(), s.out.target_existed != 0, false, nullptr);
}

}  // namespace

EngineResult extract_or_test_member(EngineState& s) {
  InputState& in = s.in;
  OutputState& out = s.out;
  const PrintableName name(s.member.member_name.data());
  in.bit_count = 0;
  in.bit_buffer = 0;
  in.input_exhausted = 0;
  out.new_output_file = 1;
  out.running_crc = 0xFFFFFFFFu;
  out.decoded_count = 0;
  out.output_overflow = 0;
  out.temp_in_use = 0;
  out.later_files_removed = false;
  const bool to_file = !s.opt.test_only && !s.opt.to_stdout;
  if (s.opt.test_only) {
    if (s.opt.quiet == 0) {
      std::printf("%11s: %-22s  %s%s", "testing", name.c_str(), "", "");
      std::fflush(stdout);
    }
  } else if (s.opt.to_stdout) {
    std::fflush(stdout);
    out.output.borrow(sys::stdout_fd());
    sys::set_binary_mode(out.output.fd());
  }
  // A new file that no program hears of, or hears of late, is written and
  // finished behind the decoder when the writer has room (quiet runs: a progress line would come
  // before a question about the file before it); a large member's runs are
  // written there in any case. A writer that has fallen a few files behind
  // has no processor of its own just now: the decoder writes in line.
  const bool finishable =
      to_file && !out.target_existed && s.opt.quiet > 0 &&
      (s.hooks == nullptr || !s.hooks->hears_output_files() || s.hooks->hears_output_files_late());
  const bool large = out.output_limit >= BackgroundWriter::smallest_member;
  if (to_file) {
    if (EngineResult r = open_output_file(s); r != ok) return r;
  }
  out.member_in_progress = s.opt.test_only ? 0 : 1;
  out.writing_behind = to_file && (finishable || large) && out.behind.ready() && (large || behind_has_room(s));
  out.finishing_behind = out.writing_behind && finishable;
  out.recorded_in_line = finishable && !out.finishing_behind;
  if (out.writing_behind) out.behind_file = out.behind.begin_file();

  const char* verb = method_verb(s.member.local.method);
  if (verb != nullptr && !s.opt.test_only && s.opt.quiet == 0) {
    std::printf("%11s: %-22s  %s%s", verb, name.c_str(), type_mark(s), s.opt.to_stdout ? "\n" : "");
    std::fflush(stdout);
  }
  const MethodResult decoded = run_method(s);
  const bool known = decoded != MethodResult::not_built;
  EngineResult result = known ? method_result(s, decoded) : ok;
  if (out.writing_behind && !(out.finishing_behind && known && out.disk_full_state == 0)) {
    // Every byte in the file before anything looks at it (a replacement's
    // rename, an abandoned or failed member); a write that came up short at
    // the end is asked about now.
    out.writing_behind = false;
    out.finishing_behind = false;
    if (!out.behind.drain(out.output.fd()) && out.disk_full_state == 0) (void)ask_disk_full(s);
  }
  if (!known) {
    std::fprintf(stderr, "%s:  unknown compression method\n", name.c_str());
    abandon_output_file(s);
    return warning;
  }

  if (out.disk_full_state > 1) {
    abandon_output_file(s);
    return disk_full;
  }
  close_member_output(s, to_file);
  if (out.disk_full_state != 0) {
    // Going on after a write error: what was written to a new file is kept,
    // and said to be incomplete rather than damaged; an existing file stays.
    std::fprintf(stderr, "error:  %s is incomplete (write error)\n", name.c_str());
    if (to_file) (void)settle_output_file(s, false);
    return disk_full;
  }
  if (out.output_overflow) {
    // The data goes on beyond the stated size: nothing past it was written.
    if (s.opt.quiet == 0) std::fprintf(stderr, "\n");
    std::fprintf(stderr, "error:  %s:  data runs past the stated size of %llu bytes; output stopped there\n",
                 name.c_str(), static_cast<unsigned long long>(out.output_limit));
    if (to_file) (void)settle_output_file(s, false);
    return worse(result, format_error);
  }
  if (result > warning) {  // a failed member gets no CRC check
    if (to_file) (void)settle_output_file(s, false);
    return result;
  }
  if (s.member.local.method == zipfmt::method_deflated) {
    if (const std::uint64_t left = deflate_bytes_left(s); left > 0) {
      if (s.opt.quiet == 0) std::fprintf(stderr, "\n");
      std::fprintf(stderr, "warning:  %s:  %llu compressed bytes after the end of the deflate stream\n",
                   name.c_str(), static_cast<unsigned long long>(left));
      result = worse(result, warning);
    }
  }

  out.running_crc = ~out.running_crc;
  const bool crc_matches = out.running_crc == s.member.local.crc;
  if (!crc_matches) {
    if (s.opt.quiet) std::fprintf(stderr, "%-22s ", name.c_str());
    std::fprintf(stderr, " bad CRC %08lx  (should be %08lx)\n", static_cast<unsigned long>(out.running_crc),
                 static_cast<unsigned long>(s.member.local.crc));
    std::fflush(stderr);
    result = format_error;
  }
  if (size_contradicted(s)) {
    if (s.opt.quiet) std::fprintf(stderr, "%-22s ", name.c_str());
    std::fprintf(stderr, " warning:  size %llu bytes, stated %llu\n",
                 static_cast<unsigned long long>(out.decoded_count),
                 static_cast<unsigned long long>(s.member.local.uncompressed_size));
    std::fflush(stderr);
    result = worse(result, warning);
  } else if (crc_matches && s.opt.test_only) {
    if (s.opt.quiet == 0) std::printf(" OK\n");
  } else if (crc_matches && s.opt.quiet == 0 && result == ok) {
    std::printf("\n");
  }
  // A member whose headers state different CRCs is not complete whatever
  // its data matches: one of them is wrong (the member loop has said so).
  if (to_file && !settle_output_file(s, crc_matches && !s.member.crc_disputed))
    result = worse(result, disk_full);
  return result;
}
