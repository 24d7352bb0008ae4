// The uninstall record (see uninstall_record.h).
#include "installer/imisc/uninstall_record.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "engine/crc32.h"
#include "platform/sys_file.h"
#include "platform/sys_fileops.h"
#include "platform/sys_system_text.h"

namespace {

// Bytes read per call while the whole record file is loaded into memory.
constexpr unsigned read_block = 64 * 1024;
// Width of the hexadecimal check value that starts every line, before its tab.
constexpr std::size_t check_digits = 8;

/* kind => its name in the record */
struct KindName {
  RecordKind kind;
  std::string_view name;
};
// One table serves both directions: kind_name writes these names and parse_entry looks the first
// field up in it.
constexpr KindName kind_names[] = {
    {RecordKind::folder, "folder"},     {RecordKind::file, "file"},     {RecordKind::copied, "copied"},
    {RecordKind::replaced, "replaced"}, {RecordKind::removed, "removed"}, {RecordKind::unfolder, "unfolder"},
    {RecordKind::backup, "backup"},     {RecordKind::menu, "menu"},     {RecordKind::end, "end"},
};

std::string_view kind_name(RecordKind kind) {
  for (const KindName& k : kind_names)
    if (k.kind == kind) return k.name;
  return "?";
}

// Only these kinds carry the size and CRC fields, between the kind name and the path.
bool has_size_and_crc(RecordKind kind) {
  return kind == RecordKind::file || kind == RecordKind::copied || kind == RecordKind::replaced;
}

std::uint32_t text_crc(std::string_view text) {
  // CRC-32 of the body text, started at all ones and inverted at the end; the same function makes
  // the check value on writing and tests it on reading.
  return ~crc32_update(0xFFFFFFFFu, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Splits at every tab and keeps empty fields: "a\t\tb" gives three fields and "" gives one empty
// field, so the result always has a first element.
std::vector<std::string_view> split_tabs(std::string_view text) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t tab = text.find('\t');
    fields.push_back(text.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    text.remove_prefix(tab + 1);
  }
}

// Only a text that is wholly a number in the base passes: "12x" and "" fail, from_chars takes no
// "+", spaces or "0x", and a value too large for Number fails as well.
template <typename Number>
bool parse_number(std::string_view text, Number& out, int base) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out, base);
  return error == std::errc() && end == text.data() + text.size();
}

// A path field: not empty, no control characters.
bool is_path(std::string_view text) {
  // A tab would already have split the fields; any other control character rejects the line.
  if (text.empty()) return false;
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

// The body of a line, checked against its check value; empty view when it fails.
bool checked_body(std::string_view line, std::string_view& body) {
  // A line is eight hex digits, a tab and the body; anything shorter or without that tab fails
  // before any number is parsed.
  if (line.size() < check_digits + 1 || line[check_digits] != '\t') return false;
  std::uint32_t stated = 0;
  if (!parse_number(line.substr(0, check_digits), stated, 16)) return false;
  body = line.substr(check_digits + 1);
  // `body` is set even when the check fails; callers use it only when the result is true.
  return text_crc(body) == stated;
}

bool parse_entry(std::string_view body, RecordEntry& out) {
  // split_tabs always gives at least one field, so f[0] exists.
  const std::vector<std::string_view> f = split_tabs(body);
  const KindName* found = nullptr;
  for (const KindName& k : kind_names)
    if (k.name == f[0]) found = &k;
  if (found == nullptr) return false;
  out = RecordEntry{};
  out.kind = found->kind;
  switch (out.kind) {
    case RecordKind::end:
      // The end line has nothing after its name.
      return f.size() == 1;
    case RecordKind::folder:
    case RecordKind::removed:
    case RecordKind::unfolder:
    case RecordKind::menu:
      if (f.size() != 2 || !is_path(f[1])) return false;
      out.path = f[1];
      return true;
    case RecordKind::backup:
      if (f.size() != 3 || !is_path(f[1]) || !is_path(f[2])) return false;
      out.path = f[1];
      out.original = f[2];
      return true;
    case RecordKind::file:
    case RecordKind::copied:
    case RecordKind::replaced:
      if (f.size() != 4 || !is_path(f[3])) return false;
      out.path = f[3];
      // For example, "file\t-\t-\tC:\VOK\A.EXE" is a file written but not read back: measured
      // stays false and the line is accepted.
      if (f[1] == "-" && f[2] == "-") return true;  // not read back
      // The size is decimal, and the CRC field must be exactly eight hex characters, as
      // record_entry_body writes it. Any malformed number rejects the whole line rather than
      // leaving the entry unmeasured.
      out.measured = f[2].size() == check_digits && parse_number(f[1], out.size, 10) &&
                     parse_number(f[2], out.crc, 16);
      return out.measured;
  }
  return false;
}

bool parse_header(std::string_view body, RecordHeader& out) {
  const std::vector<std::string_view> f = split_tabs(body);
  // There are five fields: "setup", a version text taken as is, the language, the destination path
  // and an eight-character date.
  if (f.size() != 5 || f[0] != "setup" || !is_path(f[3]) || f[4].size() != 8) return false;
  int language = -1;
  // The language must be 0, 1 or 2.
  if (!parse_number(f[2], language, 10) || language < 0 || language > 2) return false;
  unsigned date = 0;
  // The date must be all decimal digits; the number is only checked, and the text is stored.
  if (!parse_number(f[4], date, 10)) return false;
  out.version = f[1];
  out.language = language;
  out.destination = f[3];
  out.date = f[4];
  return true;
}

}  // namespace

