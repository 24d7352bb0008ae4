// The uninstall record: written as an installation goes and read back
// whole, a record cut or damaged anywhere refused with the line at fault,
// and the journal's record of a run in miniature.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "imisc_fixture.h"
#include "installer/imisc/file_maintenance.h"
#include "installer/imisc/install_journal.h"
#include "installer/imisc/install_log.h"
#include "installer/imisc/member_target.h"
#include "installer/imisc/uninstall_record.h"

namespace {

using imisc_test::TempTree;

// Binary mode keeps the CR LF line ends intact for the byte checks below; fs_path turns the
// installer-style path into one the stream can open.
std::string file_bytes(const std::string& installer_path) {
  std::ifstream in(imisc_test::fs_path(installer_path), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Truncation lets each damaged case fully replace the previous contents of the same file.
void write_bytes(const std::string& installer_path, const std::string& bytes) {
  std::ofstream out(imisc_test::fs_path(installer_path), std::ios::binary | std::ios::trunc);
  out << bytes;
}

RecordHeader sample_header() {
  return {"3.062", 1, "C:\\VOK", "20261213"};
}

// Size and CRC are set only for the kinds that carry them, and forced to zero when unmeasured,
// because that is how such an entry reads back; the file shows "-" in both fields.
RecordEntry entry(RecordKind kind, const char* path, std::uint64_t size = 0, std::uint32_t crc = 0,
                  bool measured = true, const char* original = "") {
  RecordEntry e;
  e.kind = kind;
  e.path = path;
  if (kind == RecordKind::file || kind == RecordKind::copied || kind == RecordKind::replaced) {
    e.measured = measured;
    e.size = measured ? size : 0;
    e.crc = measured ? crc : 0;
  }
  e.original = original;
  return e;
}

// One entry of every kind, with the fields' edge values.
std::vector<RecordEntry> every_kind() {
  // Edge values include a size above 32 bits, the largest CRC, a zero-size file, an unmeasured
  // file, a path with spaces, a path with a byte above 127, and end as the last entry.
  return {
      entry(RecordKind::folder, "C:\\VOK"),
      entry(RecordKind::file, "C:\\VOK\\VOK.EXE", 4123, 0x6bc5bcb3),
      entry(RecordKind::file, "C:\\VOK\\EMPTY.TXT", 0, 0),
      entry(RecordKind::file, "C:\\VOK\\HUGE.DAT", 0xFFFFFFFFFFull, 0xFFFFFFFF),
      entry(RecordKind::file, "C:\\VOK\\UNREAD.DAT", 0, 0, false),
      entry(RecordKind::copied, "C:\\VOK\\OPTIONS\\STANDARD.VOK", 17, 0x01020304),
      entry(RecordKind::replaced, "C:\\Program Files\\VOK 2\\DIALDIR", 9, 0xabcdef01),
      entry(RecordKind::removed, "C:\\VOK\\VIEWPIC1.EXE"),
      entry(RecordKind::unfolder, "C:\\VOK\\SCRIPT\\SCRDEMOS\\MISC"),
      entry(RecordKind::backup, "C:\\VOK\\OPTIONS\\STANDARD.0PA", 0, 0, true, "C:\\VOK\\OPTIONS\\STANDARD.VPA"),
      entry(RecordKind::menu, "C:\\users\\me\\Start Menu\\Programs\\VOK f\xfcr Windows NT"),
      entry(RecordKind::end, ""),
  };
}

// open returns 0 on success; each append must succeed. The function returns the file's path, not
// its bytes.
std::string written_record(const TempTree& tree, const std::vector<RecordEntry>& entries) {
  const std::string path = tree.at("UNINSTAL.DAT");
  UninstallRecordWriter writer;
  EXPECT_EQ(writer.open(path.c_str(), sample_header(), {}), 0);
  for (const RecordEntry& e : entries) EXPECT_TRUE(writer.append(e));
  writer.close();
  return path;
}

// Reading back gives entries equal field by field to those written, and complete holds because the
// list ends with end.
TEST(UninstallRecord, WrittenAndReadBackWhole) {
  TempTree tree;
  const std::string path = written_record(tree, every_kind());
  UninstallRecord record;
  const RecordReadResult read = read_uninstall_record(path.c_str(), record);
  ASSERT_TRUE(read.ok()) << record_problem_text(path.c_str(), read);
  EXPECT_EQ(record.header, sample_header());
  ASSERT_EQ(record.entries.size(), every_kind().size());
  for (std::size_t i = 0; i < record.entries.size(); ++i)
    EXPECT_EQ(record.entries[i], every_kind()[i]) << "entry " << i << ": " << record_entry_body(every_kind()[i]);
  EXPECT_TRUE(record.complete());

  // The text a person (or a script) reads: CR LF, a check value, tabs.
  const std::string bytes = file_bytes(path);
  // Only the first 22 bytes are compared, so the file's first line starts the way record_line
  // starts the magic line.
  EXPECT_EQ(bytes.substr(0, 22), record_line("VOK-UNINSTAL\t1").substr(0, 22));
  // The tab before the kind shows that something comes first on each line; size is decimal, CRC is
  // eight lowercase hex digits, and the line ends in CR LF.
  EXPECT_NE(bytes.find("\tfile\t4123\t6bc5bcb3\tC:\\VOK\\VOK.EXE\r\n"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("\tfile\t-\t-\tC:\\VOK\\UNREAD.DAT\r\n"), std::string::npos) << bytes;
}

// An installation cut short leaves whole lines and no "end": usable.
TEST(UninstallRecord, AnInterruptedRecordIsUsable) {
  // Whole lines with no end entry read back as ok, but the record is marked incomplete.
  TempTree tree;
  std::vector<RecordEntry> entries = every_kind();
  entries.pop_back();  // no "end"
  const std::string path = written_record(tree, entries);
  UninstallRecord record;
  ASSERT_TRUE(read_uninstall_record(path.c_str(), record).ok());
  EXPECT_FALSE(record.complete());
  EXPECT_EQ(record.entries.size(), entries.size());
}

TEST(UninstallRecord, ADamagedOrCutRecordIsRefusedNamingTheLine) {
  TempTree tree;
  const std::string path = written_record(tree, every_kind());
  const std::string good = file_bytes(path);
  // This skips two newlines to find the start of the third line.
  const std::size_t line3 = good.find('\n', good.find('\n') + 1) + 1;  // the first entry's line
  const std::size_t line4 = good.find('\n', line3) + 1;
  // Toggling between '0' and '1' at line3 always changes the first check digit, whichever of the
  // two it was.
  auto changed_at = [&](std::size_t at, char c) {
    std::string bytes = good;
    bytes[at] = c;
    return bytes;
  };
  // The replacement lines are built with record_line, so their check value is right and only the
  // parse of the content can reject them.
  auto replaced_line = [&](std::size_t from, std::size_t to, const std::string& line) {
    return good.substr(0, from) + line + good.substr(to);
  };
  struct Case {
    const char* what;
    std::string bytes;
    RecordProblem problem;
    unsigned line;
    const char* text;  // expected in the message
  } cases[] = {
      {"empty file", "", RecordProblem::not_a_record, 0, "not a record of an installation"},
      {"another file", "MZ\x90\0\3\0\0\0", RecordProblem::not_a_record, 1, "not a record"},
      {"cut inside the magic", good.substr(0, 10), RecordProblem::not_a_record, 1, "not a record"},
      {"another version", record_line("VOK-UNINSTAL\t2") + good.substr(good.find('\n') + 1),
       RecordProblem::unknown_version, 1, "another format version"},
      {"magic only", good.substr(0, good.find('\n') + 1), RecordProblem::no_header, 2, "line 2"},
      {"a path's letter changed", changed_at(line3 + 20, 'X'), RecordProblem::damaged_line, 3, "line 3: the line is damaged"},
      {"a check digit changed", changed_at(line3, good[line3] == '0' ? '1' : '0'), RecordProblem::damaged_line, 3,
       "line 3"},
      {"a size that does not parse, check value right", replaced_line(line4, good.find('\n', line4) + 1,
                                                                      record_line("file\t4x23\t6bc5bcb3\tC:\\VOK\\VOK.EXE")),
       RecordProblem::damaged_line, 4, "line 4"},
      {"a kind this program does not know", replaced_line(line4, good.find('\n', line4) + 1, record_line("shortcut\tC:\\x")),
       RecordProblem::damaged_line, 4, "line 4"},
      {"a field missing", replaced_line(line4, good.find('\n', line4) + 1, record_line("file\t12\tC:\\x")),
       RecordProblem::damaged_line, 4, "line 4"},
      {"a control character in a path", replaced_line(line4, good.find('\n', line4) + 1, record_line("folder\tC:\\a\x01")),
       RecordProblem::damaged_line, 4, "line 4"},
      {"a bad header", replaced_line(good.find('\n') + 1, line3, record_line("setup\t3.062\t7\tC:\\VOK\t20261213")),
       RecordProblem::no_header, 2, "naming the installation"},
      {"cut inside the last line", good.substr(0, good.size() - 5), RecordProblem::cut_short, 14, "line 14: the record is cut short"},
      {"cut inside a line of the middle", good.substr(0, line4 + 7), RecordProblem::cut_short, 4, "cut short"},
  };
  for (const Case& c : cases) {
    write_bytes(path, c.bytes);
    UninstallRecord record;
    const RecordReadResult read = read_uninstall_record(path.c_str(), record);
    EXPECT_EQ(read.problem, c.problem) << c.what;
    EXPECT_EQ(read.line, c.line) << c.what;
    const std::string text = record_problem_text(path.c_str(), read);
    EXPECT_NE(text.find(c.text), std::string::npos) << c.what << ": " << text;
    // rfind with position 0 is a starts-with test: every message must begin with the file's path.
    EXPECT_EQ(text.rfind(path, 0), 0u) << c.what << ": the message names the file: " << text;
  }
}

// A file that does not exist is cannot_read with a nonzero system error, not not_a_record.
TEST(UninstallRecord, AMissingFileCannotBeRead) {
  TempTree tree;
  UninstallRecord record;
  const std::string path = tree.at("UNINSTAL.DAT");
  const RecordReadResult read = read_uninstall_record(path.c_str(), record);
  EXPECT_EQ(read.problem, RecordProblem::cannot_read);
  EXPECT_NE(read.error, 0);
  EXPECT_NE(record_problem_text(path.c_str(), read).find("cannot be read"), std::string::npos);
}

// The program's journal and log, fresh for each test.
class JournalRecordTest : public ::testing::Test {
 protected:
  // install_journal() and install_log() are reached through functions rather than owned by the
  // fixture, so SetUp commits any journal state left by another test and opens a fresh log in this
  // test's tree.
  void SetUp() override {
    install_journal().commit();
    ASSERT_EQ(install_log().open_named(tree.at("setup.log").c_str()), 0);
  }
  // Finishing and committing here means a test that stops partway does not leave an open record
  // for the next test.
  void TearDown() override {
    install_journal().finish_record();
    install_journal().commit();
    install_log().close();
  }
  // read_record checks that the file reads cleanly each time it is called, so every point at which
  // a test calls it must leave a valid record.
  UninstallRecord read_record() const {
    UninstallRecord record;
    const std::string path = tree.at("dest\\UNINSTAL.DAT");
    const RecordReadResult read = read_uninstall_record(path.c_str(), record);
    EXPECT_TRUE(read.ok()) << record_problem_text(path.c_str(), read);
    return record;
  }
  std::vector<RecordKind> kinds(const UninstallRecord& record) const {
    std::vector<RecordKind> out;
    for (const RecordEntry& e : record.entries) out.push_back(e.kind);
    return out;
  }

  TempTree tree;
};

// The changes before the record starts go into it at once, those after as
// they happen; the record reads back at every point, and the journal's
// copies of the user's files are marked as such.
TEST_F(JournalRecordTest, TheRecordFollowsTheRunFromItsStart) {
  tree.write("src\\VOK.EXE", "version 2\n");
  tree.write("old\\MINE.VRX", "my script\n");
  tree.write("dest\\DIALDIR", "my phone book\n");
  InstallJournal& journal = install_journal();
  create_member_directory(tree.at("dest\\SCRIPT").c_str());
  EXPECT_EQ(copy_file(tree.at("src\\VOK.EXE").c_str(), tree.at("dest\\VOK.EXE").c_str(), false), 1);
  ASSERT_EQ(journal.start_record(tree.at("dest\\UNINSTAL.DAT").c_str(), sample_header()), 0);
  EXPECT_EQ(kinds(read_record()), (std::vector<RecordKind>{RecordKind::folder, RecordKind::file}));

  {
    const UsersFileCopies users_files;
    EXPECT_EQ(copy_file(tree.at("old\\MINE.VRX").c_str(), tree.at("dest\\SCRIPT\\MINE.VRX").c_str(), false), 1);
  }
  EXPECT_EQ(copy_file(tree.at("src\\VOK.EXE").c_str(), tree.at("dest\\DIALDIR").c_str(), false), 1);
  journal.backup_made(tree.at("dest\\DIALDIR.0").c_str(), tree.at("dest\\DIALDIR").c_str());
  journal.program_folder(tree.at("menu").c_str());
  UninstallRecord record = read_record();
  EXPECT_FALSE(record.complete());
  EXPECT_EQ(kinds(record), (std::vector<RecordKind>{RecordKind::folder, RecordKind::file, RecordKind::copied,
                                                    RecordKind::replaced, RecordKind::backup, RecordKind::menu}));
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
  ASSERT_TRUE(file_size_and_crc(tree.at("src\\VOK.EXE").c_str(), size, crc));
  // The file entry's size and CRC equal the source's, as the copy has the same bytes.
  EXPECT_EQ(record.entries[1].size, size);
  EXPECT_EQ(record.entries[1].crc, crc);
  EXPECT_EQ(record.entries[4].original, tree.at("dest\\DIALDIR"));
  journal.finish_record();
  EXPECT_TRUE(read_record().complete());
}

// A second installation into the same destination keeps the first one's
// entries in front of its own.
TEST_F(JournalRecordTest, ALaterInstallationCarriesTheEarlierRecordOver) {
  tree.write("src\\A.TXT", "a\n");
  InstallJournal& journal = install_journal();
  create_member_directory(tree.at("dest").c_str());
  ASSERT_EQ(journal.start_record(tree.at("dest\\UNINSTAL.DAT").c_str(), sample_header()), 0);
  EXPECT_EQ(copy_file(tree.at("src\\A.TXT").c_str(), tree.at("dest\\A.TXT").c_str(), false), 1);
  journal.finish_record();
  journal.commit();

  EXPECT_EQ(copy_file(tree.at("src\\A.TXT").c_str(), tree.at("dest\\A.TXT").c_str(), false), 1);
  ASSERT_EQ(journal.start_record(tree.at("dest\\UNINSTAL.DAT").c_str(), sample_header()), 0);
  journal.finish_record();
  EXPECT_EQ(kinds(read_record()), (std::vector<RecordKind>{RecordKind::folder, RecordKind::file, RecordKind::replaced,
                                                           RecordKind::end}));
}

// A rolled-back run takes its record with it, and puts an earlier one back.
TEST_F(JournalRecordTest, ARollbackRemovesTheRecordOrPutsTheEarlierBack) {
  tree.write("src\\A.TXT", "a\n");
  InstallJournal& journal = install_journal();
  journal.keep_copies_in(tree.at("staging").c_str());
  create_member_directory(tree.at("dest").c_str());
  ASSERT_EQ(journal.start_record(tree.at("dest\\UNINSTAL.DAT").c_str(), sample_header()), 0);
  EXPECT_EQ(copy_file(tree.at("src\\A.TXT").c_str(), tree.at("dest\\A.TXT").c_str(), false), 1);
  EXPECT_TRUE(journal.roll_back().complete());
  EXPECT_FALSE(tree.exists("dest"));
  EXPECT_FALSE(journal.keeps_record());

  tree.write("dest\\UNINSTAL.DAT", "an earlier record\n");
  journal.keep_copies_in(tree.at("staging").c_str());
  ASSERT_EQ(journal.start_record(tree.at("dest\\UNINSTAL.DAT").c_str(), sample_header()), 0);
  EXPECT_TRUE(journal.roll_back().complete());
  EXPECT_EQ(tree.read("dest\\UNINSTAL.DAT"), "an earlier record\n");
  EXPECT_FALSE(tree.exists("staging"));
}

}  // namespace
