// Member targets, exact patterns, engine argument vectors and the progress
// figure: the worker's pure pieces, as tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "imisc_fixture.h"
#include "installer/imisc/engine_arguments.h"
#include "installer/imisc/install_journal.h"
#include "installer/imisc/member_target.h"

namespace {

InstallSettings sample_settings() {
  InstallSettings s;
  (void)copy_text(s.destination_path, "C:\\VOK");
  (void)copy_text(s.log_path, "C:\\VOK\\LOG");
  (void)copy_text(s.options_path, "D:\\OPT");
  (void)copy_text(s.script_path, "C:\\VOK\\SCRIPT");
  (void)copy_text(s.upload_path, "E:\\UP");
  (void)copy_text(s.download_path, "E:\\DOWN\\");
  return s;
}

TEST(MemberDirectory, FolderAndTheMembersOwnSubdirectories) {
  struct Case {
    const char *name, *folder, *expected;
  } cases[] = {
      {"LOG/SUB/A.TXT", "C:\\VOK\\LOG", "C:\\VOK\\LOG\\SUB"},
      {"LOG/A.TXT", "C:\\VOK\\LOG", "C:\\VOK\\LOG"},
      {"LOG/", "C:\\VOK\\LOG", "C:\\VOK\\LOG"},  // the directory entry itself
      {"script/a/b.vrx", "C:\\S", "C:\\S\\a"},
      {"SCRIPT/A/B/C.VRX", "C:\\S", "C:\\S\\A\\B"},  // separators all backslashes
      {"LOGFILES/A.TXT", "C:\\L", "C:\\L"},          // only the keyword's letters were compared
      {"OPTIONS/STANDARD.VPA", "C:\\", "C:\\"},      // a drive's root stays one ("C:" is relative)
      {"OPTIONS/", "C:\\", "C:\\"},
      {"DOWNLOAD/X", "E:\\DOWN\\", "E:\\DOWN"},  // no doubled backslash
  };
  for (const Case& c : cases) {
    PathText out = path_literal("garbage");
    ASSERT_TRUE(member_directory(out, c.name, c.folder)) << c.name;
    EXPECT_STREQ(out.data(), c.expected) << c.name << " in " << c.folder;
  }
}

TEST(MemberDirectory, RefusesATargetOver259Characters) {
  const std::string folder(250, 'f');
  PathText out{};
  EXPECT_TRUE(member_directory(out, "LOG/123456/A", folder.c_str()));  // 250 + 1 + 8 = 259 with the file
  EXPECT_STREQ(out.data(), (folder + "\\123456").c_str());
  EXPECT_FALSE(member_directory(out, "LOG/1234567/A", folder.c_str()));
  EXPECT_STREQ(out.data(), "");
}

TEST(MemberKeyword, ChoosesTheFirstKeywordTheNameBeginsWith) {
  const InstallSettings s = sample_settings();
  struct Case {
    const char *name, *expected_directory;
  } cases[] = {
      {"OPTIONS/STANDARD.VPA", "D:\\OPT"},
      {"LOG/KEEPDIR.TMP", "C:\\VOK\\LOG"},
      {"log/keepdir.tmp", "C:\\VOK\\LOG"},
      {"LOGFILES/A.TXT", "C:\\VOK\\LOG"},
      {"script/a/b.vrx", "C:\\VOK\\SCRIPT\\a"},
      {"UPLOAD/KEEPDIR.TMP", "E:\\UP"},
      {"DOWNLOAD/KEEPDIR.TMP", "E:\\DOWN"},
      {"SAMPLES/X.TXT", "C:\\VOK"},  // no keyword: the destination, path dropped
      {"VOK.EXE", "C:\\VOK"},
      {"LOGO.BMP", "C:\\VOK"},  // a keyword but no "/": the destination
      {"OPTIONSX", "C:\\VOK"},
      {"DOWN/X.TXT", "C:\\VOK"},     // shorter than the keyword
      {"SAMPLES/LOG/X", "C:\\VOK"},  // the keyword must begin the name
  };
  for (const Case& c : cases) {
    MemberPlan plan;
    ASSERT_EQ(plan_member(plan, s, c.name), MemberRefusal::none) << c.name;
    EXPECT_STREQ(plan.directory.data(), c.expected_directory) << c.name;
  }
  EXPECT_EQ(member_keyword("LOGO.BMP"), nullptr);
  ASSERT_NE(member_keyword("Upload/x"), nullptr);
  EXPECT_STREQ(member_keyword("Upload/x")->keyword, "UPLOAD");
}

TEST(MemberPattern, NamesTheMemberAndNoOther) {
  struct Case {
    const char *name, *expected;
  } cases[] = {
      {"OPTIONS/STANDARD.VPA", "OPTIONS/STANDARD.VPA"},
      {"a[1].txt", "a[[]1].txt"},
      {"*.txt", "[*].txt"},
      {"wh?t", "wh[?]t"},
      {"-d", "[-]d"},  // not the engine's "-d" option
      {"-x", "[-]x"},
      {"a-b]c", "a-b]c"},  // "]" and a later "-" are ordinary outside a set
  };
  for (const Case& c : cases) {
    std::string out;
    ASSERT_EQ(member_pattern(out, c.name), MemberRefusal::none) << c.name;
    EXPECT_STREQ(out.data(), c.expected) << c.name;
  }
}

TEST(MemberPattern, RefusesNamesThatCannotBeNamedButNoLongName) {
  const std::string long_name(148, 'n');
  const std::string stars(148, '*');  // 148 x "[*]": 444 characters, an argument of its own size
  struct Case {
    std::string name;
    MemberRefusal expected;
    std::size_t pattern_length;
  } cases[] = {
      {long_name, MemberRefusal::none, 148},
      {stars, MemberRefusal::none, 444},
      {"", MemberRefusal::empty_name, 0},
      {"DIR\\FILE", MemberRefusal::name_has_backslash, 0},  // the engine reads "\" as "/"
  };
  for (const Case& c : cases) {
    std::string out = "garbage";
    EXPECT_EQ(member_pattern(out, c.name.c_str()), c.expected) << c.name;
    EXPECT_EQ(out.size(), c.pattern_length) << c.name;
  }
}

TEST(PlanMember, EveryTargetWithinThePathLimitFits) {
  InstallSettings s = sample_settings();
  const std::string dir99 = "C:\\" + std::string(96, 'd');
  (void)copy_text(s.destination_path, dir99.c_str());
  (void)copy_text(s.log_path, (dir99 + "\\L").c_str());
  const std::string long_folder = "C:\\" + std::string(250, 'u');
  (void)copy_text(s.upload_path, long_folder.c_str());
  MemberPlan plan;
  EXPECT_EQ(plan_member(plan, s, "VOK.EXE"), MemberRefusal::none);
  EXPECT_EQ(plan_member(plan, s, "LOG/A"),
            MemberRefusal::none);  // longer than the old 99-character arguments
  EXPECT_EQ(std::string(plan.directory.data()), dir99 + "\\L");
  EXPECT_EQ(plan_member(plan, s, "UPLOAD/ABCD"), MemberRefusal::none);  // 253 + 1 + 4 = 258
  EXPECT_EQ(plan_member(plan, s, "UPLOAD/0123456789/A"), MemberRefusal::directory_too_long);
  // The file's whole path counts, also in the destination itself.
  (void)copy_text(s.destination_path, ("C:\\" + std::string(250, 'd')).c_str());
  EXPECT_EQ(plan_member(plan, s, "ABCDE"), MemberRefusal::none);  // 253 + 1 + 5 = 259
  EXPECT_EQ(plan_member(plan, s, "ABCDEF"), MemberRefusal::directory_too_long);
  EXPECT_EQ(plan_member(plan, s, "a\\b"), MemberRefusal::name_has_backslash);
}

TEST(MemberFilePath, ThePathPlanMemberMeasures) {
  InstallSettings s = sample_settings();
  (void)copy_text(s.destination_path, "C:\\VOK\\");
  (void)copy_text(s.script_path, "D:\\S");
  const std::string long_folder = "E:\\" + std::string(256, 'u');  // 259 characters
  (void)copy_text(s.upload_path, long_folder.c_str());
  struct Case {
    std::string name, expected;
  } cases[] = {
      {"VOK.EXE", "C:\\VOK\\VOK.EXE"},
      {"SAMPLES/MODEMS/HAYES.INI", "C:\\VOK\\HAYES.INI"},  // the engine drops the member's path
      {"SCRIPT/DEMOS/HELLO.VRX", "D:\\S\\DEMOS\\HELLO.VRX"},
      {"UPLOAD/A/B.TXT", long_folder + "\\A\\B.TXT"},  // however long
  };
  for (const Case& c : cases) {
    EXPECT_EQ(member_file_path(s, c.name.c_str()), c.expected) << c.name;
    MemberPlan plan;
    if (c.expected.size() <= path_max_length) {
      EXPECT_EQ(plan_member(plan, s, c.name.c_str()), MemberRefusal::none) << c.name;
    } else {
      EXPECT_EQ(plan_member(plan, s, c.name.c_str()), MemberRefusal::directory_too_long) << c.name;
    }
  }
}

// The target check: every name against a data folder (all five keywords
// share it here) and the destination C:\VOK. A refused name leaves the plan
// empty; an accepted one gets its directory.
TEST(PlanMember, KeepsEveryMemberInsideItsFolder) {
  using R = MemberRefusal;
  struct Case {
    const char *name, *folder;
    MemberRefusal expected;
    const char* directory;  // when accepted
  } cases[] = {
      // Climbing out of a data folder, in every keyword and letter case.
      {"OPTIONS/../../../../windows/system32/evil.dll", "C:\\VOK\\OPTIONS", R::name_has_dot_component, ""},
      {"OPTIONS/..", "C:\\VOK\\OPTIONS", R::name_has_dot_component, ""},
      {"OPTIONS/../..", "C:\\VOK\\OPTIONS", R::name_has_dot_component, ""},
      {"SCRIPT/a/../../../x", "C:\\VOK\\SCRIPT", R::name_has_dot_component, ""},
      {"log/../x", "C:\\VOK\\LOG", R::name_has_dot_component, ""},
      {"Upload/sub/../../../x", "E:\\UP", R::name_has_dot_component, ""},
      {"dOWNLOAD/../x", "E:\\DOWN", R::name_has_dot_component, ""},
      {"LOG/./A.TXT", "C:\\VOK\\LOG", R::name_has_dot_component, ""},
      {"LOG/.. /A", "C:\\VOK\\LOG", R::name_has_dot_component, ""},  // Windows drops the blank
      {"LOG/.../A", "C:\\VOK\\LOG", R::name_has_dot_component, ""},
      {"LOG/..\\..\\A", "C:\\VOK\\LOG", R::name_has_backslash, ""},
      {"OPTIONS/\\\\server\\share\\x", "C:\\VOK\\OPTIONS", R::name_has_backslash, ""},
      // Absolute, drive and UNC names, below a keyword or not.
      {"/etc/x", "C:\\VOK\\LOG", R::name_is_absolute, ""},
      {"//server/share/x", "C:\\VOK\\LOG", R::name_is_absolute, ""},
      {"/", "C:\\VOK\\LOG", R::name_is_absolute, ""},
      {"OPTIONS//abs", "C:\\VOK\\OPTIONS", R::name_has_empty_component, ""},
      {"OPTIONS//", "C:\\VOK\\OPTIONS", R::name_has_empty_component, ""},
      {"C:/x", "C:\\VOK\\LOG", R::name_has_colon, ""},
      {"OPTIONS/C:/x", "C:\\VOK\\OPTIONS", R::name_has_colon, ""},
      {"OPTIONS/C:x", "C:\\VOK\\OPTIONS", R::name_has_colon, ""},
      {"LOG/A.TXT:stream", "C:\\VOK\\LOG", R::name_has_colon, ""},
      // Control characters anywhere.
      {"LOG/\x01"
       "A.TXT",
       "C:\\VOK\\LOG", R::name_has_control_character, ""},
      {"A\x1b[2J.TXT", "C:\\VOK\\LOG", R::name_has_control_character, ""},
      {"A\x7f.TXT", "C:\\VOK\\LOG", R::name_has_control_character, ""},
      {"SCRIPT/A\tB", "C:\\VOK\\SCRIPT", R::name_has_control_character, ""},
      {"A\nB", "C:\\VOK\\LOG", R::name_has_control_character, ""},
      // Devices, in a data folder's path and in the destination.
      {"LOG/CON/A.TXT", "C:\\VOK\\LOG", R::name_has_device_name, ""},
      {"SCRIPT/nul", "C:\\VOK\\SCRIPT", R::name_has_device_name, ""},
      {"CON", "C:\\VOK\\LOG", R::name_has_device_name, ""},
      {"NUL.TXT", "C:\\VOK\\LOG", R::name_has_device_name, ""},
      {"lpt1.txt", "C:\\VOK\\LOG", R::name_has_device_name, ""},
      {"SAMPLES/com9", "C:\\VOK\\LOG", R::name_has_device_name, ""},
      {"aux .log", "C:\\VOK\\LOG", R::name_has_device_name, ""},
      {"CONOUT$", "C:\\VOK\\LOG", R::name_has_device_name, ""},
      // The destination's own members: the last component must be a name.
      {"SAMPLES/..", "C:\\VOK\\LOG", R::name_has_dot_component, ""},
      {".", "C:\\VOK\\LOG", R::name_has_dot_component, ""},
      {"...", "C:\\VOK\\LOG", R::name_has_dot_component, ""},
      {"", "C:\\VOK\\LOG", R::empty_name, ""},
      // Ordinary names stay as they were.
      {"LOG/SUB/A.TXT", "C:\\VOK\\LOG", R::none, "C:\\VOK\\LOG\\SUB"},
      {"LOG/SUB/", "C:\\VOK\\LOG", R::none, "C:\\VOK\\LOG\\SUB"},  // a directory entry
      {"SAMPLES/", "C:\\VOK\\LOG", R::none, "C:\\VOK"},
      {"LOG/..a/.hidden", "C:\\VOK\\LOG", R::none, "C:\\VOK\\LOG\\..a"},  // dots, but names
      {"LOG/a..b.txt", "C:\\VOK\\LOG", R::none, "C:\\VOK\\LOG"},
      {"CONSOLE.TXT", "C:\\VOK\\LOG", R::none, "C:\\VOK"},  // not devices
      {"COM10", "C:\\VOK\\LOG", R::none, "C:\\VOK"},
      {"LPT0.TXT", "C:\\VOK\\LOG", R::none, "C:\\VOK"},
      {"NULL/AUXILIARY", "C:\\VOK\\LOG", R::none, "C:\\VOK"},
      {"OPTIONS/STANDARD.VPA", "C:\\", R::none, "C:\\"},
      {"SCRIPT/DEMOS/HELLO.VRX", "\\\\server\\share\\S", R::none, "\\\\server\\share\\S\\DEMOS"},
      {"SCRIPT/DEMOS/HELLO.VRX", "C:\\VOK\\..\\S", R::none, "C:\\VOK\\..\\S\\DEMOS"},  // inside it, resolved
  };
  for (const Case& c : cases) {
    InstallSettings s;
    (void)copy_text(s.destination_path, "C:\\VOK");
    for (const MemberKeyword& k : member_keywords) (void)copy_text(s.*(k.folder), c.folder);
    MemberPlan plan;
    const MemberRefusal got = plan_member(plan, s, c.name);
    EXPECT_EQ(got, c.expected) << "\"" << c.name << "\" with the folder " << c.folder << ": "
                               << member_refusal_text(got) << ", expected "
                               << member_refusal_text(c.expected);
    if (c.expected == R::none) {
      EXPECT_STREQ(plan.directory.data(), c.directory) << c.name << " in " << c.folder;
    } else {
      EXPECT_STREQ(plan.directory.data(), "") << c.name << " in " << c.folder;
    }
  }
}

TEST(LexicalPath, ResolvesDotsAndSeparatorsNeverAboveTheRoot) {
  struct Case {
    const char *path, *expected;
  } cases[] = {
      {"C:\\VOK\\LOG", "C:\\VOK\\LOG"},
      {"C:\\VOK\\..\\LOG", "C:\\LOG"},
      {"C:\\VOK\\.\\LOG\\", "C:\\VOK\\LOG"},
      {"C:/VOK//LOG", "C:\\VOK\\LOG"},
      {"C:\\..\\..\\WINDOWS", "C:\\WINDOWS"},  // the root's parent is the root
      {"C:\\VOK\\..", "C:\\"},
      {"C:\\", "C:\\"},
      {"\\\\server\\share\\..\\..\\x", "\\\\server\\share\\x"},  // the share is the root
      {"\\a\\..\\..", "\\"},
      {"a\\..\\..\\b", "..\\b"},  // a relative path keeps what it cannot resolve
      {"C:a\\..\\..", "C:.."},    // so does a drive's current directory
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(lexical_path(c.path), c.expected) << "\"" << c.path << "\"";
}

TEST(LiesInsideFolder, ComparesResolvedPathsAtADirectoryBoundary) {
  struct Case {
    const char *path, *folder;
    bool expected;
  } cases[] = {
      {"C:\\VOK\\LOG\\SUB", "C:\\VOK\\LOG", true},
      {"C:\\VOK\\LOG", "C:\\VOK\\LOG", true},
      {"c:\\vok\\log\\x", "C:\\VOK\\LOG", true},  // case ignored
      {"C:\\VOK\\LOG2", "C:\\VOK\\LOG", false},   // a longer name is another folder
      {"C:\\VOK\\LO", "C:\\VOK\\LOG", false},
      {"C:\\VOK\\LOG\\..\\..\\WINDOWS", "C:\\VOK\\LOG", false},
      {"C:\\VOK\\LOG\\..", "C:\\VOK\\LOG", false},
      {"C:\\VOK\\LOG\\..\\LOG\\X", "C:\\VOK\\LOG", true},
      {"C:\\VOK\\LOG", "C:\\VOK\\LOG\\..", true},  // the folder is resolved too
      {"C:\\X", "C:\\", true},
      {"D:\\X", "C:\\", false},
      {"C:\\VOK", "C:\\VOK\\", true},
      {"\\\\server\\share\\VOK\\LOG\\X", "\\\\server\\share\\VOK\\LOG", true},
      {"\\\\server\\share2", "\\\\server\\share", false},
      {"C:\\VOK", "", false},  // no folder holds anything
  };
  for (const Case& c : cases)
    EXPECT_EQ(lies_inside_folder(c.path, c.folder), c.expected) << c.path << " in " << c.folder;
}

TEST(EngineArguments, TenPointersOverOneBlockOfTextsSizedToThemselves) {
  EngineArguments a;
  ASSERT_TRUE(a.set({"unpak", "-qq", "-j", "INSTALL.FIL", "a[[]1].txt", "-d", "C:\\VOK"}));
  ASSERT_EQ(a.count(), 7);
  char** v = a.vector();
  const int offsets[] = {0, 6, 10, 13, 25, 36, 39};  // each text and its terminator, one after the other
  for (int k = 0; k < 7; ++k) EXPECT_EQ(v[k] - v[0], offsets[k]) << k;
  EXPECT_STREQ(v[4], "a[[]1].txt");
  EXPECT_STREQ(v[6], "C:\\VOK");
  for (int k = 7; k < 10; ++k) EXPECT_EQ(v[k], nullptr) << k;

  // No length limit: a directory near the path limit and a long pattern.
  const std::string directory = "C:\\" + std::string(255, 'x');
  const std::string pattern(444, 'p');
  ASSERT_TRUE(a.set({"unpak", "-qq", "-j", "INSTALL.FIL", pattern.c_str(), "-d", directory.c_str()}));
  EXPECT_EQ(std::string(a.vector()[4]), pattern);
  EXPECT_EQ(std::string(a.vector()[6]), directory);
  EXPECT_EQ(a.vector()[7], nullptr);
  EXPECT_TRUE(a.set({"unpak", ""}));  // an empty argument is a text too
  EXPECT_STREQ(a.vector()[1], "");
  EXPECT_FALSE(a.set({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));  // no room for the closing null
  EXPECT_EQ(a.count(), 0);
  EXPECT_EQ(a.vector()[0], nullptr);
}

TEST(CheckMemberFileName, AsksTheFileSystemAboutTheFilesName) {
  imisc_test::TempTree tree;
  MemberPlan plan;
  ASSERT_TRUE(copy_text(plan.directory, tree.at("dir").c_str()));
  EXPECT_EQ(check_member_file_name(plan, "SAMPLES/X.TXT"), MemberRefusal::none);  // missing is fine
#ifdef _WIN32
  // Windows file names hold no wildcard characters: refused before extraction.
  EXPECT_EQ(check_member_file_name(plan, "SAMPLES/*.TXT"), MemberRefusal::name_not_acceptable);
  EXPECT_EQ(check_member_file_name(plan, "WH?T"), MemberRefusal::name_not_acceptable);
#else
  EXPECT_EQ(check_member_file_name(plan, "SAMPLES/*.TXT"), MemberRefusal::none);
#endif
  EXPECT_EQ(check_member_file_name(plan, "A[1].TXT"), MemberRefusal::none);
}

TEST(CreateMemberDirectory, MakesEveryMissingComponentAndJournalsEach) {
  imisc_test::TempTree tree;
  const std::size_t before = install_journal().entries().size();
  create_member_directory(tree.at("A\\B\\C").c_str());
  EXPECT_TRUE(tree.exists("A\\B\\C"));
  create_member_directory(tree.at("A\\B\\D/E").c_str());  // either separator
  EXPECT_TRUE(tree.exists("A\\B\\D\\E"));
  // A, A\B, A\B\C, A\B\D, A\B\D\E: each made once, none that was there.
  const auto& entries = install_journal().entries();
  ASSERT_EQ(entries.size() - before, 5u);
  for (std::size_t i = before; i < entries.size(); ++i)
    EXPECT_EQ(entries[i].change, JournalChange::folder_created) << entries[i].path;
  EXPECT_EQ(imisc_test::fs_path(entries.back().path), imisc_test::fs_path(tree.at("A\\B\\D\\E")));
  install_journal().commit();
}

}  // namespace
