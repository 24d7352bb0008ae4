// Whole archives through the member loop: batches, patterns and exclusions,
// the overwrite decision, the installer questions, test summaries, standard
// output, damaged archives and names that try to leave the extraction
// directory.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_hooks.h"
#include "engine/engine_main.h"
#include "engine/engine_state.h"
#include "platform/sys_fault.h"
#include "platform/sys_fileops.h"
#include "platform/sys_fsops.h"
#include "support/archive_runs.h"
#include "support/engine_runner.h"
#include "support/scratch_dir.h"
#include "support/zip_writer.h"

namespace {

using testutil::read_file;
using testutil::ScratchDir;
namespace fs = std::filesystem;

using archiveruns::run;
using archiveruns::write_archive;

// A stored member made on NTFS: its name keeps its case.
zipw::Member stored(const std::string& name, const std::string& data) {
  // Every member in these tests is built here, so names such as "OPTIONS/STANDARD.VPA" reach the
  // engine with their case as written, which the installer tests depend on when they match and
  // rename files.
  return archiveruns::ntfs_member(name, data);
}

// A file time from seconds since 1970.
sys::FileTime file_time(std::int64_t seconds) {
  // Adds the 11644473600 seconds from 1601 to 1970, then scales to 100 ns ticks; for example 0
  // seconds gives 116444736000000000 ticks.
  return {(seconds + 11644473600LL) * 10000000LL};
}

// A failed ASSERT here returns from this helper only; the calling test records the failure and
// goes on with the file's old time.
void set_mtime(const std::string& path, std::int64_t seconds) {
  ASSERT_EQ(sys::set_last_write_time(path.c_str(), file_time(seconds)), 0) << path;
}

// Three zero-padded digits make the names sort and match patterns predictably: 7 becomes "m007"
// and 42 becomes "m042", so "m00*" covers exactly m000 to m009.
std::string member_name(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "m%03d", i);
  return name;
}

// Each file's content names its member, so a file written under another member's name fails the
// content comparison.
zipw::Archive hundred_members() {
  zipw::Archive a;
  for (int i = 0; i < 100; ++i) a.members.push_back(stored(member_name(i), "data of " + member_name(i)));
  return a;
}

TEST(ExtractArchive, HundredMembersInTwoBatches) {
  ScratchDir dir;
  std::string zip = write_archive(dir, hundred_members());
  // The summary must count all 100 files, so every member has to be reached, however the engine
  // groups them while it works.
  auto r = run({"-t", zip, "m*"});
  EXPECT_EQ(r.result, ok) << r.err;
  EXPECT_NE(r.out.find("No errors detected in " + zip + " for the 100 files tested.\n"), std::string::npos)
      << r.out;

  // With -tq the per-file lines go away and only the one-line verdict is printed, worded
  // differently from the counted summary above.
  r = run({"-tq", zip});
  EXPECT_EQ(r.result, ok) << r.err;
  EXPECT_EQ(r.out, "No errors detected in compressed data of " + zip + ".\n");

  // The out directory is not created beforehand; the run must make it for the reads below to
  // succeed.
  r = run({"-qq", zip, "-d", dir / "out"});
  EXPECT_EQ(r.result, ok) << r.err;
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(read_file(dir / ("out/" + member_name(i))), "data of " + member_name(i));
}

