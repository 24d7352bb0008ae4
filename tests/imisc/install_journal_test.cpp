// The installation journal and log: what the file helpers record as they
// change the file system, and the rollback that puts it back.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "imisc_fixture.h"
#include "installer/imisc/file_maintenance.h"
#include "installer/imisc/install_journal.h"
#include "installer/imisc/install_log.h"
#include "installer/imisc/member_target.h"
#include "platform/sys_fileops.h"

namespace {

using imisc_test::TempTree;

// Every file's bytes and every directory below the root: what a rollback
// must give back exactly.
std::map<std::string, std::string> snapshot(const TempTree& tree) {
  std::map<std::string, std::string> out;
  for (const std::string& entry : tree.listing())
    out[entry] = entry.back() == '\\' ? "<dir>" : tree.read(entry);
  return out;
}

std::string file_text(const std::string& installer_path) {
  std::ifstream in(imisc_test::fs_path(installer_path), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The program's journal and log, fresh for each test and empty after it.
class JournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install_journal().commit();  // whatever other tests' helpers recorded
    ASSERT_EQ(install_log().open_named(tree.at("setup.log").c_str()), 0);
  }
  void TearDown() override {
    install_journal().commit();
    install_log().close();
  }
  std::string log() const { return file_text(tree.at("setup.log")); }

  TempTree tree;
};

// An upgrade in miniature through the helpers the worker uses: folders
// made, a file created, a file replaced twice, an obsolete file and folder
// removed. The rollback leaves the tree as it was, byte for byte.
TEST_F(JournalTest, RollbackPutsEveryChangeBack) {
  tree.write("src\\NEW.TXT", "new file\n");
  tree.write("src\\VOK.EXE", "version 2\n");
  tree.write("src\\VOK2.EXE", "version 3\n");
  tree.write("dest\\VOK.EXE", "version 1\n");
  tree.write("dest\\lnkmodem.hlp", "obsolete help\n");
  tree.make_dir("dest\\script\\scrdemos\\misc");
  tree.write("dest\\script\\scrdemos\\misc\\1_start", "sample\n");
  (void)sys::set_read_only(tree.at("dest\\VOK.EXE").c_str(), false);
  std::map<std::string, std::string> before = snapshot(tree);
  before.erase("setup.log");

  InstallJournal& journal = install_journal();
  journal.keep_copies_in(tree.at("dest\\~VOKUNDO.TMP").c_str());
  create_member_directory(tree.at("dest\\LOG\\SUB").c_str());
  EXPECT_EQ(copy_file(tree.at("src\\NEW.TXT").c_str(), tree.at("dest\\LOG\\SUB\\NEW.TXT").c_str(), false), 1);
  EXPECT_EQ(copy_file(tree.at("src\\VOK.EXE").c_str(), tree.at("dest\\VOK.EXE").c_str(), false), 1);
  EXPECT_EQ(copy_file(tree.at("src\\VOK2.EXE").c_str(), tree.at("dest\\VOK.EXE").c_str(), false), 1);
  handle_old_files(tree.at("dest").c_str(), OldFilesMode::delete_obsolete);
  EXPECT_EQ(tree.read("dest\\VOK.EXE"), "version 3\n");
  EXPECT_FALSE(tree.exists("dest\\lnkmodem.hlp"));
  EXPECT_FALSE(tree.exists("dest\\script\\scrdemos\\misc"));
  EXPECT_TRUE(tree.exists("dest\\~VOKUNDO.TMP"));

  const RollbackResult result = journal.roll_back();
  EXPECT_TRUE(result.complete()) << result.not_restored.front();
  std::map<std::string, std::string> after = snapshot(tree);
  after.erase("setup.log");
  EXPECT_EQ(after, before);  // the staging folder is gone too
  EXPECT_TRUE(journal.entries().empty());

  const std::string text = log();
  for (const char* line :
       {"folder created: ", "file created: ", "file replaced: ", "file removed: ", "folder removed: ",
        "rollback: restored ", "rollback: removed folder ", "rollback: complete"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST_F(JournalTest, RecordsSizeAndCrcOfWhatWasWritten) {
  tree.write("src\\A.TXT", "123456789");  // CRC-32 of "123456789" is cbf43926
  (void)copy_file(tree.at("src\\A.TXT").c_str(), tree.at("dest-a.txt").c_str(), false);
  const auto& entries = install_journal().entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].change, JournalChange::file_created);
  EXPECT_EQ(entries[0].size, 9u);
  EXPECT_EQ(entries[0].crc, 0xcbf43926u);
  EXPECT_NE(log().find("file created: " + tree.at("dest-a.txt") + " (9 bytes, CRC-32 cbf43926)"),
            std::string::npos)
      << log();
}

// A writer that checked what it wrote (the engine) gives size and CRC-32
// itself: they are recorded as given, the file is not read back (here it
// holds other bytes, which a reading would have found).
TEST_F(JournalTest, SizeAndCrcGivenByTheWriterAreNotReadBack) {
  tree.write("B.TXT", "123456789");
  install_journal().file_written(tree.at("B.TXT").c_str(), 4, 0x12345678u);
  const auto& entries = install_journal().entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].change, JournalChange::file_created);
  EXPECT_TRUE(entries[0].measured);
  EXPECT_EQ(entries[0].size, 4u);
  EXPECT_EQ(entries[0].crc, 0x12345678u);
  EXPECT_NE(log().find("file created: " + tree.at("B.TXT") + " (4 bytes, CRC-32 12345678)"), std::string::npos)
      << log();
}

