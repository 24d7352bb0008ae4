// The uninstall record (UNINSTAL.DAT): what an installation did, kept in
// its destination for the uninstaller.
//
// A text file in the system's ANSI code page, one entry a line, each line
// ending in CR LF and written with one system call as the installation
// makes the change, so that a run that is killed or cut short leaves a
// record of every change up to its last one. A line is
//
//   CCCCCCCC <tab> kind <tab> field <tab> field ...
//
// where CCCCCCCC is the CRC-32 of the rest of the line in hexadecimal: a
// damaged byte anywhere is found. Fields are separated by tabs, which no
// Windows path can hold. The first line is the magic with the format's
// version, the second the installation's own ("setup": version, language,
// destination, date); then, in the order they happened:
//
//   folder    path                  a folder the installation made
//   file      size crc path         a file it made (product files, shortcuts, backups)
//   copied    size crc path         a file it made as a copy of the user's own
//                                   (carried over, or an old option file under its new name)
//   replaced  size crc path         a file that was there before and was written over
//   removed   path                  a file that was there before and was removed
//   unfolder  path                  an empty folder that was there before and was removed
//   backup    backup-path path      the engine kept the earlier `path` as `backup-path`
//   menu      path                  the Start-menu folder of the shortcuts
//   end                             the installation ran to its end
//
// Sizes are decimal, CRCs eight hexadecimal digits; a file that could not
// be read back has "-" for both. A later installation into the same
// destination carries the earlier record's entries over in front of its
// own, so that the uninstaller sees every installation's changes.
//
// Reading refuses the whole record when anything is wrong: no magic, a
// version this program does not know, a line whose check value does not
// match or whose fields do not parse, a last line without its line end (a
// record cut in the middle of a line). The reader never guesses: a file it
// cannot trust is no reason to delete anything.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr char uninstall_record_magic[] = "VOK-UNINSTAL";
inline constexpr int uninstall_record_version = 1;

enum class RecordKind {
  folder,        // folder made
  file,          // file made
  copied,        // file made as a copy of the user's own file
  replaced,      // file there before, written over
  removed,       // file there before, removed
  unfolder,      // empty folder there before, removed
  backup,        // `path` is the backup of `original`
  menu,          // the Start-menu folder
  end,           // the installation ran to its end
};

struct RecordEntry {
  RecordKind kind = RecordKind::file;
  std::string path;
  bool measured = false;   // file, copied, replaced: size and crc were read back
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
  std::string original;    // backup: the file it is the backup of
  bool operator==(const RecordEntry&) const = default;
};

struct RecordHeader {
  std::string version;      // the product version ("3.062")
  int language = 0;         // 0 English, 1 German, 2 French
  std::string destination;  // the installation directory
  std::string date;         // YYYYMMDD, local time
  bool operator==(const RecordHeader&) const = default;
};

struct UninstallRecord {
  RecordHeader header;
  std::vector<RecordEntry> entries;  // in order, "end" included
  [[nodiscard]] bool complete() const;  // the last entry is "end"
};

// The text of one line without its check value and line end ("file\t12\t...").
[[nodiscard]] std::string record_entry_body(const RecordEntry& entry);
[[nodiscard]] std::string record_header_body(const RecordHeader& header);
// A whole line: check value, tab, body, CR LF.
[[nodiscard]] std::string record_line(const std::string& body);

enum class RecordProblem {
  none,
  cannot_read,     // the file cannot be opened or read (`error` holds the system's code)
  not_a_record,    // empty, or the first line is not the magic
  unknown_version, // a format this program does not know
  damaged_line,    // a check value that does not match, or fields that do not parse
  cut_short,       // the last line has no line end
  no_header,       // the "setup" line is missing
};

struct RecordReadResult {
  RecordProblem problem = RecordProblem::none;
  unsigned line = 0;  // the line at fault (from 1), for damaged_line and cut_short
  int error = 0;      // cannot_read: the system's error code
  [[nodiscard]] bool ok() const { return problem == RecordProblem::none; }
};

// Reads and checks the record at `path` into `out`.
[[nodiscard]] RecordReadResult read_uninstall_record(const char* path, UninstallRecord& out);
// The same over the record's bytes.
[[nodiscard]] RecordReadResult parse_uninstall_record(const std::string& bytes, UninstallRecord& out);

// What is wrong, in English, naming the file and the line
// ("C:\VOK\UNINSTAL.DAT, line 7: the line is damaged (its check value does not match)").
[[nodiscard]] std::string record_problem_text(const char* path, const RecordReadResult& result);

// Writes a record as the installation goes: each line with one write.
class UninstallRecordWriter {
 public:
  // Creates (or empties) the file and writes the magic, the header and the
  // `carried` bodies (an earlier record's entries). Returns 0 or the
  // system's error code.
  [[nodiscard]] int open(const char* path, const RecordHeader& header, const std::vector<std::string>& carried);
  // One entry; false when it could not be written whole.
  bool append(const RecordEntry& entry);
  [[nodiscard]] bool is_open() const { return fd_ >= 0; }
  void close();

  UninstallRecordWriter() = default;
  UninstallRecordWriter(const UninstallRecordWriter&) = delete;
  UninstallRecordWriter& operator=(const UninstallRecordWriter&) = delete;
  ~UninstallRecordWriter() { close(); }

 private:
  bool write_line(const std::string& body);
  int fd_ = -1;
};

// The bodies of an earlier record's entries to carry into a new record:
// every entry but "end".
[[nodiscard]] std::vector<std::string> carried_record_bodies(const UninstallRecord& earlier);