// Each file gets its own member's time, however the times of the members
// before it ran: the same, one second step apart, another day, and back.
TEST(ExtractArchive, EachFileGetsItsMembersTime) {
  struct Stamp {
    int year, month, day, hour, minute, second;
  };
  // The stamps repeat, step by two seconds, move a month, return, jump to a year end and then to
  // the evening. Each file must still carry its own member's time. All seconds are even because
  // DOS times store seconds in two-second units.
  const Stamp stamps[] = {{1998, 1, 10, 9, 30, 0},  {1998, 1, 10, 9, 30, 0}, {1998, 1, 10, 9, 30, 2},
                          {1998, 2, 11, 9, 30, 2},  {1998, 1, 10, 9, 30, 0}, {2007, 12, 31, 23, 59, 58},
                          {1998, 1, 10, 21, 30, 0}};
  ScratchDir dir;
  zipw::Archive a;
  for (std::size_t i = 0; i < std::size(stamps); ++i) {
    zipw::Member m = stored("t" + std::to_string(i), "x");
    const Stamp& t = stamps[i];
    m.date = zipw::dos_date(t.year, t.month, t.day);
    m.time = zipw::dos_time(t.hour, t.minute, t.second);
    a.members.push_back(m);
  }
  const std::string zip = write_archive(dir, a);
  const auto r = run({"-qq", zip, "-d", dir / "out"});
  ASSERT_EQ(r.result, ok) << r.err;
  for (std::size_t i = 0; i < std::size(stamps); ++i) {
    const Stamp& t = stamps[i];
    // The expected value comes from mktime on the same local fields, so the check holds in any
    // time zone the test machine uses.
    std::tm local{};
    local.tm_year = t.year - 1900;
    local.tm_mon = t.month - 1;
    local.tm_mday = t.day;
    local.tm_hour = t.hour;
    local.tm_min = t.minute;
    local.tm_sec = t.second;
    // -1 lets mktime decide whether daylight saving applies on that date, as the engine must when
    // it converts a DOS time.
    local.tm_isdst = -1;
    sys::FileStatus st;
    ASSERT_TRUE(sys::file_status((dir / ("out/t" + std::to_string(i))).c_str(), st)) << i;
    EXPECT_EQ(st.mtime, static_cast<std::int64_t>(std::mktime(&local))) << "member " << i;
  }
}

TEST(ExtractArchive, PatternsAndExclusions) {
  ScratchDir dir;
  std::string zip = write_archive(dir, hundred_members());
  // "tested" is the count the summary must report, and "cautions" is the exact text expected on
  // stderr.
  struct Case {
    const char* what;
    std::vector<std::string> args;  // after "-tq", archive
    int tested;
    std::string cautions;
  } cases[] = {
      {"two patterns", {"m00*", "m09?"}, 20, ""},
      {"pattern and exclusion", {"m0*", "-x", "m00*"}, 90, ""},
      {"exclusion only", {"-x", "m0[0-4]*"}, 50, ""},
      {"unmatched pattern", {"m001", "nothing*"}, 1, "caution: filename not matched:  nothing*\n"},
      {"unmatched exclusion", {"m001", "-x", "none"}, 1, "caution: excluded filename not matched:  none\n"},
      {"nothing matched", {"zz"}, 0, "caution: filename not matched:  zz\n"},
  };
  // Worked counts: "m00*" plus "m09?" give 10 + 10 = 20; "m0*" (100) minus "m00*" (10) gives 90;
  // excluding "m0[0-4]*" removes m000 to m049 and leaves 50.
  for (const Case& c : cases) {
    std::vector<std::string> args = {"-tq", zip};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = run(args);
    // Unmatched patterns or exclusions only add a caution on stderr; the result stays ok.
    EXPECT_EQ(r.result, ok) << c.what << ": " << r.err;
    EXPECT_EQ(r.err, c.cautions) << c.what;
    // A count of zero gets the Caution line instead, and a count of one drops the plural "s".
    std::string summary = c.tested == 0
                              ? "Caution:  zero files tested in " + zip + ".\n"
                              : "No errors detected in " + zip + " for the " + std::to_string(c.tested) +
                                    " file" + (c.tested == 1 ? "" : "s") + " tested.\n";
    EXPECT_EQ(r.out, summary) << c.what;
  }
}

// no file / older / not older, against each overwrite option.
TEST(ExtractArchive, OverwriteDecision) {
  // "older" means an existing file dated 1990, before the member's 1997 time; "newer" means one
  // dated 2020.
  enum Existing { none, older, newer };
  struct Case {
    const char* option;
    Existing existing;
    bool written;
  } cases[] = {
      {"", none, true},     {"", older, true},    {"", newer, true},    {"-n", none, true},
      {"-n", older, false}, {"-n", newer, false}, {"-o", none, true},   {"-o", older, true},
      {"-o", newer, true},  {"-f", none, false},  {"-f", older, true},  {"-f", newer, false},
      {"-u", none, true},   {"-u", older, true},  {"-u", newer, false},
  };
  const char* names[] = {"none", "older", "newer"};
  for (const Case& c : cases) {
    ScratchDir dir;
    zipw::Archive a;
    // The member's own time sits between the two existing-file times, so "older" and "newer" are
    // unambiguous.
    a.members.push_back(stored("f.txt", "new"));  // 1997-03-15 12:00
    std::string zip = write_archive(dir, a);
    std::string out = dir / "out";
    fs::create_directory(out);
    if (c.existing != none) {
      testutil::write_file(out + "/f.txt", "old");
      set_mtime(out + "/f.txt", c.existing == older ? 631152000 /* 1990 */ : 1577836800 /* 2020 */);
    }
    std::vector<std::string> args = {"-qq", zip, "-d", out};
    if (*c.option) args.insert(args.begin(), c.option);
    auto r = run(args);
    EXPECT_EQ(r.result, ok) << c.option << " " << names[c.existing] << ": " << r.err;
    // When nothing is written and no file existed, the read is expected to be empty. The exists
    // check below then tells this case apart from an empty file.
    std::string expected = c.written ? "new" : (c.existing == none ? "" : "old");
    EXPECT_EQ(read_file(out + "/f.txt"), expected) << c.option << " " << names[c.existing];
    EXPECT_EQ(fs::exists(out + "/f.txt"), c.written || c.existing != none)
        << c.option << " " << names[c.existing];
  }
}

