// The uninstaller's decisions: which file goes and which stays, from the
// record and the file as it is now; then the passes over a small
// installation: backups put back, files removed, folders removed deepest
// first when empty, and what stays listed with its reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "imisc_fixture.h"
#include "installer/imisc/install_journal.h"
#include "installer/imisc/uninstall_plan.h"

namespace {

using imisc_test::TempTree;

// Every case starts from made and changes one field through with, so each verdict can be traced to
// that single field. Rules shown: a size or CRC mismatch alone means changed; a missing file is
// gone whatever its origin; a file the run removed that is present again counts as there_before;
// an entry never measured, or a file unreadable now, is unverifiable even when the other values
// match.
TEST(DecideFile, TableOfCases) {
  const RecordedFile made{"C:\\VOK\\VOK.EXE", FileOrigin::made, true, 10, 0xAABBCCDD, false, false};
  // with copies made before the change, so made stays the unchanged base for every later case.
  auto with = [&](auto change) {
    RecordedFile f = made;
    change(f);
    return f;
  };
  // The first two fields are the ones that tell missing and unreadable apart; FileNow{} leaves
  // them false, which decide_file reads as no file there.
  const FileNow same{true, true, 10, 0xAABBCCDD};
  const FileNow other_crc{true, true, 10, 0x11111111};
  const FileNow other_size{true, true, 11, 0xAABBCCDD};
  const FileNow unreadable{true, false, 0, 0};
  const FileNow missing{};
  struct Case {
    const char* what;
    RecordedFile file;
    FileNow now;
    FileVerdict expected;
  } cases[] = {
      {"matching file", made, same, FileVerdict::remove},
      {"changed bytes, same size", made, other_crc, FileVerdict::changed},
      {"changed size, same crc", made, other_size, FileVerdict::changed},
      {"gone already", made, missing, FileVerdict::gone},
      {"replaced file, matching", with([](RecordedFile& f) { f.origin = FileOrigin::there_before; }), same,
       FileVerdict::there_before},
      {"replaced file, gone", with([](RecordedFile& f) { f.origin = FileOrigin::there_before; }), missing,
       FileVerdict::gone},
      {"copy of the user's file, matching", with([](RecordedFile& f) { f.origin = FileOrigin::users_copy; }), same,
       FileVerdict::users_copy},
      {"backup, matching", with([](RecordedFile& f) { f.backup = true; }), same, FileVerdict::backup},
      {"made, removed by the run, something there now", with([](RecordedFile& f) { f.removed_by_run = true; }),
       same, FileVerdict::there_before},
      {"never read back", with([](RecordedFile& f) { f.measured = false; }), same, FileVerdict::unverifiable},
      {"unreadable now", made, unreadable, FileVerdict::unverifiable},
  };
  // file_verdict_name turns both verdicts into words so a failed case says which verdict came
  // back.
  for (const Case& c : cases) {
    const FileVerdict got = decide_file(c.file, c.now);
    EXPECT_EQ(got, c.expected) << c.what << ": got " << file_verdict_name(got) << ", expected "
                               << file_verdict_name(c.expected);
  }
}

// Only file, copied and replaced entries are marked measured, as those are the kinds that carry a
// size and CRC; other kinds keep zero for both.
RecordEntry line(RecordKind kind, std::string path, std::uint64_t size = 0, std::uint32_t crc = 0) {
  RecordEntry e;
  e.kind = kind;
  e.path = std::move(path);
  e.measured = kind == RecordKind::file || kind == RecordKind::copied || kind == RecordKind::replaced;
  e.size = size;
  e.crc = crc;
  return e;
}

// The comparison is exact and case-sensitive, so expected paths must be spelled the way the plan
// keeps them: the spelling of the path's first entry, as in VOK.EXE rather than vok.exe.
const RecordedFile* find(const UninstallPlan& plan, const std::string& path) {
  for (const RecordedFile& f : plan.files)
    if (f.path == path) return &f;
  return nullptr;
}

// A path's origin is its first entry, its bytes its last; letter case does
// not make another file.
TEST(PlanUninstall, ReducesEveryPathToItsOriginAndLastBytes) {
  // Traces: VOK.EXE is made with size 1, then replaced by vok.exe with size 2, so it stays made
  // with size 2. STANDARD.VOK is copied, then written over, so it is users_copy with size 6.
  // PROTO_B.DLL is made with size 10, then removed, so it keeps size 10 and is flagged
  // removed_by_run. VOK.LNK, a replaced entry inside the menu folder, is expected as made, unlike
  // the replaced STANDARD.VPA.
  UninstallRecord record;
  RecordEntry backup = line(RecordKind::backup, "C:\\VOK\\OPTIONS\\STANDARD.0PA");
  backup.original = "C:\\VOK\\OPTIONS\\STANDARD.VPA";
  RecordEntry second_backup = line(RecordKind::backup, "C:\\VOK\\OPTIONS\\STANDARD.1PA");
  second_backup.original = "C:\\VOK\\OPTIONS\\standard.vpa";
  record.entries = {
      line(RecordKind::folder, "C:\\VOK"),
      line(RecordKind::folder, "C:\\VOK\\OPTIONS"),
      line(RecordKind::folder, "C:\\VOK\\SCRIPT\\DEMOS"),
      line(RecordKind::file, "C:\\VOK\\VOK.EXE", 1, 1),
      line(RecordKind::replaced, "C:\\VOK\\vok.exe", 2, 2),  // a later member over it
      line(RecordKind::replaced, "C:\\VOK\\OPTIONS\\STANDARD.VPA", 3, 3),
      line(RecordKind::file, "C:\\VOK\\OPTIONS\\STANDARD.0PA", 4, 4),
      backup,
      line(RecordKind::copied, "C:\\VOK\\OPTIONS\\STANDARD.VOK", 5, 5),
      line(RecordKind::file, "C:\\VOK\\OPTIONS\\STANDARD.VOK", 6, 6),
      line(RecordKind::file, "C:\\VOK\\OPTIONS\\STANDARD.1PA", 7, 7),
      second_backup,
      line(RecordKind::menu, "C:\\Menu\\VOK for Windows NT"),
      line(RecordKind::replaced, "C:\\Menu\\VOK for Windows NT\\VOK.LNK", 8, 8),  // an earlier installation's
      line(RecordKind::file, "C:\\VOK\\UNINSTAL.EXE", 9, 9),
      line(RecordKind::file, "C:\\VOK\\PROTO_B.DLL", 10, 10),
      line(RecordKind::removed, "C:\\VOK\\PROTO_B.DLL"),
      line(RecordKind::end, ""),
  };
  // UNINSTAL.EXE has a file entry but must not appear in plan.files (seven entries, not eight);
  // both last files land in last_files even though UNINSTAL.DAT was never recorded.
  const UninstallPlan plan = plan_uninstall(record, {"C:\\VOK\\UNINSTAL.EXE", "C:\\VOK\\UNINSTAL.DAT"});

  struct Expect {
    const char* path;
    FileOrigin origin;
    std::uint64_t size;
    bool backup;
    bool removed_by_run;
  } expected[] = {
      {"C:\\VOK\\VOK.EXE", FileOrigin::made, 2, false, false},
      {"C:\\VOK\\OPTIONS\\STANDARD.VPA", FileOrigin::there_before, 3, false, false},
      {"C:\\VOK\\OPTIONS\\STANDARD.0PA", FileOrigin::made, 4, true, false},
      {"C:\\VOK\\OPTIONS\\STANDARD.VOK", FileOrigin::users_copy, 6, false, false},
      {"C:\\VOK\\OPTIONS\\STANDARD.1PA", FileOrigin::made, 7, true, false},
      {"C:\\Menu\\VOK for Windows NT\\VOK.LNK", FileOrigin::made, 8, false, false},
      {"C:\\VOK\\PROTO_B.DLL", FileOrigin::made, 10, false, true},
  };
  // Seven entries from the record's many file lines: case-differing spellings and repeat entries
  // for a path collapse into one.
  ASSERT_EQ(plan.files.size(), std::size(expected));
  for (const Expect& e : expected) {
    const RecordedFile* f = find(plan, e.path);
    ASSERT_NE(f, nullptr) << e.path;
    EXPECT_EQ(f->origin, e.origin) << e.path;
    EXPECT_EQ(f->size, e.size) << e.path;
    EXPECT_EQ(f->backup, e.backup) << e.path;
    EXPECT_EQ(f->removed_by_run, e.removed_by_run) << e.path;
  }
  // The earliest backup of a file is the one put back.
  ASSERT_EQ(plan.backups.size(), 1u);
  // Two backups name the same original in different case; only the first recorded, STANDARD.0PA,
  // is kept.
  EXPECT_EQ(plan.backups[0].backup, "C:\\VOK\\OPTIONS\\STANDARD.0PA");
  // Deepest first: DEMOS has three separators, OPTIONS and the menu folder two each, VOK one;
  // OPTIONS comes before the menu folder as it does in the record. C:\VOK\SCRIPT is absent because
  // it was never recorded.
  EXPECT_EQ(plan.folders, (std::vector<std::string>{"C:\\VOK\\SCRIPT\\DEMOS", "C:\\VOK\\OPTIONS",
                                                    "C:\\Menu\\VOK for Windows NT", "C:\\VOK"}));
  EXPECT_EQ(plan.last_files.size(), 2u);
}

bool contains(const std::vector<std::string>& list, const std::string& path) {
  return std::find(list.begin(), list.end(), path) != list.end();
}

// This returns the first match, so a path listed twice would not be noticed here; the count check
// at the end covers that.
const LeftBehind* left_entry(const UninstallOutcome& outcome, const std::string& path) {
  for (const LeftBehind& l : outcome.left)
    if (l.path == path) return &l;
  return nullptr;
}

// A small installation on disk: what goes, what stays and why, and the
// folders that go once empty while one that holds the user's file stays.
TEST(UninstallPasses, RemoveWhatMatchesAndListTheRest) {
  // README.TXT changes after being measured, so it stays as changed; DIALDIR was replaced, so it
  // stays as there_before; SESSION.LOG was never recorded and stays as not_installed. SCRIPT and
  // DEMOS go once empty, while LOG and OPTIONS stay because they still hold files. STANDARD.0PA
  // stays as a backup even though restore_backups is not run here.
  TempTree tree;
  tree.write("dest\\VOK.EXE", "product\n");
  tree.write("dest\\README.TXT", "read me\n");
  tree.write("dest\\DIALDIR", "phone book\n");
  tree.write("dest\\OPTIONS\\STANDARD.VPA", "defaults\n");
  tree.write("dest\\OPTIONS\\STANDARD.0PA", "my settings\n");
  tree.write("dest\\SCRIPT\\DEMOS\\HELLO.VRX", "demo\n");
  tree.write("dest\\LOG\\SESSION.LOG", "my session\n");
  tree.write("dest\\UNINSTAL.DAT", "record\n");
  UninstallRecord record;
  // Measuring at record time fixes the size and CRC the plan compares against later, which is what
  // makes the rewrite of README.TXT below detectable.
  auto recorded = [&](RecordKind kind, const std::string& relative) {
    RecordEntry e = line(kind, tree.at(relative));
    if (e.measured) {
      EXPECT_TRUE(file_size_and_crc(e.path.c_str(), e.size, e.crc)) << relative;
    }
    record.entries.push_back(e);
  };
  for (const char* folder : {"dest", "dest\\OPTIONS", "dest\\SCRIPT", "dest\\SCRIPT\\DEMOS", "dest\\LOG"})
    recorded(RecordKind::folder, folder);
  recorded(RecordKind::file, "dest\\VOK.EXE");
  recorded(RecordKind::file, "dest\\README.TXT");
  recorded(RecordKind::replaced, "dest\\DIALDIR");
  recorded(RecordKind::file, "dest\\OPTIONS\\STANDARD.0PA");
  RecordEntry backup = line(RecordKind::backup, tree.at("dest\\OPTIONS\\STANDARD.0PA"));
  backup.original = tree.at("dest\\OPTIONS\\STANDARD.VPA");
  record.entries.push_back(backup);
  recorded(RecordKind::file, "dest\\OPTIONS\\STANDARD.VPA");
  recorded(RecordKind::file, "dest\\SCRIPT\\DEMOS\\HELLO.VRX");
  tree.write("dest\\README.TXT", "read me, with my notes\n");  // changed after the installation

  // UNINSTAL.DAT is passed as a last file, so these passes neither remove it nor list it as left
  // behind.
  const UninstallPlan plan = plan_uninstall(record, {tree.at("dest\\UNINSTAL.DAT")});
  UninstallOutcome outcome;
  remove_files(plan, outcome);
  remove_folders(plan, outcome);

  // The listing gives names relative to dest, sorted, with folders marked by a trailing backslash.
  EXPECT_EQ(tree.listing("dest"), (std::vector<std::string>{"DIALDIR", "LOG\\", "LOG\\SESSION.LOG", "OPTIONS\\",
                                                           "OPTIONS\\STANDARD.0PA", "README.TXT", "UNINSTAL.DAT"}));
  for (const char* gone : {"dest\\VOK.EXE", "dest\\OPTIONS\\STANDARD.VPA", "dest\\SCRIPT\\DEMOS\\HELLO.VRX",
                           "dest\\SCRIPT\\DEMOS", "dest\\SCRIPT"})
    EXPECT_TRUE(contains(outcome.removed, tree.at(gone))) << gone;
  struct Left {
    const char* path;
    LeftReason reason;
  } left[] = {
      {"dest\\README.TXT", LeftReason::changed},
      {"dest\\DIALDIR", LeftReason::there_before},
      {"dest\\OPTIONS\\STANDARD.0PA", LeftReason::backup},
      {"dest\\LOG\\SESSION.LOG", LeftReason::not_installed},
  };
  for (const Left& l : left) {
    const LeftBehind* found = left_entry(outcome, tree.at(l.path));
    ASSERT_NE(found, nullptr) << l.path << " is not listed";
    EXPECT_EQ(found->reason, l.reason) << l.path;
  }
  // Each once; the record itself and the folders that stay are no news.
  EXPECT_EQ(outcome.left.size(), std::size(left));
  // Files left for a listed reason do not count as a failure.
  EXPECT_FALSE(outcome.failed());
}

// The backup STANDARD.0PA goes back under its original's name and leaves no copy of itself behind.
// The original was recorded as replaced, so it stays as there_before even though its bytes now
// differ from those recorded.
TEST(UninstallPasses, BackupsGoBackUnderTheirNames) {
  TempTree tree;
  tree.write("dest\\OPTIONS\\STANDARD.VPA", "defaults\n");
  tree.write("dest\\OPTIONS\\STANDARD.0PA", "my settings\n");
  UninstallRecord record;
  RecordEntry replaced = line(RecordKind::replaced, tree.at("dest\\OPTIONS\\STANDARD.VPA"));
  ASSERT_TRUE(file_size_and_crc(replaced.path.c_str(), replaced.size, replaced.crc));
  RecordEntry made = line(RecordKind::file, tree.at("dest\\OPTIONS\\STANDARD.0PA"));
  ASSERT_TRUE(file_size_and_crc(made.path.c_str(), made.size, made.crc));
  RecordEntry backup = line(RecordKind::backup, made.path);
  backup.original = replaced.path;
  record.entries = {replaced, made, backup};

  const UninstallPlan plan = plan_uninstall(record, {});
  UninstallOutcome outcome;
  // Restoring runs before removing, so the removal pass sees the file as the user last had it.
  restore_backups(plan, outcome);
  remove_files(plan, outcome);
  EXPECT_EQ(tree.listing("dest\\OPTIONS"), std::vector<std::string>{"STANDARD.VPA"});
  EXPECT_EQ(tree.read("dest\\OPTIONS\\STANDARD.VPA"), "my settings\n");
  EXPECT_EQ(outcome.restored, std::vector<std::string>{replaced.path});
  ASSERT_EQ(outcome.left.size(), 1u);  // the file was there before: it stays, now with the user's bytes
  EXPECT_EQ(outcome.left[0].reason, LeftReason::there_before);
}

}  // namespace
