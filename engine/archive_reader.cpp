// The buffered archive reader (see archive_reader.h).
//
// Invariant: input_buffer holds buffer_length bytes of the archive file that
// start at buffer_file_offset (after a seek a multiple of input_block_size;
// the end record's search leaves shorter pieces at other offsets); input_pos
// is the next unread byte and input_left the unread count (it may go
// negative after a seek past the data of a short last block, which
// read_block treats as "nothing left"). The file position is always just
// after the buffer's data, so a refill reads what follows it.
//
// Offsets stated in the archive are corrected by prefix_bytes: bytes in front
// of the archive proper (a self-extractor stub) or, when negative, bytes
// missing from it. seek_archive adds it; read_string_field's skip mode works
// from file positions and so takes it off first.
#include "engine/archive_reader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/printable_name.h"
#include "platform/sys_file.h"

namespace {

std::uint8_t* buffer_start(EngineState& s) {
  return s.in.input_buffer.get();
}

long consumed(EngineState& s) {
  return static_cast<long>(s.in.input_pos - buffer_start(s));
}

// Position of the next unread byte in the file.
std::int64_t file_position(EngineState& s) {
  return s.in.buffer_file_offset + consumed(s);
}

}  // namespace

EngineResult read_block_at(EngineState& s, std::int64_t offset, unsigned count, long& got) {
  got = 0;
  s.in.buffer_length = 0;
  if (sys::seek(s.archive.archive_fd.get(), offset) != offset) return unexpected_end;
  const long n = sys::read(s.archive.archive_fd.get(), buffer_start(s), count);
  if (n < 0) return unexpected_end;
  s.in.buffer_file_offset = offset;
  s.in.buffer_length = n;
  got = n;
  return ok;
}

void close_archive(EngineState& s) {
  s.archive.archive_fd.reset();
}

EngineResult open_archive(EngineState& s) {
  int fd = sys::open_read(s.archive.current_archive);
  if (fd < 0) {
    std::fprintf(stderr, "error:  can't open zipfile [ %s ]\n", s.archive.current_archive);
    return no_archive;
  }
  sys::set_binary_mode(fd);
  s.archive.archive_fd.reset(fd);
  return ok;
}

EngineResult read_block(EngineState& s, void* buffer, unsigned count, unsigned& got) {
  InputState& in = s.in;
  auto* out = static_cast<std::uint8_t*>(buffer);
  unsigned& done = got;
  done = 0;
  while (done < count) {
    if (in.input_left <= 0) {
      long n = sys::read(s.archive.archive_fd.get(), buffer_start(s), input_block_size);
      if (n == 0) {
        in.input_left = 0;
        break;
      }
      if (n < 0) {
        in.input_left = 0;
        std::fprintf(stderr, "error:  zipfile read error\n");
        return unexpected_end;
      }
      in.buffer_file_offset += in.buffer_length;
      in.buffer_length = n;
      in.input_pos = buffer_start(s);
      in.input_left = n;
    }
    unsigned take = std::min(count - done, static_cast<unsigned>(in.input_left));
    std::memcpy(out + done, in.input_pos, take);
    in.input_pos += take;
    in.input_left -= static_cast<long>(take);
    done += take;
  }
  return ok;
}

bool read_whole_block(EngineState& s, void* buffer, unsigned count) {
  unsigned got = 0;
  return read_block(s, buffer, count, got) == ok && got == count;
}

bool read_some_block(EngineState& s, void* buffer, unsigned count) {
  unsigned got = 0;
  return read_block(s, buffer, count, got) == ok && got > 0;
}

EngineResult seek_archive(EngineState& s, std::int64_t offset) {
  InputState& in = s.in;
  // Member offsets from zip64 fields are arbitrary 64-bit values: a sum that
  // overflows lies before the file's start or past any file's end alike.
  std::int64_t r = 0;
  if (__builtin_add_overflow(offset, s.archive.prefix_bytes, &r) || r < 0) {
    std::fprintf(stderr, "error [%s]:  attempt to seek before beginning of zipfile\n%s",
                 s.archive.current_archive, advice_text);
    return corrupt_archive;
  }
  // An offset in the buffer's data (or just after it) costs no file access.
  const std::int64_t into = r - in.buffer_file_offset;
  if (in.buffer_length > 0 && into >= 0 && into <= in.buffer_length) {
    in.input_pos = buffer_start(s) + into;
    in.input_left = in.buffer_length - static_cast<long>(into);
    return ok;
  }
  std::int64_t o = r % input_block_size;
  std::int64_t b = r - o;
  in.buffer_length = 0;
  in.input_pos = buffer_start(s);
  in.input_left = 0;
  if (sys::seek(s.archive.archive_fd.get(), b) != b) return unexpected_end;
  in.buffer_file_offset = b;
  long n = sys::read(s.archive.archive_fd.get(), buffer_start(s), input_block_size);
  if (n <= 0) return unexpected_end;
  in.buffer_length = n;
  in.input_pos = buffer_start(s) + o;
  in.input_left = n - static_cast<long>(o);
  return ok;
}