// The installer's questions and backups, through the hooks.
struct RecordingHooks : EngineHooks {
  // Answers are handed out in order. Once they run out, every further question gets 0, which the
  // tests treat as No.
  std::vector<int> answers;
  std::size_t next = 0;
  std::vector<std::string> questions;
  std::vector<std::pair<std::string, std::string>> copies;
  // Every question must carry the information title and style 0x80. The per-file question is
  // recorded as "file <path>", and any other text as "options".
  int ask_yes_no(HookText title, HookText text, const char* argument, int style) override {
    EXPECT_EQ(title, HookText::title_information);
    EXPECT_EQ(style, 0x80);
    questions.push_back(text == HookText::msg_overwrite_file ? std::string("file ") + argument : "options");
    return next < answers.size() ? answers[next++] : 0;
  }
  // The base keep_backup makes the real copy. Its outcome is recorded for every call, and the
  // (file, backup) pair only when a copy was made.
  BackupResult keep_backup(const char* path) override {
    BackupResult r = EngineHooks::keep_backup(path);
    if (r.outcome == BackupOutcome::made) copies.emplace_back(path, r.backup);
    outcomes.push_back(r.outcome);
    return r;
  }
  // Holds one entry per keep_backup call, including already_kept, copy_failed and all_names_taken,
  // which never appear in copies.
  std::vector<BackupOutcome> outcomes;
};

// Each run sets up a target that already holds an older version of each of the four OPTIONS
// members, so every extraction meets an existing file.
struct InstallerRun {
  ScratchDir dir;
  std::string target;
  // The same EngineState serves every extract call, so an answer given in one run, such as the
  // options question, still holds in the next.
  std::unique_ptr<EngineState> s = std::make_unique<EngineState>();
  RecordingHooks hooks;
  std::string zip;

  explicit InstallerRun(const std::string& target_dir = "opts") : target(dir / target_dir) {
    // The hooks must be attached before the first run, or the engine would ask and back up without
    // recording anything.
    s->hooks = &hooks;
    zipw::Archive a;
    for (const char* name :
         {"OPTIONS/STANDARD.VPA", "OPTIONS/STANDARD.VPH", "OPTIONS/DIALDIR", "OPTIONS/OTHER.TXT"})
      a.members.push_back(stored(name, std::string("new ") + name));
    zip = write_archive(dir, a);
    fs::create_directories(target);
    for (const char* name : {"STANDARD.VPA", "STANDARD.VPH", "DIALDIR", "OTHER.TXT"})
      testutil::write_file(target + "/" + name, std::string("old ") + name);
  }
  // One engine run as the installer makes it, on the shared state.
  EngineResult extract(const std::string& member) {
    // -j drops the OPTIONS/ directory part, so a member lands directly in the target, for example
    // as STANDARD.VPA.
    auto r = run(*s, {"-qq", "-j", zip, member, "-d", target});
    return r.result;
  }
  std::string file(const std::string& name) const { return read_file(target + "/" + name); }
};

