// The worker's copies after extraction: carry-over of options, scripts and
// phone book with the version-based renames, and the setup files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "imisc_fixture.h"
#include "installer/imisc/carry_over.h"
#include "installer/setup_names.h"

namespace {

using imisc_test::TempTree;
using Listing = std::vector<std::string>;

// An earlier installation in old\ (folders in lower case: natively the
// renames' lower-case folder names must meet the same directory) and a
// fresh destination new\.
struct Upgrade {
  // Temporary tree the test works in; tree.at turns a backslash name under it into the path string
  // that the settings receive.
  TempTree tree;
  InstallSettings settings;
  EarlierInstallation earlier;

  // Writes vokpath.dat and vokevent.cmd, the two names the tests below expect renamed, next to
  // files whose names stay. The version is stored just as given, so the empty string is tried as
  // well.
  explicit Upgrade(const char* version) {
    tree.write("old\\options\\vokpath.dat", "old paths\n");
    tree.write("old\\options\\keep.opt", "kept\n");
    tree.write("old\\script\\vokevent.cmd", "event\n");
    tree.write("old\\script\\sub\\dial.vrx", "dial\n");
    // Two files named DIALDIR with different text, so the tests can tell the phone book at the
    // installation's root from an options file that only shares its name.
    tree.write("old\\DIALDIR", "phone book\n");
    tree.write("old\\options\\DIALDIR", "not the phone book\n");
    tree.make_dir("new");
    (void)copy_text(settings.existing_path, tree.at("old").c_str());
    (void)copy_text(settings.destination_path, tree.at("new").c_str());
    (void)copy_text(settings.options_path, tree.at("new\\options").c_str());
    (void)copy_text(settings.script_path, tree.at("new\\script").c_str());
    (void)copy_text(earlier.earlier_options_dir, tree.at("old\\options").c_str());
    (void)copy_text(earlier.earlier_script_dir, tree.at("old\\script").c_str());
    (void)copy_text(earlier.earlier_version, version);
  }
};

// Versions compare as whole text, so the empty string and 10.00 both count as below 2.90 (see
// VersionNeedsRenames). Each pass builds a fresh Upgrade, so no run sees another's files.
TEST(CarryOver, BelowVersion290OldOptionNamesGetTheirNewNames) {
  for (const char* version : {"2.89", "", "10.00"}) {
    Upgrade u(version);
    // The choice's three flags are, in order, options, scripts and phone book, as
    // EachCopyOnlyWhenChosen shows; all three are copied here.
    carry_over_earlier_data(u.settings, u.earlier, {true, true, true});
    // Folders appear with a trailing backslash. vokpath.dat arrives only as standard.vpa and
    // vokevent.cmd only as vokevent.vrx, while keep.opt, options\DIALDIR and sub\dial.vrx keep
    // their names.
    EXPECT_EQ(u.tree.listing("new"), (Listing{"DIALDIR", "options\\", "options\\DIALDIR", "options\\keep.opt",
                                              "options\\standard.vpa", "script\\", "script\\sub\\",
                                              "script\\sub\\dial.vrx", "script\\vokevent.vrx"}))
        << "version \"" << version << "\"";
    EXPECT_EQ(u.tree.read("new\\DIALDIR"), "phone book\n");  // from the installation, not its options
    // The renamed file carries the old file's text.
    EXPECT_EQ(u.tree.read("new\\options\\standard.vpa"), "old paths\n");
  }
}

// From 2.90 on, carry-over copies the same files but leaves vokpath.dat and vokevent.cmd under
// their own names.
TEST(CarryOver, From290OnNamesStay) {
  for (const char* version : {"2.90", "3.00"}) {
    Upgrade u(version);
    carry_over_earlier_data(u.settings, u.earlier, {true, true, true});
    EXPECT_EQ(u.tree.listing("new"), (Listing{"DIALDIR", "options\\", "options\\DIALDIR", "options\\keep.opt",
                                              "options\\vokpath.dat", "script\\", "script\\sub\\",
                                              "script\\sub\\dial.vrx", "script\\vokevent.cmd"}))
        << "version " << version;
  }
}

// Version 3.00 keeps renames out of the way, so each listing shows just what one flag copies; with
// all three flags false nothing reaches new, not even its subfolders.
TEST(CarryOver, EachCopyOnlyWhenChosen) {
  struct Case {
    CarryOverChoice choice;
    Listing expected;
  } cases[] = {
      {{false, false, false}, {}},
      {{false, false, true}, {"DIALDIR"}},
      {{true, false, false}, {"options\\", "options\\DIALDIR", "options\\keep.opt", "options\\vokpath.dat"}},
      {{false, true, false}, {"script\\", "script\\sub\\", "script\\sub\\dial.vrx", "script\\vokevent.cmd"}},
  };
  for (const Case& c : cases) {
    Upgrade u("3.00");
    carry_over_earlier_data(u.settings, u.earlier, c.choice);
    // The failure message prints the three flags as digits, options first.
    EXPECT_EQ(u.tree.listing("new"), c.expected)
        << c.choice.options << c.choice.scripts << c.choice.phonebook;
  }
}

// An earlier installation path that does not exist loses the root DIALDIR, and an empty script
// folder loses the scripts. Neither is an error, and the options still come from their own folder,
// which is set apart from the installation path.
TEST(CarryOver, MissingEarlierFilesAreSkipped) {
  Upgrade u("3.00");
  (void)copy_text(u.settings.existing_path, u.tree.at("nowhere").c_str());
  (void)copy_text(u.earlier.earlier_script_dir, "");
  carry_over_earlier_data(u.settings, u.earlier, {true, true, true});
  EXPECT_EQ(u.tree.listing("new"),
            (Listing{"options\\", "options\\DIALDIR", "options\\keep.opt", "options\\vokpath.dat"}));
}

// Runs in a setup directory as the program does: the names are relative.
class SetupDirectory : public ::testing::Test {
 protected:
  // The tree is built and saved is taken at construction, before SetUp moves into setup; TearDown
  // returns to saved before the tree is destroyed, so later tests start in the earlier directory.
  TempTree tree;
  std::filesystem::path saved = std::filesystem::current_path();
  void SetUp() override { std::filesystem::current_path(imisc_test::fs_path(tree.at("setup"))); }
  void TearDown() override { std::filesystem::current_path(saved); }
  SetupDirectory() { tree.make_dir("setup"); }
};

// Every listed document and library is written, then CARDS.DOC is removed and INSTALL.FIL is added
// outside both lists: only the listed files that exist reach new.
TEST_F(SetupDirectory, CopiesTheDocumentsAndLibrariesThatExist) {
  for (const char* name : doc_files) tree.write(std::string("setup\\") + name, std::string(name) + " text\n");
  for (const char* name : runtime_libraries) tree.write(std::string("setup\\") + name, "library\n");
  std::filesystem::remove(imisc_test::fs_path(tree.at("setup\\CARDS.DOC")));
  tree.write("setup\\INSTALL.FIL", "archive");
  tree.make_dir("new");
  // Only the destination is passed; the sources are relative names, read from the current
  // directory that SetUp chose.
  copy_setup_files(tree.at("new").c_str());
  EXPECT_EQ(tree.listing("new"),
            (Listing{"FIRST.DOC", "HISTORY.DOC", "ORDERING.DOC", "OVERVIEW.DOC", "QUENTARO.DLL",
                     "TARNOS2.DLL", "TARNWIN.DLL", "TOOLKIT.DOC", "TROUBLE.DOC"}));
  // Files are copied with their text unchanged.
  EXPECT_EQ(tree.read("new\\FIRST.DOC"), "FIRST.DOC text\n");
}

}  // namespace

// Comparison is by text, character by character: 10.00 is below because 1 sorts before 2, 2.9 is
// below 2.90 as its shorter prefix, and 2.90b is not below because it extends 2.90.
TEST(VersionNeedsRenames, WholeTextBelow290CaseIgnored) {
  struct Case {
    const char* version;
    bool expected;
  } cases[] = {{"2.89", true},   {"", true},      {"2.90", false},
               {"3.00", false},  {"10.00", true},  // textual: "1" sorts before "2"
               {"2.90b", false}, {"2.9", true},   {"2.5b", true}};
  for (const Case& c : cases) EXPECT_EQ(version_needs_renames(c.version), c.expected) << c.version;
}
