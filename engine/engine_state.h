// EngineState: the extraction engine's single state record.
//
// The engine is not re-entrant: one EngineState exists per program (the
// global `engine`), and every engine function takes it by reference so that
// its dependencies stay visible and a test can run on a fresh record. The
// record is built of one sub-record per concern. Fields marked "reset per
// run" are set by engine_main at entry; every other field keeps its value from
// one run to the next within a program run (zero-initialised at start-up).
//
// Buffers that live for one run are held by owners (std::unique_ptr) and are
// released by process_archives at the end of the run; fixed buffers are
// std::arrays sized by the constants below.
#pragma once

#include <array>
#include <csignal>
#include <cstdint>
#include <memory>

#include "engine/background_writer.h"
#include "engine/engine_result.h"
#include "engine/methods/explode_state.h"
#include "engine/methods/inflate_state.h"
#include "engine/methods/unreduce_state.h"
#include "engine/methods/unshrink_state.h"
#include "engine/names_state.h"
#include "engine/output_target.h"
#include "engine/reports/report_state.h"
#include "engine/wildcard_state.h"
#include "engine/written_files.h"
#include "engine/zip64_records.h"
#include "platform/sys_file.h"
#include "platform/sys_fsops.h"

struct EngineHooks;  // installer call-backs (engine/engine_hooks.h)

// Archive reads: a block of this size, at a multiple of it after a seek. A
// member's data is read in these blocks, so the decoders' fast loops run to a
// block's end (and the careful path that crosses it) once per 64 KiB.
inline constexpr unsigned input_block_size = 65536;
inline constexpr unsigned end_search_step = 2048;  // the end record's search back from the file's end
inline constexpr unsigned input_spare_size = 4;    // end-record search across two steps
inline constexpr unsigned output_window_size = 32768;  // sliding window of the decoders
inline constexpr unsigned output_buffer_size = 65537;  // unshrink output, conversion target
inline constexpr unsigned conversion_buffer_size = 131072;
inline constexpr unsigned member_name_size = path_limit + 1;  // a whole path and the terminator
inline constexpr unsigned member_batch_size = 64;
inline constexpr unsigned answer_size = 9;
inline constexpr unsigned temp_name_size =
    member_name_size + 16;  // the output path's directory and "~unpXXXXXXXX.tmp"

// Command-line options (parse_options, parse_report_options).
struct EngineOptions {
  int text_conversion = 0;        // -a/-b/-p: 0 none, 1 text members, 2 all; reset per run
  int to_stdout = 0;              // -c/-p; reset per run
  int extract_dir_given = 0;      // first -d taken; reset per run
  int freshen = 0;                // -f; reset per run
  int header_line = 0;            // report -h
  int junk_paths = 0;             // -j; reset per run
  int overwrite_none = 0;         // -n; reset per run
  int overwrite_all = 0;          // -o; reset per run
  int assume_yes = 0;             // -o; reset per run
  int quiet = 0;                  // -q/-p; reset per run
  int spaces_to_underscores = 0;  // -s
  int volume_labels = 0;          // -$: 1 removable media, 2 also fixed disks
  int test_only = 0;              // -t; in report mode the totals line; reset per run
  int update = 0;                 // -u/-f; reset per run
  int keep_case = 0;              // -U; reset per run
  int list_mode = 0;              // -l/-v: 0 extract, 1 short, 2+ verbose; reset per run
  int keep_versions = 0;          // -V
  int show_comment = 0;           // -z; reset per run
  int report_mode = 0;            // program name arcinfo/ii, or -Z; reset per run
  int report_format = -1;         // -1 not chosen, 1, 2, 3, 4, 5 or 10
  int extracting_to_disk = 0;     // derived by parse_options
  int create_directories = 0;     // derived when -d is taken
  int all_members = 0;            // no member pattern given; set every run
};

// The argument vector split by engine_main. Lists point into the caller's
// vector, whose list ends are replaced by NULL entries.
struct ArgLists {
  char* archive_pattern = nullptr;  // archive argument as given (may hold wildcards)
  char** patterns = nullptr;        // NULL-terminated member patterns
  int pattern_count = 0;            // 0 with the default list {"*"}
  char** exclusions = nullptr;      // NULL-terminated exclusion patterns
  int exclusion_count = 0;
};

// The end record's values; a field that holds its zip64 marker in the
// classic record has the zip64 end record's value instead.
struct EndRecord {
  std::uint32_t this_disk = 0;
  std::uint32_t dir_start_disk = 0;
  std::uint64_t entries_this_disk = 0;
  std::uint64_t entries_total = 0;
  std::uint64_t dir_size = 0;    // bytes
  std::uint64_t dir_offset = 0;  // archive offset, as stated
  std::uint16_t comment_length = 0;
};

// The archive being processed (process_archive).
// Stated directory offsets and sizes at or above this no file can hold (the
// reader's offset sums stay inside 64-bit signed arithmetic below it).
inline constexpr std::uint64_t stated_offset_limit = std::uint64_t{1} << 62;