TEST(InstallerQuestions, OptionFilesAskedOncePerProgramRun) {
  InstallerRun yes;
  yes.hooks.answers = {1};
  EXPECT_EQ(yes.extract("OPTIONS/STANDARD.VPA"), ok);
  EXPECT_EQ(yes.extract("OPTIONS/STANDARD.VPH"), ok);
  EXPECT_EQ(yes.hooks.questions, std::vector<std::string>{"options"});
  EXPECT_EQ(yes.file("STANDARD.VPA"), "new OPTIONS/STANDARD.VPA");
  // The first backup generation puts the digit 0 in place of the extension's first letter:
  // STANDARD.VPA is kept as STANDARD.0PA.
  EXPECT_EQ(yes.file("STANDARD.0PA"), "old STANDARD.VPA");
  EXPECT_EQ(yes.file("STANDARD.VPH"), "new OPTIONS/STANDARD.VPH");
  EXPECT_EQ(yes.file("STANDARD.0PH"), "old STANDARD.VPH");
  EXPECT_EQ(yes.hooks.copies.size(), 2u);

  InstallerRun no;
  no.hooks.answers = {0};
  EXPECT_EQ(no.extract("OPTIONS/STANDARD.VPA"), ok);
  EXPECT_EQ(no.extract("OPTIONS/STANDARD.VPH"), ok);
  // Declining the one options question also covers the second option file: nothing is asked again
  // and no copy is made.
  EXPECT_EQ(no.hooks.questions, std::vector<std::string>{"options"});
  EXPECT_EQ(no.file("STANDARD.VPA"), "old STANDARD.VPA");
  EXPECT_EQ(no.file("STANDARD.VPH"), "old STANDARD.VPH");
  EXPECT_TRUE(no.hooks.copies.empty());
}

TEST(InstallerQuestions, PerFileQuestionAndBackupNames) {
  InstallerRun r;
  // Only the first answer is used. OTHER.TXT raises no question, so the trailing 0 is never taken.
  r.hooks.answers = {1, 0};
  EXPECT_EQ(r.extract("OPTIONS/DIALDIR"), ok);
  EXPECT_EQ(r.file("DIALDIR"), "new OPTIONS/DIALDIR");
  // DIALDIR has no extension, so the digit replaces its last character: DIALDIR becomes DIALDI0.
  EXPECT_EQ(r.file("DIALDI0"), "old DIALDIR");
  EXPECT_EQ(r.extract("OPTIONS/OTHER.TXT"), ok);  // no question for other files
  EXPECT_EQ(r.file("OTHER.TXT"), "new OPTIONS/OTHER.TXT");
  ASSERT_EQ(r.hooks.questions.size(), 1u);
  // The per-file question names the full target path, not the member name.
  EXPECT_EQ(r.hooks.questions[0], "file " + r.target + "/DIALDIR");

  InstallerRun declined;
  declined.hooks.answers = {0};
  EXPECT_EQ(declined.extract("OPTIONS/DIALDIR"), ok);
  EXPECT_EQ(declined.file("DIALDIR"), "old DIALDIR");
  // After a declined per-file question the state keeps 'n' as the first character of the member's
  // answer.
  EXPECT_EQ(declined.s->member.answer[0], 'n');
}

// A '.' in the directory part leaves the directory alone: the backup goes
// beside the file, as the user is told (it once went to "v1.0", which did
// not exist, so the backup was lost while reported as made).
TEST(InstallerQuestions, DotInDirectoryPart) {
  // Both targets have a '.' in a directory name. Backup naming must change only the final name, so
  // no path such as "v1.0" may appear.
  for (const char* directory : {"v1.5", "v1.5/sub.dir"}) {
    InstallerRun r(directory);
    // The first Yes answers the options question for STANDARD.VPA, and the second answers the
    // per-file question for DIALDIR.
    r.hooks.answers = {1, 1};
    EXPECT_EQ(r.extract("OPTIONS/STANDARD.VPA"), ok) << directory;
    EXPECT_EQ(r.extract("OPTIONS/DIALDIR"), ok) << directory;
    ASSERT_EQ(r.hooks.copies.size(), 2u) << directory;
    EXPECT_EQ(r.hooks.copies[0].second, r.target + "/STANDARD.0PA") << directory;
    EXPECT_EQ(r.file("STANDARD.0PA"), "old STANDARD.VPA") << directory;
    EXPECT_EQ(r.hooks.copies[1].second, r.target + "/DIALDI0") << directory;
    EXPECT_EQ(r.file("DIALDI0"), "old DIALDIR") << directory;
    EXPECT_FALSE(fs::exists(r.dir / "v1.0")) << directory;
  }
}