bool UninstallRecord::complete() const {
  // A record whose last entry is not end, as after an interrupted run, is not complete.
  return !entries.empty() && entries.back().kind == RecordKind::end;
}

std::string record_entry_body(const RecordEntry& entry) {
  // The fields come in the order parse_entry reads them: kind, then size and CRC for the file
  // kinds, then the path, then the original for a backup. An end entry has only its name.
  std::string body(kind_name(entry.kind));
  if (has_size_and_crc(entry.kind)) {
    if (entry.measured) {
      std::array<char, 40> numbers{};
      // The size is decimal and the CRC is eight lowercase hex digits, matching the exact width
      // parse_entry demands.
      std::snprintf(numbers.data(), numbers.size(), "\t%llu\t%08lx", static_cast<unsigned long long>(entry.size),
                    static_cast<unsigned long>(entry.crc));
      body += numbers.data();
    } else {
      body += "\t-\t-";
    }
  }
  if (entry.kind != RecordKind::end) body += "\t" + entry.path;
  if (entry.kind == RecordKind::backup) body += "\t" + entry.original;
  return body;
}

std::string record_header_body(const RecordHeader& header) {
  return "setup\t" + header.version + "\t" + std::to_string(header.language) + "\t" + header.destination + "\t" +
         header.date;
}

std::string record_line(const std::string& body) {
  std::array<char, check_digits + 2> check{};
  // The check value covers the body only; the line ends in CR LF, and the reader strips the CR.
  std::snprintf(check.data(), check.size(), "%08lx\t", static_cast<unsigned long>(text_crc(body)));
  return check.data() + body + "\r\n";
}

RecordReadResult parse_uninstall_record(const std::string& bytes, UninstallRecord& out) {
  out = UninstallRecord{};
  std::string_view rest = bytes;
  const std::string magic = std::string(uninstall_record_magic) + "\t";
  unsigned number = 0;
  bool header_seen = false;
  while (!rest.empty()) {
    ++number;
    const std::size_t end = rest.find('\n');
    // Every line, the last one too, must end in a newline; text that stops without one was cut
    // while being written.
    if (end == std::string_view::npos) {
      // A record cut inside its first line is no record at all.
      if (number == 1) return {RecordProblem::not_a_record, number, 0};
      return {RecordProblem::cut_short, number, 0};
    }
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    // Both CR LF and bare LF endings are accepted.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view body;
    const bool intact = checked_body(line, body);
    if (number == 1) {
      // A first line that fails its check or lacks the magic is not a record. A wrong version is
      // told apart so the message can name it.
      if (!intact || body.substr(0, magic.size()) != magic) return {RecordProblem::not_a_record, 1, 0};
      int version = 0;
      if (!parse_number(body.substr(magic.size()), version, 10) || version != uninstall_record_version)
        return {RecordProblem::unknown_version, 1, 0};
      continue;
    }
    if (!intact) return {RecordProblem::damaged_line, number, 0};
    if (number == 2) {
      if (!parse_header(body, out.header)) return {RecordProblem::no_header, number, 0};
      header_seen = true;
      continue;
    }
    RecordEntry entry;
    if (!parse_entry(body, entry)) return {RecordProblem::damaged_line, number, 0};
    out.entries.push_back(std::move(entry));
  }
  if (number == 0) return {RecordProblem::not_a_record, 0, 0};
  // A text holding only the magic line lacks its header; the line that should hold it is number +
  // 1.
  if (!header_seen) return {RecordProblem::no_header, number + 1, 0};
  return {};
}

