// The engine's backup of a replaced option file, made through the file
// helpers' copy_file.
#include <gtest/gtest.h>

#include <memory>

#include "imisc_fixture.h"
#include "installer/imisc/engine_backup_hook.h"
#include "support/engine_runner.h"
#include "support/zip_writer.h"

namespace {

using imisc_test::fs_path;
using imisc_test::TempTree;

// Test double for the engine's hooks: each ask_yes_no call is counted and gets the fixed answer
// set per case, so the test can check how many questions were asked and steer the engine's choice.
struct AnswerHooks : EngineBackupHooks {
  int answer = 0;
  int questions = 0;
  int ask_yes_no(HookText, HookText, const char*, int) override {
    ++questions;
    return answer;
  }
};

TEST(EngineBackupHook, ReplacedOptionFileIsKeptAsBackup) {
  struct Case {
    int answer;
    const char* vpa;     // STANDARD.VPA afterwards
    const char* backup;  // STANDARD.0PA afterwards
  } cases[] = {{1, "new", "old"}, {0, "old", "<missing>"}};
  for (const auto& c : cases) {
    TempTree tree;
    tree.write("opts\\STANDARD.VPA", "old");
    zipw::Archive a;
    zipw::Member m;
    m.name = "OPTIONS/STANDARD.VPA";
    m.data = "new";
    m.host_made = 11;  // NTFS: the name keeps its letter case
    a.members.push_back(m);
    const std::string zip = fs_path(tree.at("setup.zip")).string();
    ASSERT_TRUE(zipw::write_file(zip, zipw::build(a)));

    AnswerHooks hooks;
    hooks.answer = c.answer;
    // The hooks are borrowed through a plain pointer, so they must outlive the run; both live only
    // for this loop iteration.
    auto s = std::make_unique<EngineState>();
    s->hooks = &hooks;
    // The member is stored under OPTIONS/ but is expected directly in opts, so -j drops the
    // archive's folder part and -d names the extraction folder.
    auto r = enginetest::run(
        *s, {"unpak", "-qq", "-j", zip, "OPTIONS/STANDARD.VPA", "-d", fs_path(tree.at("opts")).string()});
    EXPECT_EQ(r.result, ok) << "answer " << c.answer << ": " << r.err;
    // Exactly one question per run, whichever way it is answered.
    EXPECT_EQ(hooks.questions, 1) << "answer " << c.answer;
    EXPECT_EQ(tree.read("opts\\STANDARD.VPA"), c.vpa) << "answer " << c.answer;
    EXPECT_EQ(tree.read("opts\\STANDARD.0PA"), c.backup) << "answer " << c.answer;
    // any_backup_kept must report a backup exactly when the answer was 1.
    EXPECT_EQ(hooks.any_backup_kept() ? 1 : 0, c.answer) << "answer " << c.answer;
  }
}

}  // namespace
