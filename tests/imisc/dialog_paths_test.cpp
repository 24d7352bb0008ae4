// The main dialog's path rules: data folders derived for a new destination,
// three-character completion, and the defaults of an unknown earlier
// installation. Pure functions: tables of cases.
#include <gtest/gtest.h>

#include <string>

#include "installer/imisc/dialog_paths.h"

namespace {

TEST(IsForeignAbsolute, AbsoluteAndOutsideTheEarlierDirectory) {
  struct Case {
    const char* existing_path;
    const char* name;
    int expected;
  } cases[] = {
      {"c:\\old", "c:\\old\\log", 0},
      {"c:\\old", "C:\\OLD\\LOG", 0},  // letter case ignored
      {"c:\\old", "c:\\old", 0},       // the directory itself
      {"c:\\old\\", "c:\\old\\log", 0},
      {"c:\\", "c:\\logs", 0},          // an installation in the root holds the whole drive
      {"c:\\old", "c:\\old2\\log", 1},  // only begins with the same characters
      {"c:\\old", "c:\\older", 1},
      {"c:\\old", "e:\\logs", 1},
      {"c:\\old", "\\logs", 1},  // rooted on the current drive
      {"\\old", "\\old\\log", 0},
      {"c:\\old", "LOG", 0},  // relative
      {"c:\\old", "log\\sub", 0},
      {"c:\\old", "c:log", 0},  // drive-relative is not absolute
      {"", "e:\\logs", 1},      // an empty earlier path contains nothing
      {"", "LOG", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_foreign_absolute(c.existing_path, c.name), c.expected)
        << "existing " << c.existing_path << ", name " << c.name;
  }
}

TEST(DeriveDataFolder, MovesInsideFoldersKeepsForeignOnesPlacesRelativeOnes) {
  struct Case {
    const char* existing_path;
    const char* base;
    const char* name;
    const char* expected;
  } cases[] = {
      {"c:\\old", "d:\\new", "c:\\old\\log", "d:\\new\\log"},
      {"C:\\OLD", "d:\\new", "c:\\old\\log\\today", "d:\\new\\log\\today"},
      {"c:\\old\\", "d:\\new", "c:\\old\\log", "d:\\new\\log"},
      {"c:\\old", "d:\\new\\", "c:\\old\\log", "d:\\new\\log"},  // no doubled backslash
      {"c:\\old", "d:\\new", "e:\\logs", "e:\\logs"},
      {"c:\\old", "d:\\new", "\\logs", "\\logs"},
      {"c:\\old", "d:\\new", "c:\\old2\\log", "c:\\old2\\log"},  // not inside c:\old: kept
      {"c:\\old", "d:\\new", "UPLOAD", "d:\\new\\UPLOAD"},
      {"c:\\old", "d:\\new\\", "UPLOAD", "d:\\new\\UPLOAD"},
      {"c:\\old", "d:\\", "UPLOAD", "d:\\UPLOAD"},
      {"c:\\old", "d:\\new", "c:\\old", "d:\\new\\"},  // the earlier directory itself
      {"\\old", "d:\\new", "\\old\\log", "d:\\new\\log"},
      {"", "d:\\new", "LOG", "d:\\new\\LOG"},
      {"", "d:\\new", "e:\\logs", "e:\\logs"},
      {"c:\\old", "", "LOG", ""},  // no destination yet
      {"c:\\old", "", "c:\\old\\log", ""},
      {"c:\\old", "", "e:\\logs", "e:\\logs"},
  };
  for (const Case& c : cases) {
    PathText target = path_literal("garbage");
    derive_data_folder(target, c.existing_path, c.base, c.name);
    EXPECT_STREQ(target.data(), c.expected)
        << "existing " << c.existing_path << ", base " << c.base << ", name " << c.name;
  }
}

TEST(DeriveDataFolder, RefusesAResultOver259CharactersAndMayWriteOverItsName) {
  const std::string base250 = "d:\\" + std::string(247, 'b');
  PathText target{};
  derive_data_folder(target, "c:\\old", base250.c_str(), "DOWNLOAD");  // 250 + 1 + 8 = 259
  EXPECT_EQ(std::string(target.data()), base250 + "\\DOWNLOAD");
  target = path_literal("garbage");
  derive_data_folder(target, "c:\\old", (base250 + "x").c_str(), "DOWNLOAD");  // 260: refused, not cut
  EXPECT_STREQ(target.data(), "");

  PathText folder = path_literal("c:\\old\\log");
  derive_data_folder(folder, "c:\\old", "d:\\new", folder.data());
  EXPECT_STREQ(folder.data(), "d:\\new\\log");
  folder = path_literal("LOG");
  derive_data_folder(folder, "c:\\old", "d:\\new", folder.data());
  EXPECT_STREQ(folder.data(), "d:\\new\\LOG");
}

TEST(NormaliseFolder, NoDotComponentsNoClimbingOneKindOfSeparator) {
  const std::string long_folder = "C:\\" + std::string(250, 'f') + "\\.\\x";  // 259: shortened, never cut
  struct Case {
    std::string path, expected;
  } cases[] = {
      {"C:\\NEWH\\..\\..\\..\\windows", "C:\\windows"},  // ".." stops at the root
      {"C:\\VOK\\.\\LOG", "C:\\VOK\\LOG"},
      {"C:\\VOK\\LOG\\.", "C:\\VOK\\LOG"},
      {"C:/VOK/LOG", "C:\\VOK\\LOG"},
      {"C:\\VOK\\\\LOG", "C:\\VOK\\LOG"},
      {"C:\\VOK\\a\\b\\..\\..\\LOG", "C:\\VOK\\LOG"},
      {"C:\\VOK\\..", "C:\\"},
      {"C:\\..", "C:\\"},
      {"C:\\VOK\\", "C:\\VOK\\"},  // a trailing backslash stays
      {"C:\\VOK\\LOG\\..\\", "C:\\VOK\\"},
      {"C:\\", "C:\\"},
      {"C:\\...\\LOG", "C:\\...\\LOG"},  // three dots name a directory
      {"C:\\..LOG\\x..", "C:\\..LOG\\x.."},
      {"\\\\srv\\share\\..\\..\\x", "\\\\srv\\share\\x"},  // never above the share
      {"\\\\srv\\share", "\\\\srv\\share"},
      {"\\logs\\..\\..\\x", "\\x"},
      {"C:..\\x", "C:x"},                 // drive-relative: the drive stays
      {"..\\x\\..\\..\\y", "..\\..\\y"},  // relative: what cannot be resolved stays
      {"LOG\\.\\", "LOG\\"},
      {"", ""},
      {long_folder, "C:\\" + std::string(250, 'f') + "\\x"},
  };
  for (const Case& c : cases) {
    PathText path{};
    ASSERT_TRUE(copy_text(path, c.path.c_str())) << c.path;
    normalise_folder(path);
    EXPECT_EQ(std::string(path.data()), c.expected) << c.path;
  }
}

TEST(IsWithinDirectory, ComponentsComparedAsTheSystemReadsThem) {
  struct Case {
    const char *path, *directory;
    bool expected;
  } cases[] = {
      {"C:\\windows", "C:\\windows", true},
      {"c:\\WINDOWS\\system32", "C:\\windows", true},
      {"C:\\windows\\", "C:\\windows", true},
      {"C:\\windows.", "C:\\windows", true},  // the system drops trailing dots and blanks
      {"C:\\windows \\system32", "C:\\windows", true},
      {"C:\\VOK\\..\\windows\\x", "C:\\windows", true},
      {"C:/windows/temp", "C:\\windows", true},
      {"C:\\windows2", "C:\\windows", false},  // only begins with the same characters
      {"C:\\win", "C:\\windows", false},
      {"D:\\windows", "C:\\windows", false},
      {"C:\\VOK\\windows", "C:\\windows", false},
      {"C:\\", "C:\\windows", false},
      {"\\\\srv\\share\\x", "\\\\srv\\share\\", true},
      {"\\\\srv\\share2\\x", "\\\\srv\\share", false},
      {"C:\\windows", "", false},  // no Windows directory known: nothing lies in it
  };
  for (const Case& c : cases)
    EXPECT_EQ(is_within_directory(c.path, c.directory), c.expected) << c.path << " in " << c.directory;
}

TEST(IsAbsoluteDestination, DriveWithBackslashOrServerAndShare) {
  struct Case {
    const char* path;
    bool expected;
  } cases[] = {
      {"C:\\VOK", true},
      {"c:\\", true},
      {"\\\\srv\\share\\VOK", true},
      {"\\\\srv\\share", true},
      {"\\\\srv\\share\\", true},
      {"sub\\VOK", false},
      {"VOK", false},
      {"C:VOK", false},  // relative to the drive's current directory
      {"\\VOK", false},  // on the current drive
      {"\\\\srv", false},
      {"\\\\srv\\", false},
      {"\\\\\\share", false},
      {"1:\\VOK", false},
      {"..\\VOK", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_absolute_destination(c.path), c.expected) << c.path;
}

TEST(PlaceDataFolder, NormalisedAndNeverInTheWindowsDirectory) {
  struct Case {
    const char *existing_path, *base, *name, *default_name, *expected;
  } cases[] = {
      // Settings that would steer writes into the Windows directory: the default.
      {"c:\\newh", "C:\\NEWH", "..\\..\\..\\windows", "DOWNLOAD", "C:\\NEWH\\DOWNLOAD"},
      {"c:\\newh", "C:\\NEWH", "C:\\windows", "OPTIONS", "C:\\NEWH\\OPTIONS"},
      {"c:\\newh", "C:\\NEWH", "c:\\WINDOWS\\system32", "LOG", "C:\\NEWH\\LOG"},
      {"c:\\newh", "C:\\NEWH", "C:\\windows.\\x", "LOG", "C:\\NEWH\\LOG"},
      {"c:\\newh", "C:\\NEWH", "c:\\newh\\..\\windows", "SCRIPT", "C:\\NEWH\\SCRIPT"},
      {"c:\\old", "C:\\windows\\VOK", "LOGS", "LOG",
       "C:\\windows\\VOK\\LOG"},  // the user's own choice stays his
      // Not absolute after derivation: rooted on whatever drive is current.
      {"c:\\old", "D:\\NEW", "\\logs", "LOG", "D:\\NEW\\LOG"},
      // Sound settings: normalised only.
      {"c:\\old", "D:\\NEW", "LOGS\\..\\LOG2", "LOG", "D:\\NEW\\LOG2"},
      {"c:\\old", "D:\\NEW", "c:\\old\\.\\opt", "OPTIONS", "D:\\NEW\\opt"},
      {"c:\\old", "D:\\NEW", "..\\SHARED", "UPLOAD", "D:\\SHARED"},
      {"c:\\old", "D:\\NEW", "E:\\logs", "LOG", "E:\\logs"},
      {"c:\\old", "D:\\NEW", "C:\\windows2", "LOG", "C:\\windows2"},
      {"c:\\old", "D:\\NEW", "LOG", "LOG", "D:\\NEW\\LOG"},
      {"c:\\old", "", "LOG", "LOG", ""},  // no destination yet
  };
  for (const Case& c : cases) {
    PathText target = path_literal("garbage");
    place_data_folder(target, c.existing_path, c.base, c.name, c.default_name, "C:\\windows");
    EXPECT_STREQ(target.data(), c.expected) << "base " << c.base << ", name " << c.name;
  }
}

TEST(ScreenEarlierSource, NothingIsCarriedOverFromTheWindowsDirectory) {
  struct Case {
    const char *directory, *expected;
  } cases[] = {
      {"C:\\windows", ""},
      {"c:\\old\\..\\WINDOWS\\system32", ""},
      {"c:\\old\\.\\OPTIONS", "c:\\old\\OPTIONS"},
      {"c:\\windows2\\OPTIONS", "c:\\windows2\\OPTIONS"},
      {"", ""},
  };
  for (const Case& c : cases) {
    PathText directory{};
    ASSERT_TRUE(copy_text(directory, c.directory));
    screen_earlier_source(directory, "C:\\windows");
    EXPECT_STREQ(directory.data(), c.expected) << c.directory;
  }
}

TEST(CompleteShortPath, ThreeCharactersBecomeAnAbsoluteDirectory) {
  const std::string long_directory = "C:\\" + std::string(254, 's');  // 257 characters
  struct Case {
    std::string text, current_directory, expected;
  } cases[] = {
      {"d:\\", "C:\\SETUP", "d:\\"},  // already absolute
      {"d:x", "C:\\SETUP", "d:\\x"},
      {"D:x", "C:\\SETUP", "D:\\x"},
      {"\\ab", "C:\\SETUP", "C:\\ab"},  // on the current drive
      {"\\ab", "C:\\", "C:\\ab"},
      {"..\\", "C:\\SETUP\\DISK1", "C:\\SETUP\\"},
      {"..\\", "C:\\A\\B\\C", "C:\\A\\B\\"},
      {"..\\", "C:\\SETUP", "C:\\"},  // directly below the root: the root
      {"..\\", "C:\\", "C:\\"},       // the root itself
      {"abc", "C:\\SETUP", "C:\\SETUP\\abc"},
      {"abc", "C:\\SETUP\\", "C:\\SETUP\\abc"},
      {"abc", "C:\\", "C:\\abc"},  // no doubled backslash in the root
      {"..x", "C:\\SETUP", "C:\\SETUP\\..x"},
      {"abc", "\\\\server\\share", "abc"},  // no drive letter: left as typed
      {"\\ab", "", "\\ab"},
      {"d:x", "\\\\server\\share", "d:\\x"},  // needs no current directory
      {"abc", long_directory, "abc"},         // 257 + 1 + 3: left as typed, not cut
      {"ab", "C:\\SETUP", "ab"},              // other lengths stay
      {"abcd", "C:\\SETUP", "abcd"},
      {"", "C:\\SETUP", ""},
  };
  for (const Case& c : cases) {
    PathText text{};
    ASSERT_TRUE(copy_text(text, c.text.c_str()));
    complete_short_path(text, c.current_directory.c_str());
    EXPECT_EQ(std::string(text.data()), c.expected) << c.text << " in " << c.current_directory;
  }
}

TEST(ResetEarlierInstallation, DefaultsExceptVersionAndBetaFlag) {
  EarlierInstallation earlier;
  earlier.earlier_capture = path_literal("e:\\logs");
  earlier.earlier_options = path_literal("c:\\old\\opt");
  earlier.earlier_script = path_literal("S");
  earlier.earlier_upload = path_literal("U");
  earlier.earlier_download = path_literal("D");
  earlier.earlier_options_dir = path_literal("c:\\old\\opt");
  earlier.earlier_script_dir = path_literal("c:\\old\\S");
  earlier.earlier_version = {'2', '.', '6', '0'};
  earlier.earlier_found = 1;
  earlier.earlier_is_beta = 1;

  reset_earlier_installation(earlier);
  EXPECT_STREQ(earlier.earlier_capture.data(), "LOG");
  EXPECT_STREQ(earlier.earlier_options.data(), "OPTIONS");
  EXPECT_STREQ(earlier.earlier_script.data(), "SCRIPT");
  EXPECT_STREQ(earlier.earlier_upload.data(), "UPLOAD");
  EXPECT_STREQ(earlier.earlier_download.data(), "DOWNLOAD");
  EXPECT_STREQ(earlier.earlier_options_dir.data(), "");
  EXPECT_STREQ(earlier.earlier_script_dir.data(), "");
  EXPECT_EQ(earlier.earlier_found, 0);
  EXPECT_STREQ(earlier.earlier_version.data(), "2.60");
  EXPECT_EQ(earlier.earlier_is_beta, 1);
}

}  // namespace