// Without a staging folder (an interactive run) the journal records the
// changes and keeps no copies: the run's files stay as they always have.
TEST_F(JournalTest, WithoutStagingNothingIsCopied) {
  tree.write("src\\A.TXT", "new\n");
  tree.write("dest\\A.TXT", "old\n");
  ASSERT_FALSE(install_journal().keeps_copies());
  EXPECT_EQ(copy_file(tree.at("src\\A.TXT").c_str(), tree.at("dest\\A.TXT").c_str(), false), 1);
  ASSERT_EQ(install_journal().entries().size(), 1u);
  EXPECT_EQ(install_journal().entries()[0].change, JournalChange::file_replaced);
  EXPECT_TRUE(install_journal().entries()[0].copy.empty());
  EXPECT_EQ(tree.listing("dest"), (std::vector<std::string>{"A.TXT"}));
}

// A file that cannot be kept for the way back is not replaced.
TEST_F(JournalTest, AFileThatCannotBeStagedIsLeftAlone) {
  tree.write("src\\A.TXT", "new\n");
  tree.write("dest\\A.TXT", "old\n");
  tree.write("blocker", "a file where the staging folder's parent should be\n");
  install_journal().keep_copies_in(tree.at("blocker\\undo").c_str());
  EXPECT_EQ(copy_file(tree.at("src\\A.TXT").c_str(), tree.at("dest\\A.TXT").c_str(), false), 0);
  EXPECT_EQ(tree.read("dest\\A.TXT"), "old\n");
  EXPECT_TRUE(install_journal().entries().empty());
  EXPECT_NE(log().find("cannot make the folder"), std::string::npos);
}

// What the journal knows to be at a path: a file that was there, one the
// run wrote (an old option file under its new name, say), none once removed;
// and in a folder the run made, nothing but what the run put there, so that
// such a path is not looked up (a member of a new installation).
TEST_F(JournalTest, KnowsWhichPathsHoldAFile) {
  InstallJournal& journal = install_journal();
  tree.write("dest\\OLD.TXT", "there before\n");
  tree.write("src\\A.TXT", "new\n");
  EXPECT_FALSE(journal.holds_file(tree.at("dest\\OLD.TXT").c_str())) << "a path it has not seen";
  ASSERT_TRUE(journal.before_change(tree.at("dest\\OLD.TXT").c_str()));
  EXPECT_TRUE(journal.holds_file(tree.at("dest\\old.txt").c_str())) << "found there, named in any case";
  journal.file_removed(tree.at("dest\\OLD.TXT").c_str());
  EXPECT_FALSE(journal.holds_file(tree.at("dest\\OLD.TXT").c_str()));
  EXPECT_EQ(copy_file(tree.at("src\\A.TXT").c_str(), tree.at("dest\\NEW.TXT").c_str(), false), 1);
  EXPECT_TRUE(journal.holds_file(tree.at("dest\\NEW.TXT").c_str())) << "written by the run";

  create_member_directory(tree.at("made\\SUB").c_str());
  ASSERT_EQ(journal.entries().back().change, JournalChange::folder_created);
  // A file that appeared there during the run is not looked for: no copy
  // is kept of it.
  tree.write("made\\SUB\\X.TXT", "x\n");
  install_journal().keep_copies_in(tree.at("undo").c_str());
  ASSERT_TRUE(journal.before_change(tree.at("made\\SUB\\X.TXT").c_str()));
  EXPECT_FALSE(journal.holds_file(tree.at("made\\SUB\\X.TXT").c_str()));
  EXPECT_FALSE(tree.exists("undo")) << "no copy made";
}

