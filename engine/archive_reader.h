// The buffered archive reader that every part of the engine reads the
// archive through: opening and closing it, whole-record reads (read_block),
// seeks to archive offsets (seek_archive) and the variable-length fields of
// the headers (read_string_field). The compressed-data byte and bit readers
// of the decoders are in input.h.
//
// All reads go through the single input_buffer, loaded a block of
// input_block_size at a time (at a multiple of it after a seek); a seek into
// the data already loaded costs no file access.
#pragma once

#include <cstdint>

#include "engine/engine_state.h"

// Modes of read_string_field.
enum FieldMode : int {
  field_skip = 0,       // move past the field
  field_display = 1,    // the archive (or member) comment, to standard output
  field_file_name = 2,  // into member_name (cut to 260 characters)
  field_extra = 3,      // into extra_field
};

// Appended to messages about a damaged archive.
inline constexpr char advice_text[] =
    "  (please check that you have transferred or created the zipfile in the\n"
    "  appropriate BINARY mode and that you have compiled unpak properly)\n";

// Opens current_archive: ok, or no_archive after the can't-open message.
[[nodiscard]] EngineResult open_archive(EngineState& s);

// Closes the archive file.
void close_archive(EngineState& s);

// Copies up to count bytes from the archive into buffer and sets `got` to the
// count copied: fewer than count only at the end of the file. A read error is
// unexpected_end, after its message.
[[nodiscard]] EngineResult read_block(EngineState& s, void* buffer, unsigned count, unsigned& got);

// All count bytes copied (a read error or the file's end before them: false).
[[nodiscard]] bool read_whole_block(EngineState& s, void* buffer, unsigned count);

// At least one byte copied. A record read this way and cut short by the end
// of the file keeps its earlier bytes after the ones that came.
[[nodiscard]] bool read_some_block(EngineState& s, void* buffer, unsigned count);

// Reads up to count (at most one block) bytes at a file offset into
// input_buffer as the buffer's data (the end-record search's pieces), and
// sets `got` to the count read. unexpected_end when the offset cannot be reached
// or the file not read.
[[nodiscard]] EngineResult read_block_at(EngineState& s, std::int64_t offset, unsigned count, long& got);

// Positions the reader at an archive offset (prefix_bytes is added): ok,
// corrupt_archive (before the start of the file) or unexpected_end.
[[nodiscard]] EngineResult seek_archive(EngineState& s, std::int64_t offset);

// Where the reader stands: its block and the position in it.
struct ReaderMark {
  std::int64_t block_offset = 0;  // file offset of the block
  long consumed = 0;              // bytes of the block read
  long left = 0;                  // bytes of the block unread (may be negative, see input_left)
  long length = 0;                // bytes of the file in the block
};

// The reader's position, to come back to after reading elsewhere.
[[nodiscard]] ReaderMark reader_mark(const EngineState& s);

// Back to a mark: its block is read again and must hold the bytes it held.
// ok, or unexpected_end after "error:  zipfile read error" (the
// file shrank or could not be read; the reader is then at no block).
[[nodiscard]] EngineResult reader_return(EngineState& s, const ReaderMark& mark);

// Reads, shows or skips a variable-length header field: ok, warning (name
// cut), corrupt_archive or unexpected_end.
[[nodiscard]] EngineResult read_string_field(EngineState& s, unsigned length, FieldMode mode);