struct ArchiveState {
  const char* current_archive = nullptr;  // name being processed
  sys::FileHandle archive_fd;             // open from open_archive to the end of process_archive
  std::int64_t archive_length = 0;        // bytes
  EndRecord end;
  std::int64_t end_record_offset = 0;    // file offset of the end record's signature
  std::int64_t expected_end_offset = 0;  // directory offset + directory size, as stated
  std::int64_t directory_end_offset =
      0;               // where the directory really ends: the zip64 end record, else the end record
  int has_zip64 = 0;   // the archive has a zip64 locator and end record (zip64)
  Zip64Records zip64;  // valid when has_zip64; set by find_end_record
  std::int64_t prefix_bytes = 0;  // bytes in front of (negative: missing from) the archive
  int end_record_missing = 0;     // set once, never cleared in a program run
  std::array<std::uint8_t, 4> signature{};  // last 4 bytes read for a signature check
  sys::FileStatus stat_buffer;
};

// The buffered archive reader and the global bit reader.
struct InputState {
  std::unique_ptr<std::uint8_t[]> input_buffer;  // input_block_size + input_spare_size, per run
  std::uint8_t* input_pos = nullptr;             // next unread byte
  long input_left = 0;                           // unread bytes at input_pos (signed)
  std::int64_t buffer_file_offset = 0;           // file offset of input_buffer[0]
  long buffer_length = 0;                        // bytes of the file in input_buffer; the file
                                                 // position is just after them
  long compressed_left = 0;                      // member bytes not yet taken by read_byte
  std::int64_t compressed_reserve = 0;           // bytes beyond what `long` holds (32-bit long): moved
                                                 // into compressed_left when it runs out
  std::uint32_t bit_buffer = 0;                  // read_bits accumulator, LSB first
  int bit_count = 0;                             // may go negative when data ran out
  std::uint8_t input_exhausted = 0;
};

struct CentralHeader {
  std::uint8_t version_made = 0;  // zip format version, times ten
  std::uint8_t host_made = 0;     // host byte
  std::uint8_t version_needed = 0;
  std::uint8_t host_needed = 0;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint16_t time = 0;
  std::uint16_t date = 0;
  std::uint32_t crc = 0;
  std::uint64_t compressed_size = 0;    // zip64 value where the header holds 0xFFFFFFFF
  std::uint64_t uncompressed_size = 0;  // likewise
  std::uint16_t name_length = 0;
  std::uint16_t extra_length = 0;
  std::uint16_t comment_length = 0;
  std::uint32_t disk_start = 0;  // zip64 value where the header holds 0xFFFF
  std::uint16_t internal_attr = 0;
  std::uint32_t external_attr = 0;
  std::uint64_t local_offset = 0;  // zip64 value where the header holds 0xFFFFFFFF
  std::uint8_t zip64_fields = 0;   // Zip64Field bits: fields whose value came from the zip64 block
};

// CentralHeader::zip64_fields: the header held the field's zip64 marker.
enum Zip64Field : std::uint8_t {
  zip64_uncompressed_size = 0x01,
  zip64_compressed_size = 0x02,
  zip64_local_offset = 0x04,
  zip64_disk_start = 0x08,
};

struct LocalHeader {
  std::uint8_t version_needed = 0;
  std::uint8_t host_needed = 0;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint16_t time = 0;
  std::uint16_t date = 0;
  std::uint32_t crc = 0;
  std::uint64_t compressed_size = 0;    // zip64 value where the header holds 0xFFFFFFFF
  std::uint64_t uncompressed_size = 0;  // likewise
  std::uint16_t name_length = 0;
  std::uint16_t extra_length = 0;
};

// MemberInfo flag bits.
enum MemberFlag : std::uint8_t {
  member_encrypted = 0x01,
  member_data_descriptor = 0x02,
  member_text = 0x04,
  member_convert_line_ends = 0x08,
  member_lowercase = 0x10,
  member_volume_label = 0x20,
};

struct MemberInfo {
  std::uint64_t local_offset = 0;       // archive offset of the local header (before prefix_bytes)
  std::uint64_t compressed_size = 0;    // from the central header
  std::uint64_t uncompressed_size = 0;  // from the central header: what the member must decode to
  std::uint32_t crc = 0;                // from the central header
  std::uint16_t method = 0;             // from the central header
  int host = 0;                         // host byte, 12 for any value above 11
  std::uint32_t file_attributes = 0;    // low byte of external attributes | 0x20
  std::uint16_t unix_mode = 0;          // upper 16 bits of external attributes (Unix hosts)
  std::uint8_t flags = 0;               // MemberFlag bits
  std::array<char, member_name_size> central_name{};  // the name as listed and selected; the member keeps it
};