// A file is replaced only once a backup holding its bytes exists, and no
// backup generation the user may still need is ever overwritten.
TEST(InstallerQuestions, BackupGenerations) {
  // "before" sets up older backups. "outcome" is what keep_backup must report, and "backups_made"
  // is 1 when the outcome shows that a backup holds the old bytes.
  struct Case {
    const char* what;
    // Files beside STANDARD.VPA: "/" makes a directory, a leading "!" a read-only file.
    std::vector<std::pair<std::string, std::string>> before;
    bool fail_copy;
    BackupOutcome outcome;
    const char* vpa;     // STANDARD.VPA afterwards
    const char* backup;  // the backup that holds "old STANDARD.VPA" afterwards, or ""
    int backups_made;
  } cases[] = {
      {"free name", {}, false, BackupOutcome::made, "new OPTIONS/STANDARD.VPA", "STANDARD.0PA", 1},
      {"an older generation differs",
       {{"STANDARD.0PA", "user's first"}},
       false,
       BackupOutcome::made,
       "new OPTIONS/STANDARD.VPA",
       "STANDARD.1PA",
       1},
      {"the same bytes are kept already",
       {{"STANDARD.0PA", "old STANDARD.VPA"}},
       false,
       BackupOutcome::already_kept,
       "new OPTIONS/STANDARD.VPA",
       "STANDARD.0PA",
       1},
      {"a read-only older generation",
       {{"STANDARD.0PA", "!user's first"}},
       false,
       BackupOutcome::made,
       "new OPTIONS/STANDARD.VPA",
       "STANDARD.1PA",
       1},
      {"a directory of the backup's name",
       {{"STANDARD.0PA", "/"}},
       false,
       BackupOutcome::made,
       "new OPTIONS/STANDARD.VPA",
       "STANDARD.1PA",
       1},
      {"the copy fails (full disk)", {}, true, BackupOutcome::copy_failed, "old STANDARD.VPA", "", 0},
  };
  for (const Case& c : cases) {
    InstallerRun r;
    // Each setup file is created inside the target, beside STANDARD.VPA, before the run.
    for (const auto& [name, content] : c.before) {
      if (content == "/") {
        fs::create_directories(r.target + "/" + name);
      } else if (content[0] == '!') {
        testutil::write_file(r.target + "/" + name, content.substr(1));
        // A read-only 0PA with other bytes must be neither replaced nor unlocked, so the next free
        // generation, 1PA, receives the copy.
        ASSERT_TRUE(sys::set_read_only((r.target + "/" + name).c_str(), true)) << c.what;
      } else {
        testutil::write_file(r.target + "/" + name, content);
      }
    }
    r.hooks.answers = {1};
    // The armed fault makes the copy fail. It is cleared right after the run, so the next case
    // copies normally.
    if (c.fail_copy) sys::fault_arm(sys::Fault::failed_copy);
    EXPECT_EQ(r.extract("OPTIONS/STANDARD.VPA"), ok) << c.what;
    sys::fault_clear_all();
    // Exactly one keep_backup call is expected per case, since only STANDARD.VPA is extracted.
    ASSERT_EQ(r.hooks.outcomes.size(), 1u) << c.what;
    EXPECT_EQ(r.hooks.outcomes[0], c.outcome) << c.what;
    EXPECT_EQ(r.file("STANDARD.VPA"), c.vpa) << c.what;
    // An empty backup name means no file is expected to hold the old bytes.
    if (c.backup[0] != '\0') {
      EXPECT_EQ(r.file(c.backup), "old STANDARD.VPA") << c.what;
    }
    // Every file set up beforehand must still hold its bytes. A directory counts as touched only
    // if it is removed, which this loop does not check.
    for (const auto& [name, content] : c.before) {
      if (content != "/") {
        EXPECT_EQ(r.file(name), content[0] == '!' ? content.substr(1) : content)
            << c.what << ": " << name << " was touched";
      }
    }
    // The program learns of a kept backup only through the hook's outcome.
    const bool kept = std::any_of(r.hooks.outcomes.begin(), r.hooks.outcomes.end(), [](BackupOutcome o) {
      // already_kept counts as a kept backup: 0PA already holds identical bytes, so the file may
      // be replaced without a new copy.
      return o == BackupOutcome::made || o == BackupOutcome::already_kept;
    });
    EXPECT_EQ(kept ? 1 : 0, c.backups_made) << c.what;
    // A failed copy must leave no partial 0PA behind, and STANDARD.VPA keeps its old bytes.
    if (c.fail_copy) {
      EXPECT_FALSE(fs::exists(r.target + "/STANDARD.0PA")) << c.what;
    }
  }
}

