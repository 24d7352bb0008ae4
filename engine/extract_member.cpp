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

#include <cstdio>

#include "engine/file_times.h"
#include "engine/input.h"
#include "engine/methods/explode.h"
#include "engine/methods/inflate.h"
#include "engine/methods/unreduce.h"
#include "engine/methods/unshrink.h"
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
  std::fprintf(stderr,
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

// Runs the member's method and returns the member's result. `known` comes
// back false when the method is unknown or its decoder is not part of this
// program (MethodResult::not_built); the result is then ok.
EngineResult run_method(EngineState& s, bool& known) {
  known = true;
  MethodResult r = MethodResult::ok;
  switch (s.member.local.method) {
    case zipfmt::method_stored:
      copy_stored(s);
      return ok;
    case zipfmt::method_shrunk:
      r = unshrink(s);
      if (r == MethodResult::not_built) break;
      return r == MethodResult::ok ? ok : method_failure(s, r, unshrink_messages);
    case zipfmt::method_reduced1:
    case zipfmt::method_reduced2:
    case zipfmt::method_reduced3:
    case zipfmt::method_reduced4:
      // Damaged or cut data decodes to wrong or missing bytes, which the CRC
      // check reports; a write failure is in disk_full_state.
      if (unreduce(s) == MethodResult::not_built) break;
      return ok;
    case zipfmt::method_imploded:
      r = explode(s);
      if (r == MethodResult::not_built) break;
      if (r == MethodResult::ok) return ok;
      if (r == MethodResult::size_mismatch) return explode_size_message(s);
      return method_failure(s, r, explode_messages);
    case zipfmt::method_deflated:
      r = inflate(s);
      if (r == MethodResult::not_built) break;
      return r == MethodResult::ok ? ok : method_failure(s, r, inflate_messages);
    default:
      break;
  }
  known = false;
  return ok;
}

}  // namespace

EngineResult open_output_file(EngineState& s) {
  const char* path = s.member.member_name.data();
  sys::FileStatus st;
  // A read-only file in the way is replaced like any other.
  if (sys::file_status(path, st) && !st.is_directory && !st.owner_writable)
    (void)sys::make_owner_writable(path);
  s.out.output_owner.reset(sys::create_write(path));
  s.out.output_file = s.out.output_owner.get();
  if (!s.out.output_owner.valid()) {
    std::fprintf(stderr, "\nerror:  cannot create %s\n", PrintableName(path).c_str());
    return disk_full;
  }
  return ok;
}

namespace {

// True when the member decoded to another size than its header states (the
// member loop has put the central directory's size there for a member that
// keeps its sizes behind the data, and reported a local size that differs
// from the central one).
bool size_contradicted(const EngineState& s) {
  return s.out.decoded_count != s.member.local.uncompressed_size;
}

// Output closed (a file also gets its time and attributes), the member no
// longer in progress.
void end_member_output(EngineState& s, bool to_file) {
  if (to_file) {
    finish_output_file(s);
  } else {
    s.out.output_file = -1;
    if (s.opt.to_stdout) std::fflush(stdout);
  }
  s.out.member_in_progress = 0;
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

  const bool to_file = !s.opt.test_only && !s.opt.to_stdout;
  if (s.opt.test_only) {
    if (s.opt.quiet == 0) {
      std::printf("%11s: %-22s  %s%s", "testing", name.c_str(), "", "");
      std::fflush(stdout);
    }
  } else if (s.opt.to_stdout) {
    std::fflush(stdout);
    out.output_owner.reset();
    out.output_file = sys::stdout_fd();
    sys::set_binary_mode(out.output_file);
  } else if (EngineResult r = open_output_file(s); r != ok) {
    return r;
  }
  out.member_in_progress = s.opt.test_only ? 0 : 1;

  const char* verb = method_verb(s.member.local.method);
  if (verb != nullptr && !s.opt.test_only && s.opt.quiet == 0) {
    std::printf("%11s: %-22s  %s%s", verb, name.c_str(), type_mark(s), s.opt.to_stdout ? "\n" : "");
    std::fflush(stdout);
  }
  bool known = true;
  EngineResult result = run_method(s, known);
  if (!known) {
    std::fprintf(stderr, "%s:  unknown compression method\n", name.c_str());
    out.output_owner.reset();
    out.output_file = -1;
    out.member_in_progress = 0;
    return warning;
  }

  if (out.disk_full_state > 1) {
    out.output_owner.reset();
    out.output_file = -1;
    out.member_in_progress = 0;
    return disk_full;
  }
  end_member_output(s, to_file);
  if (out.disk_full_state != 0) {
    // Going on after a write error: what was written is kept, and said to be
    // incomplete rather than damaged.
    std::fprintf(stderr, "error:  %s is incomplete (write error)\n", name.c_str());
    return disk_full;
  }
  if (result > warning) return result;  // a failed member gets no CRC check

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
  return result;
}