// Member level (extract_members and its helpers).
struct MemberState {
  CentralHeader central;
  LocalHeader local;
  std::array<MemberInfo, member_batch_size> member_batch{};
  MemberInfo* current_member = nullptr;
  std::array<char, member_name_size> member_name{};  // member name, then its output path
  std::array<std::uint8_t, member_name_size>
      stored_name{};  // the name as the header stores it (read_string_field)
  unsigned stored_name_length = 0;
  int crc_disputed = 0;    // the local header and the central directory state different CRCs (member loop)
  int name_holds_nul = 0;  // the name's source holds a NUL within its stated length (member_name_finish)
  std::unique_ptr<std::uint8_t[]> extra_field;  // current extra field
  unsigned extra_field_length = 0;
  std::uint64_t expected_output_size = 0;
  std::array<char, answer_size> answer{};  // replies to the engine's terminal questions
  int option_files_yes = 0;                // installer's answer, kept for the program run
  int option_files_no = 0;
};

// The last member time converted to UTC (member_file_time), forgotten per run.
struct MemberTimeCache {
  bool valid = false;
  std::uint32_t key = 0;  // MS-DOS date << 16 | time
  sys::FileTime utc;
};

// The output stream (flush_output).
struct OutputState {
  std::array<std::uint8_t, output_window_size> output_window{};
  std::uint8_t* output_pos = nullptr;
  unsigned output_count = 0;
  std::unique_ptr<std::uint8_t[]> output_buffer;      // output_buffer_size, per run
  std::unique_ptr<std::uint8_t[]> conversion_buffer;  // allocated on demand, released per run
  OutputTarget output;                                // the member's output: its file, or standard output
  unsigned creation_mask = 0;                         // the process's umask, read once per run
  MemberTimeCache member_time;                        // the last member time converted
  std::uint32_t running_crc = 0;
  int new_output_file = 0;
  int last_was_cr = 0;
  int disk_full_state = 0;  // 0 fine, 1 continue after a failed write, 2 stop
  std::uint64_t decoded_count =
      0;  // bytes the member decoded to (before line-end conversion), by flush_output
  volatile std::sig_atomic_t member_in_progress = 0;  // 1 while a member's output is open and unfinished;
                                                      // read by the interrupt handler
  long used_compressed = 0;                           // compressed bytes explode used
  std::uint64_t output_limit =
      ~std::uint64_t{0};    // the member's stated uncompressed size: flush_output passes no byte beyond it
  int output_overflow = 0;  // the member decoded to more than output_limit (flush_output)
  int target_existed = 0;   // a file was at the output path before the member (the member loop's look)
  bool created_with_permissions = false;  // the output file was created with the member's Unix permissions
  // The temporary file an existing file's replacement is written to, renamed
  // over it only once the member is complete; empty when none is open. Read
  // by the interrupt handler, which removes it.
  std::array<char, temp_name_size> temp_name{};
  volatile std::sig_atomic_t temp_in_use = 0;
  unsigned temp_counter = 0;   // last number tried for a temporary name
  WrittenFiles written_files;  // files this run wrote (extract_member); cleared per run
  BackgroundWriter behind;     // writes the members' runs while the decoder goes on
  bool writing_behind = false;  // this member's runs go through `behind`
  bool finishing_behind = false;  // ... and its new file is finished there (no check needs it closed)
  unsigned behind_file = 0;       // the member's file number in `behind`
  // The files `behind` was given to finish (output_behind.h), oldest first
  // from finishing_first, until their outcome is taken, and the new files
  // written in line after them meanwhile. Their paths serve the messages,
  // the removal of the files after one whose write failed when the answer is
  // to stop, and the interrupt handler, which names a file while it is
  // unfinished.
  struct FileNews {
    bool tell = false;         // the program is to be told
    bool complete = false;     // the member ended complete: the file is, once its writes are whole
    bool measured = false;     // size and crc state the file's bytes (no line ends converted)
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
  };
  struct FinishingFile {
    std::array<char, member_name_size> path{};
    unsigned file = 0;            // the writer's number; 0 for a file written in line
    unsigned dos_attributes = 0;  // MS-DOS attributes set by path once it is closed
    bool set_dos_attributes = false;
    // What a program that hears of its files late is told of this one when
    // its outcome is taken (EngineHooks::hears_output_files_late).
    FileNews news;
    volatile std::sig_atomic_t active = 0;
  };
  std::array<FinishingFile, 16> finishing;
  bool recorded_in_line = false;  // a new file written in line that joins `finishing` when it holds any
  bool later_files_removed = false;  // the files after a failed one went (the answer was to stop)
  unsigned behind_misses = 0;  // members in a row the writer had no room for (behind_has_room)
  unsigned behind_rest = 0;    // members still to be written in line before the writer is tried again
  unsigned finishing_first = 0;
  unsigned finishing_count = 0;
  EngineResult finishing_result = ok;  // of the outcomes taken since take_finished_output last said
};

struct EngineState {
  EngineOptions opt;
  ArgLists args;
  ArchiveState archive;
  InputState in;
  MemberState member;
  OutputState out;
  NameState names;
  WildcardState wild;
  InflateState inflate;
  ExplodeState explode;
  UnshrinkState unshrink;
  UnreduceState unreduce;
  ReportState report;
  EngineHooks* hooks = nullptr;  // set by the embedding program; may stay null
};

// The program's one engine state.
extern EngineState engine;