// Two upgrades answered Yes in a row keep both earlier contents; with all
// ten names taken by other contents the file is left as it is.
TEST(InstallerQuestions, RepeatedUpgradesNeverLoseAnEarlierBackup) {
  InstallerRun r;
  r.hooks.answers = {1};
  // The second extract asks nothing. 0PA now holds different bytes from the user's later settings,
  // so they go to 1PA and 0PA is left alone.
  EXPECT_EQ(r.extract("OPTIONS/STANDARD.VPA"), ok);
  EXPECT_EQ(r.file("STANDARD.0PA"), "old STANDARD.VPA");
  testutil::write_file(r.target + "/STANDARD.VPA", "the user's later settings");
  EXPECT_EQ(r.extract("OPTIONS/STANDARD.VPA"), ok);  // the answer holds for the run
  EXPECT_EQ(r.file("STANDARD.0PA"), "old STANDARD.VPA");
  EXPECT_EQ(r.file("STANDARD.1PA"), "the user's later settings");

  InstallerRun full;
  // Fills every generation name with distinct content, so no free name is left and the engine must
  // refuse to replace STANDARD.VPA.
  for (int digit = 0; digit < backup_generations; ++digit)
    testutil::write_file(full.target + "/STANDARD." + std::to_string(digit) + "PA",
                         "generation " + std::to_string(digit));
  full.hooks.answers = {1};
  EXPECT_EQ(full.extract("OPTIONS/STANDARD.VPA"), ok);
  ASSERT_EQ(full.hooks.outcomes.size(), 1u);
  EXPECT_EQ(full.hooks.outcomes[0], BackupOutcome::all_names_taken);
  EXPECT_EQ(full.file("STANDARD.VPA"), "old STANDARD.VPA");
  // The last generation keeps its own content; the full set is never rotated or overwritten.
  EXPECT_EQ(full.file("STANDARD.9PA"), "generation 9");
}

TEST(InstallerQuestions, OverwriteAllAsksNothing) {
  InstallerRun r;
  // -o replaces files without asking, so neither question is raised and keep_backup is never
  // called.
  auto out = run(*r.s, {"-qq", "-o", "-j", r.zip, "OPTIONS/STANDARD.VPA", "-d", r.target});
  EXPECT_EQ(out.result, ok);
  EXPECT_TRUE(r.hooks.questions.empty());
  EXPECT_TRUE(r.hooks.copies.empty());
  EXPECT_EQ(r.file("STANDARD.VPA"), "new OPTIONS/STANDARD.VPA");
}