RecordReadResult read_uninstall_record(const char* path, UninstallRecord& out) {
  out = UninstallRecord{};
  // errno is cleared so a value left from an earlier call is not reported; ENOENT and EIO are used
  // when the platform call sets none.
  errno = 0;
  const sys::FileHandle file(sys::open_file_read(path));
  if (!file.valid()) return {RecordProblem::cannot_read, 0, errno != 0 ? errno : ENOENT};
  std::string bytes;
  // The whole file is read into `bytes` before parsing, and a read error at any block fails the
  // whole read.
  std::vector<char> block(read_block);
  for (;;) {
    const long n = sys::read(file.get(), block.data(), read_block);
    if (n < 0) return {RecordProblem::cannot_read, 0, errno != 0 ? errno : EIO};
    if (n == 0) break;
    bytes.append(block.data(), static_cast<std::size_t>(n));
  }
  return parse_uninstall_record(bytes, out);
}

std::string record_problem_text(const char* path, const RecordReadResult& result) {
  // Only problems tied to a line carry ", line N"; the problems of the whole file use the bare
  // path.
  const std::string at = std::string(path) + (result.line != 0 ? ", line " + std::to_string(result.line) : "");
  switch (result.problem) {
    case RecordProblem::none:
      return {};
    case RecordProblem::cannot_read:
      return std::string(path) + ": cannot be read (" + sys::error_text(result.error) + ")";
    case RecordProblem::not_a_record:
      return std::string(path) + ": not a record of an installation";
    case RecordProblem::unknown_version:
      return std::string(path) + ": a record of another format version";
    case RecordProblem::damaged_line:
      return at + ": the line is damaged (its check value or its fields do not match)";
    case RecordProblem::cut_short:
      return at + ": the record is cut short inside this line";
    case RecordProblem::no_header:
      return at + ": the line naming the installation is missing or damaged";
  }
  return {};
}

int UninstallRecordWriter::open(const char* path, const RecordHeader& header,
                                const std::vector<std::string>& carried) {
  // An open file is closed first, so one writer holds at most one file.
  close();
  errno = 0;
  fd_ = sys::create_file(path, false);
  if (fd_ < 0) return errno != 0 ? errno : EACCES;
  // Each `written &&` stops further writes after the first failed line.
  bool written = write_line(std::string(uninstall_record_magic) + "\t" + std::to_string(uninstall_record_version));
  written = written && write_line(record_header_body(header));
  for (const std::string& body : carried) written = written && write_line(body);
  // On failure the file is closed and the writer is left not open, so append returns false from
  // then on.
  if (!written) {
    const int error = errno != 0 ? errno : ENOSPC;
    close();
    return error;
  }
  return 0;
}

bool UninstallRecordWriter::append(const RecordEntry& entry) {
  return is_open() && write_line(record_entry_body(entry));
}

bool UninstallRecordWriter::write_line(const std::string& body) {
  const std::string line = record_line(body);
  // A short write counts as a failure.
  return sys::write_file(fd_, line.data(), static_cast<unsigned>(line.size())) ==
         static_cast<long>(line.size());
}

void UninstallRecordWriter::close() {
  // fd_ of -1 marks the writer as not open, so a second close does nothing.
  if (fd_ >= 0) sys::close(fd_);
  fd_ = -1;
}

std::vector<std::string> carried_record_bodies(const UninstallRecord& earlier) {
  std::vector<std::string> bodies;
  // End entries are left out so the carried lines run on into the new run's entries, and only the
  // new run's own end makes the record complete.
  for (const RecordEntry& entry : earlier.entries)
    if (entry.kind != RecordKind::end) bodies.push_back(record_entry_body(entry));
  return bodies;
}
