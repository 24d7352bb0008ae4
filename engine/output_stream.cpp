// Output stream: every decoder and the stored copy hand their output here one
// run at a time.
//
// flush_output keeps the member's CRC-32 over every run, and writes the run to
// the output descriptor unbuffered, in one write call. Text members (-a, -aa)
// are converted on the way: CR, LF and CR LF all become CR LF. The conversion
// works on whole runs into a target twice the run's size, so a run is still
// one write; a CR at the end of one run followed by an LF at the start of the
// next is recognised through last_was_cr, which is cleared per member.
//
// No run goes beyond the member's stated uncompressed size (output_limit):
// what is written never exceeds what the listing promised, however much the
// data decodes to. The excess sets output_overflow, which the member's
// extraction reports.
//
// A short write to a file asks the user whether to go on (ask_disk_full); once
// a write failed, nothing more is written for that member. A short write to
// standard output (a full device, a pipe whose reader has gone while SIGPIPE
// is ignored) ends the run: the data cannot arrive anywhere.
#include "engine/output_stream.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "engine/output_behind.h"
#include "engine/printable_name.h"
#include "engine/write_error_question.h"

namespace {

// Writes the bytes; a short write to a file becomes the disk-full question.
EngineResult write_run(EngineState& s, const std::uint8_t* data, unsigned count) {
  if (s.out.writing_behind) return s.out.behind.submit(s.out.output.fd(), data, count) ? ok : ask_disk_full(s);
  long written = sys::write(s.out.output.fd(), data, count);
  if (written != static_cast<long>(count)) {
    if (!s.opt.to_stdout) return ask_disk_full(s);
    std::fprintf(stderr, "\nerror:  write error on standard output (%s)\n",
                 PrintableName(s.member.member_name.data()).c_str());
    s.out.disk_full_state = 2;
    return disk_full;
  }
  return ok;
}

// Converts line ends of data[0, count) into target (2 * count bytes at least);
// returns the converted length.
unsigned convert_line_ends(OutputState& out, const std::uint8_t* data, unsigned count, std::uint8_t* target) {
  const std::uint8_t* next = data;
  const std::uint8_t* end = data + count;
  if (next < end && *next == '\n' && out.last_was_cr) ++next;
  out.last_was_cr = 0;
  std::uint8_t* t = target;
  while (next < end) {
    std::uint8_t c = *next++;
    if (c == '\r') {
      *t++ = '\r';
      *t++ = '\n';
      if (next == end)
        out.last_was_cr = 1;
      else if (*next == '\n')
        ++next;
    } else if (c == '\n') {
      *t++ = '\r';
      *t++ = '\n';
    } else {
      *t++ = c;
    }
  }
  return static_cast<unsigned>(t - target);
}

}  // namespace

EngineResult flush_output(EngineState& s, const std::uint8_t* data, unsigned count, int from_output_buffer) {
  OutputState& out = s.out;
  if (count > out.output_limit - std::min(out.decoded_count, out.output_limit)) [[unlikely]] {
    // Past the size the member states: those bytes are neither checked nor
    // written, and the member is reported.
    count = static_cast<unsigned>(out.output_limit - std::min(out.decoded_count, out.output_limit));
    out.output_overflow = 1;
  }
  out.running_crc = crc32_update(out.running_crc, data, count);
  out.decoded_count += count;
  if (s.opt.test_only || count == 0) return ok;
  if (out.disk_full_state != 0) return disk_full;

  const bool convert =
      s.member.current_member != nullptr && (s.member.current_member->flags & member_convert_line_ends) != 0;
  if (!convert) return write_run(s, data, count);

  // Runs from output_window (up to 32768 bytes) convert into output_buffer,
  // runs from output_buffer (up to 65536) into conversion_buffer. The buffers
  // are normally allocated by the run's start and by unshrink; a caller that
  // did not (a test, a larger run) gets them here, once.
  std::unique_ptr<std::uint8_t[]>& target_owner =
      from_output_buffer ? out.conversion_buffer : out.output_buffer;
  const unsigned target_size = from_output_buffer ? conversion_buffer_size : output_buffer_size;
  if (!target_owner) {
    target_owner.reset(new (std::nothrow) std::uint8_t[target_size]);
    if (!target_owner) return write_run(s, data, count);  // no memory: the bytes unconverted beat none
  }
  if (out.new_output_file) {
    out.last_was_cr = 0;
    out.new_output_file = 0;
  }
  const unsigned piece_limit = target_size / 2;
  while (count > 0) {
    const unsigned piece = count < piece_limit ? count : piece_limit;
    const unsigned converted = convert_line_ends(out, data, piece, target_owner.get());
    if (converted > 0) {
      EngineResult r = write_run(s, target_owner.get(), converted);
      if (r != ok) return r;
    }
    data += piece;
    count -= piece;
  }
  return ok;
}

EngineResult ask_disk_full(EngineState& s) {
  // Files before this one may still be finishing behind the decoder: their
  // failures come first, in order; stopping at one of them removes this
  // member's file with the others made after it (abandon_output_file).
  wait_for_finishing_files(s);
  if (s.out.disk_full_state > 1) return disk_full;
  s.out.disk_full_state = may_continue_after_write_error(s, s.member.member_name.data()) ? 1 : 2;
  return disk_full;
}