TEST(ExtractArchive, TestSummaries) {
  ScratchDir dir;
  zipw::Archive a;
  a.members.push_back(stored("good", "abc"));
  zipw::Member bad = stored("bad", "abc");
  // Both headers carry the same wrong CRC, so they agree, and the error shows only when the data
  // is checked.
  bad.crc = 0x12345678u;
  bad.local_crc = 0x12345678u;
  a.members.push_back(bad);
  zipw::Member odd = stored("odd", "abc");
  // Method 9 with raw bytes is a method this engine skips, which yields the "unsupported
  // compression" line.
  odd.method = 9;
  odd.raw = "abc";
  a.members.push_back(odd);
  std::string zip = write_archive(dir, a);

  auto r = run({"-t", zip, "good"});
  EXPECT_EQ(r.result, ok);
  EXPECT_EQ(r.out, "Archive:  " + zip + "\n    testing: good                     OK\n" +
                       "No errors detected in " + zip + " for the 1 file tested.\n");

  r = run({"-t", zip});
  // Testing everything finds the CRC error, which outranks the skip and gives format_error, with
  // both reports present.
  EXPECT_EQ(r.result, format_error);
  EXPECT_NE(r.out.find("At least one error was detected in " + zip + ".\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("1 file skipped because of unsupported compression or encoding.\n"),
            std::string::npos);
  EXPECT_NE(r.err.find("   skipping: odd                     compression method 9\n"), std::string::npos)
      << r.err;
  // 352441c2 is the CRC-32 of "abc", the stored data, set against the value stated in the headers.
  EXPECT_NE(r.err.find(" bad CRC 352441c2  (should be 12345678)\n"), std::string::npos) << r.err;

  // The summary comes before a skipped member makes the result a warning.
  r = run({"-t", zip, "good", "odd"});
  // Without the bad member, the only trouble is the skipped odd member, which lowers the result to
  // a warning after a clean summary.
  EXPECT_EQ(r.result, warning);
  EXPECT_EQ(r.out,
            "Archive:  " + zip + "\n    testing: good                     OK\n" + "No errors detected in " +
                zip +
                " for the 1 file tested.\n1 file skipped because of unsupported compression or encoding.\n");

  zipw::Archive long_name;
  // A 300-character name exceeds the 260 limit. Cutting it makes the result a warning, reported
  // with the warning-error wording.
  long_name.members.push_back(stored(std::string(300, 'x'), "abc"));  // cut to 260: a warning
  std::string zip2 = write_archive(dir, long_name, "b.zip");
  r = run({"-t", zip2});
  EXPECT_EQ(r.result, warning) << r.err;
  EXPECT_NE(r.out.find("At least one warning-error was detected in " + zip2 + ".\n"), std::string::npos)
      << r.out;
}

TEST(ExtractArchive, StandardOutput) {
  ScratchDir dir;
  zipw::Archive a;
  a.members.push_back(stored("one.txt", "first\n"));
  a.members.push_back(stored("two.txt", "second\n"));
  std::string zip = write_archive(dir, a);
  // -p writes only the member data, one after another, with no archive or extracting lines.
  auto r = run({"-p", zip});
  EXPECT_EQ(r.result, ok) << r.err;
  EXPECT_EQ(r.out, "first\nsecond\n");
  r = run({"-c", zip, "two.txt"});
  EXPECT_EQ(r.result, ok) << r.err;
  // -c adds the archive and extracting lines, with a blank line after each member's data. Nothing
  // is written to the current directory.
  EXPECT_EQ(r.out, "Archive:  " + zip + "\n extracting: two.txt                 \nsecond\n\n");
  EXPECT_FALSE(fs::exists("two.txt"));
}

// Damaged archives: the messages, the results, and what happens to the other members.
TEST(ExtractArchive, DamagedMembers) {
  struct Case {
    const char* what;
    EngineResult result;
    const char* message;
    bool first_written, second_written;
  };
  // Each call rebuilds the same two-member archive and damages it according to "which". The layout
  // supplies header offsets for the patches.
  auto make = [](int which) {
    zipw::Archive a;
    a.members.push_back(stored("first.txt", "first data"));
    a.members.push_back(stored("second.txt", "second data"));
    zipw::Layout layout;
    std::string bytes = zipw::build(a, layout);
    switch (which) {
      case 0:  // bad CRC in both headers of the first member
        // In the ZIP format the CRC field sits at offset 14 of a local header and at offset 16 of
        // a central header.
        zipw::put_le32(bytes, layout.local_offsets[0] + 14, 1);
        zipw::put_le32(bytes, layout.central_offsets[0] + 16, 1);
        break;
      case 1:  // local signature of member 0 broken
        // Changes the third byte of the local header signature, so the header no longer reads as
        // one.
        bytes[layout.local_offsets[0] + 2] = 'X';
        break;
      case 2:  // local signature of member 1 broken
        bytes[layout.local_offsets[1] + 2] = 'X';
        break;
      case 3:  // local offset of member 1 beyond the end of the file
        // Offset 42 of a central header holds the local header offset; 0x100000 is 1048576, the
        // number in the expected message.
        zipw::put_le32(bytes, layout.central_offsets[1] + 42, 0x100000);
        break;
      case 4:  // compressed size of member 0 larger than its data (it runs into member 1)
        // Offsets 18 and 20 hold the compressed size in the local and central headers. A size of
        // 1000 stretches member 0's ten bytes of data over member 1's header.
        zipw::put_le32(bytes, layout.local_offsets[0] + 18, 1000);
        zipw::put_le32(bytes, layout.central_offsets[0] + 20, 1000);
        break;
    }
    return bytes;
  };
  const Case cases[] = {
      {"bad CRC", format_error, " bad CRC ", true, true},
      {"bad local signature, member 0", corrupt_archive,
       "file #0:  bad zipfile offset (local header sig):  0\n  (attempting to re-compensate)\n", false, true},
      {"bad local signature, member 1", format_error,
       "file #1:  bad zipfile offset (local header sig):  ", true, true},
      {"offset beyond the end", corrupt_archive, "file #1:  bad zipfile offset (lseek):  1048576\n", true,
       false},
      // Member 0's stated data then covers member 1's header: both entries are refused.
      {"compressed size too large", format_error, "its data overlaps another entry's", false, false},
  };
  // The index picks both the damage in make and the case, so the order of cases must match the
  // switch.
  for (int i = 0; i < 5; ++i) {
    const Case& c = cases[i];
    ScratchDir dir;
    std::string zip = dir / "a.zip";
    ASSERT_TRUE(zipw::write_file(zip, make(i)));
    auto r = run({"-q", zip, "-d", dir / "out"});
    EXPECT_EQ(r.result, c.result) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
    EXPECT_EQ(fs::exists(dir / "out/first.txt"), c.first_written) << c.what;
    EXPECT_EQ(fs::exists(dir / "out/second.txt"), c.second_written) << c.what;
  }
}

// The directory d blocks the member of the same name, which is an error. The next member must
// still be extracted, with its parent sub created.
TEST(ExtractArchive, DirectoryInTheWayAndMissingParent) {
  ScratchDir dir;
  zipw::Archive a;
  a.members.push_back(stored("d", "in the way"));
  a.members.push_back(stored("sub/f.txt", "after"));
  std::string zip = write_archive(dir, a);
  fs::create_directories(dir / "out/d");
  auto r = run({"-qq", zip, "-d", dir / "out"});
  EXPECT_EQ(r.result, format_error);
  // rfind at position 0 checks that stderr begins with this message.
  EXPECT_EQ(r.err.rfind("error:  cannot create " + dir / "out/d" +
                            ":  a directory is in the way; member not extracted\n",
                        0),
            0u)
      << r.err;
  EXPECT_EQ(read_file(dir / "out/sub/f.txt"), "after") << "the next member goes on";

  // -f creates no directories, not even the extraction directory; members
  // below it are left quietly, and the current directory is not freshened instead.
  const fs::path old_cwd = fs::current_path();
  // Running from the scratch directory puts a file named d where a fallback to the current
  // directory would find it. The old directory is restored before any expectation is checked.
  fs::current_path(dir.path());
  testutil::write_file("d", "current directory");
  // Dated 1990, before the member, so -f would replace this file if it were ever chosen as the
  // target.
  set_mtime("d", 631152000);
  r = run({"-qq", "-f", zip, "-d", dir / "out2"});
  fs::current_path(old_cwd);
  EXPECT_EQ(r.result, ok) << r.err;
  EXPECT_EQ(read_file(dir / "d"), "current directory");
  // With -f the extraction directory is not created, so out2 must not exist.
  EXPECT_FALSE(fs::exists(dir / "out2"));
}

TEST(ExtractArchive, HostileNamesStayInside) {
  ScratchDir dir;
  zipw::Archive a;
  // The three names try a leading "..", an absolute path, and ".." parts after a real directory.
  a.members.push_back(stored("../escaped.txt", "x"));
  a.members.push_back(stored("/abs.txt", "y"));
  a.members.push_back(stored("ok/../../deep.txt", "z"));
  std::string zip = write_archive(dir, a);
  fs::create_directories(dir / "out/in");
  auto r = run({"-qq", zip, "-d", dir / "out/in"});
  // Mapping a name back inside the extraction directory is reported as a warning, and the member
  // is still written.
  EXPECT_EQ(r.result, warning) << r.err;
  EXPECT_EQ(read_file(dir / "out/in/escaped.txt"), "x");
  EXPECT_EQ(read_file(dir / "out/in/abs.txt"), "y");
  // The ".." parts are dropped rather than resolved, so "ok/../../deep.txt" ends up as
  // ok/deep.txt.
  EXPECT_EQ(read_file(dir / "out/in/ok/deep.txt"), "z");
  EXPECT_FALSE(fs::exists(dir / "out/escaped.txt"));
  EXPECT_FALSE(fs::exists(dir / "out/deep.txt"));
  // The warning must give both the stored name and the path it was mapped to.
  EXPECT_NE(r.err.find("warning:  ../escaped.txt:  unsafe name mapped to " + dir / "out/in/escaped.txt"),
            std::string::npos)
      << r.err;
}

}  // namespace