TEST_F(JournalTest, CommitRemovesTheCopies) {
  tree.write("src\\A.TXT", "new\n");
  tree.write("dest\\A.TXT", "old\n");
  install_journal().keep_copies_in(tree.at("dest\\undo").c_str());
  EXPECT_EQ(copy_file(tree.at("src\\A.TXT").c_str(), tree.at("dest\\A.TXT").c_str(), false), 1);
  EXPECT_TRUE(tree.exists("dest\\undo"));
  install_journal().commit();
  EXPECT_FALSE(tree.exists("dest\\undo"));
  EXPECT_EQ(tree.read("dest\\A.TXT"), "new\n");
  EXPECT_TRUE(install_journal().entries().empty());
}

// A file the run made read-only is still the run's to remove.
TEST_F(JournalTest, RollbackRemovesReadOnlyFilesOfTheRun) {
  tree.write("src\\A.TXT", "new\n");
  install_journal().keep_copies_in(tree.at("undo").c_str());
  EXPECT_EQ(copy_file(tree.at("src\\A.TXT").c_str(), tree.at("A.TXT").c_str(), false), 1);
  ASSERT_TRUE(sys::set_read_only(tree.at("A.TXT").c_str(), true));
  EXPECT_TRUE(install_journal().roll_back().complete());
  EXPECT_FALSE(tree.exists("A.TXT"));
}

// A folder the run made that now holds a file of someone else's stays,
// and the rollback says so.
TEST_F(JournalTest, AFolderNoLongerEmptyIsReported) {
  install_journal().keep_copies_in(tree.at("undo").c_str());
  create_member_directory(tree.at("NEW").c_str());
  tree.write("NEW\\USER.TXT", "the user's\n");
  const RollbackResult result = install_journal().roll_back();
  ASSERT_EQ(result.not_restored.size(), 1u);
  EXPECT_NE(result.not_restored[0].find("not empty"), std::string::npos);
  EXPECT_EQ(tree.read("NEW\\USER.TXT"), "the user's\n");
}

TEST(InstallLog, DefaultNamesAreNumberedAndNeverReused) {
  TempTree tree;
  InstallLog first;
  InstallLog second;
  ASSERT_EQ(first.open_new_in(tree.root().c_str()), 0);
  ASSERT_EQ(second.open_new_in(tree.root().c_str()), 0);
  EXPECT_NE(first.path(), second.path());
  EXPECT_NE(first.path().find(" #001.txt"), std::string::npos) << first.path();
  EXPECT_NE(second.path().find(" #002.txt"), std::string::npos) << second.path();
  EXPECT_EQ(first.path().find("VOK Setup Log "), tree.root().size() + 1);
  first.line("event %d", 1);
  first.line("%s", one_line("two\rlines").c_str());
  first.close();
  const std::string text = file_text(first.path());
  // "YYYY-MM-DD HH:MM:SS  text", one line per event.
  std::istringstream lines(text);
  std::string line;
  std::vector<std::string> events;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ASSERT_GE(line.size(), 21u);
    EXPECT_EQ(line[4], '-');
    EXPECT_EQ(line[13], ':');
    events.push_back(line.substr(21));
  }
  EXPECT_EQ(events, (std::vector<std::string>{"event 1", "two / lines"}));
}

TEST(InstallLog, AnUnwritableFolderIsAnErrorAndLinesAreDropped) {
  TempTree tree;
  InstallLog log;
  EXPECT_NE(log.open_new_in(tree.at("missing\\folder").c_str()), 0);
  EXPECT_FALSE(log.is_open());
  log.line("dropped");  // no file: nothing happens
}

}  // namespace