ReaderMark reader_mark(const EngineState& s) {
  const InputState& in = s.in;
  return {in.buffer_file_offset, static_cast<long>(in.input_pos - in.input_buffer.get()), in.input_left,
          in.buffer_length};
}

EngineResult reader_return(EngineState& s, const ReaderMark& mark) {
  InputState& in = s.in;
  long n = -1;
  if (sys::seek(s.archive.archive_fd.get(), mark.block_offset) == mark.block_offset)
    n = sys::read(s.archive.archive_fd.get(), buffer_start(s), static_cast<unsigned>(mark.length));
  if (n != mark.length) {
    in.input_pos = buffer_start(s);
    in.input_left = 0;
    in.buffer_length = 0;
    std::fprintf(stderr, "error:  zipfile read error\n");
    return unexpected_end;
  }
  in.buffer_file_offset = mark.block_offset;
  in.buffer_length = n;
  in.input_pos = buffer_start(s) + mark.consumed;
  in.input_left = mark.left;
  return ok;
}

EngineResult read_string_field(EngineState& s, unsigned length, FieldMode mode) {
  // An empty field still replaces the one read before it: a local header
  // without a name or extra field must not go on with the central one's.
  if (length == 0) {
    if (mode == field_file_name) {
      s.member.member_name[0] = '\0';
      s.member.stored_name_length = 0;
    } else if (mode == field_extra) {
      s.member.extra_field.reset();
      s.member.extra_field_length = 0;
    }
    return ok;
  }
  switch (mode) {
    case field_skip:
      return seek_archive(s, file_position(s) + length - s.archive.prefix_bytes);

    case field_display: {
      std::uint8_t* piece = s.out.output_buffer.get();
      unsigned left = length;
      while (left > 0) {
        unsigned want = std::min(left, output_buffer_size - 1);
        unsigned n = 0;
        if (read_block(s, piece, want, n) != ok || n == 0) return unexpected_end;
        // Carriage returns are dropped; the byte after one is kept as it is.
        unsigned kept = 0;
        for (unsigned i = 0; i < n; ++i) {
          if (piece[i] == '\r') {
            if (++i < n) piece[kept++] = piece[i];
          } else {
            piece[kept++] = piece[i];
          }
        }
        // Shown through the names' filter, line by line (LF and TAB kept);
        // a NUL ends the text.
        unsigned shown = 0;
        while (shown < kept && piece[shown] != 0) ++shown;
        std::array<char, 4 * 256 + 1> printable{};
        for (unsigned at = 0; at < shown;) {
          unsigned part = std::min(shown - at, 256u);
          // Never between the bytes of one UTF-8 character.
          for (unsigned back = 0;
               back < 3 && at + part < shown && part > 1 && (piece[at + part] & 0xC0u) == 0x80u; ++back)
            --part;
          (void)printable_copy(piece + at, part, printable.data(), printable.size(), true);
          std::fputs(printable.data(), stdout);
          at += part;
        }
        left -= n;
      }
      std::putchar('\n');
      return ok;
    }

    case field_file_name: {
      EngineResult result = ok;
      unsigned excess = 0;
      constexpr unsigned longest = member_name_size - 1;
      if (length > longest) {
        std::fprintf(stderr, "warning:  filename too long--truncating.\n");
        excess = length - longest;
        length = longest;
        result = warning;
      }
      char* name = s.member.member_name.data();
      unsigned n = 0;
      if (read_block(s, name, length, n) != ok || n == 0) {
        name[0] = '\0';
        return unexpected_end;
      }
      name[n] = '\0';
      // The bytes as stored, before any change: the Unicode path field's CRC is of them.
      std::memcpy(s.member.stored_name.data(), name, n);
      s.member.stored_name_length = n;
      const MemberInfo* m = s.member.current_member;
      if (m != nullptr && (m->flags & member_lowercase)) {
        for (char* p = name; *p; ++p) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
      }
      if (m != nullptr && (m->flags & member_volume_label) && n > 8 && name[8] == '.')
        std::memmove(name + 8, name + 9, std::size_t{n} - 8);  // moves the terminator too
      if (excess > 0) {
        std::fprintf(stderr, "[ %s ]\n", name);
        if (const EngineResult r = read_string_field(s, excess, field_skip); r != ok) return r;
      }
      return result;
    }

    case field_extra: {
      s.member.extra_field.reset();
      s.member.extra_field_length = 0;
      s.member.extra_field.reset(new (std::nothrow) std::uint8_t[length]);
      if (!s.member.extra_field) {
        std::fprintf(stderr, "warning:  extra field too long (%d).  Ignoring...\n", static_cast<int>(length));
        return read_string_field(s, length, field_skip);
      }
      if (!read_some_block(s, s.member.extra_field.get(), length)) return unexpected_end;
      s.member.extra_field_length = length;
      return ok;
    }
  }
  return ok;
}
