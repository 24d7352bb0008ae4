// The shortcut table's rows as shell-link fields, the program folder's name
// in each language and platform, and which Programs folders are usable.
#include <gtest/gtest.h>

#include <string>

#include "installer/shortcut_table.h"
#include "platform/cp850.h"

namespace {

// Given without a trailing backslash; the expected targets show one backslash joining it to the
// file name, as in C:\VOK\VOK.EXE, and the test without Notepad shows that a trailing one is not
// doubled either.
constexpr char destination[] = "C:\\VOK";
constexpr char notepad[] = "C:\\windows\\system32\\notepad.exe";
constexpr char setup_directory[] = "D:\\SETUP\\";  // the root's backslash is not doubled

// One row's expected texts, field by field as in ShortcutFields; an empty string means the field
// must come out empty.
struct ExpectedShortcut {
  const char* display_name;
  const char* target;
  const char* arguments;
  const char* icon;
};

// Renders all four produced fields on one line so that a failing comparison shows the whole
// shortcut, not only the field that differed.
std::string describe(const ShortcutFields& f) {
  return std::string("name \"") + f.display_name.data() + "\", target \"" + f.target.data() +
         "\", arguments \"" + f.arguments.data() + "\", icon \"" + f.icon.data() + "\"";
}

// Non-fatal checks of each field in turn, so a row with several wrong fields reports every one,
// tagged with its table index.
void expect_fields(const ShortcutFields& got, const ExpectedShortcut& want, int row) {
  EXPECT_STREQ(got.display_name.data(), want.display_name) << "row " << row << ": " << describe(got);
  EXPECT_STREQ(got.target.data(), want.target) << "row " << row << ": " << describe(got);
  EXPECT_STREQ(got.arguments.data(), want.arguments) << "row " << row << ": " << describe(got);
  EXPECT_STREQ(got.icon.data(), want.icon) << "row " << row << ": " << describe(got);
}

// The program row has no arguments or icon. Each document row runs Notepad with the document's
// upper-case name as its argument and the setup directory's sc_doc.ico. The four ordering rows
// start VOK.EXE with /ORDER:0 to /ORDER:3, are named by the prefix plus a vendor, and each has its
// own icon.
TEST(ShortcutTable, EveryRowWithNotepadFound) {
  // clang-format off
  const ExpectedShortcut expected[] = {
      {"VOK",                     "C:\\VOK\\VOK.EXE", "",             ""},
      {"First.doc",               notepad,            "FIRST.DOC",    "D:\\SETUP\\sc_doc.ico"},
      {"Overview.doc",            notepad,            "OVERVIEW.DOC", "D:\\SETUP\\sc_doc.ico"},
      {"Trouble.doc",             notepad,            "TROUBLE.DOC",  "D:\\SETUP\\sc_doc.ico"},
      {"Ordering.doc",            notepad,            "ORDERING.DOC", "D:\\SETUP\\sc_doc.ico"},
      {"Cards.doc",               notepad,            "CARDS.DOC",    "D:\\SETUP\\sc_doc.ico"},
      {"Toolkit.doc",             notepad,            "TOOLKIT.DOC",  "D:\\SETUP\\sc_doc.ico"},
      {"History.doc",             notepad,            "HISTORY.DOC",  "D:\\SETUP\\sc_doc.ico"},
      {"Order from Kestrelsoft",  "C:\\VOK\\VOK.EXE", "/ORDER:0",     "D:\\SETUP\\sc_de.ico"},
      {"Order from Haldane Data", "C:\\VOK\\VOK.EXE", "/ORDER:1",     "D:\\SETUP\\sc_us.ico"},
      {"Order from P.Ashgrove",   "C:\\VOK\\VOK.EXE", "/ORDER:2",     "D:\\SETUP\\sc_au.ico"},
      {"Order from L.Vesterby",   "C:\\VOK\\VOK.EXE", "/ORDER:3",     "D:\\SETUP\\sc_dk.ico"},
  };
  // clang-format on
  static_assert(std::size(expected) == shortcut_table.size());
  for (std::size_t i = 0; i < shortcut_table.size(); ++i) {
    const ShortcutRow& row = shortcut_table[i];
    ShortcutFields fields;
    // Notepad's path is handed only to rows for which shortcut_searches_target is true; the rest
    // get nullptr, as when Notepad was not found.
    ASSERT_TRUE(shortcut_fields(row, destination, shortcut_searches_target(row) ? notepad : nullptr,
                                "Order from ", setup_directory, fields))
        << "row " << i;
    expect_fields(fields, expected[i], static_cast<int>(i));
  }
}

TEST(ShortcutTable, WithoutNotepadADocumentShortcutOpensTheDocument) {
  ShortcutFields fields;
  // With no Notepad, the document row targets the document itself in the destination and has no
  // argument; the trailing backslash here and the missing one on the setup directory both still
  // give a single separator.
  ASSERT_TRUE(
      shortcut_fields(shortcut_table[1], "E:\\Programs\\VOK\\", nullptr, "Order from ", "D:\\SETUP", fields));
  expect_fields(fields, {"First.doc", "E:\\Programs\\VOK\\FIRST.DOC", "", "D:\\SETUP\\sc_doc.ico"}, 1);
}

TEST(ShortcutTable, OrderingNamesInEachLanguage) {
  // prefix (TEXT_ORDER_FROM) => display name of row 9 and row 12
  const struct {
    const char* prefix;
    const char* first;
    const char* last;
  } cases[] = {
      {"Order from ", "Order from Kestrelsoft", "Order from L.Vesterby"},
      {"Bestellen bei ", "Bestellen bei Kestrelsoft", "Bestellen bei L.Vesterby"},
      {"Commande de la part de ", "Commande de la part de Kestrelsoft", "Commande de la part de L.Vesterby"},
  };
  for (const auto& c : cases) {
    ShortcutFields fields;
    // Indexes 8 and 11 are the first and last ordering rows; the prefix is joined to the vendor as
    // it stands, so it must carry its own trailing space.
    ASSERT_TRUE(shortcut_fields(shortcut_table[8], destination, nullptr, c.prefix, setup_directory, fields));
    EXPECT_STREQ(fields.display_name.data(), c.first);
    ASSERT_TRUE(shortcut_fields(shortcut_table[11], destination, nullptr, c.prefix, setup_directory, fields));
    EXPECT_STREQ(fields.display_name.data(), c.last);
  }
}

TEST(ShortcutTable, TextsThatDoNotFitSkipTheShortcut) {
  // Three characters of drive and root plus 252 makes 255.
  const std::string long_directory = "C:\\" + std::string(252, 'd');  // 255 characters
  ShortcutFields fields;
  // The target: 255 + "\VOK.EXE" is 263 characters.
  EXPECT_FALSE(shortcut_fields(shortcut_table[0], long_directory.c_str(), nullptr, "Order from ",
                               setup_directory, fields));
  // The document itself, when Notepad is missing: 255 + "\FIRST.DOC".
  EXPECT_FALSE(shortcut_fields(shortcut_table[1], long_directory.c_str(), nullptr, "Order from ",
                               setup_directory, fields));
  // The icon in a setup directory that long.
  EXPECT_FALSE(shortcut_fields(shortcut_table[1], destination, notepad, "Order from ", long_directory.c_str(),
                               fields));
  // Just fitting: 250 + "\VOK.EXE" is 258 characters.
  const std::string fitting = "C:\\" + std::string(247, 'd');
  // Together with the 263-character target that fails, this puts the longest accepted target
  // somewhere from 258 to 262 characters.
  EXPECT_TRUE(
      shortcut_fields(shortcut_table[0], fitting.c_str(), nullptr, "Order from ", setup_directory, fields));
  EXPECT_EQ(std::string(fields.target.data()), fitting + "\\VOK.EXE");
}

TEST(ProgramFolderName, EachLanguageAndPlatform) {
  // TEXT_FOLDER_NAME (code page 850) and platform => the name as Unicode
  const struct {
    // The pattern's %s takes " NT" on Windows NT and "'95" otherwise, with no space before the
    // apostrophe; the pattern's \201 is code page 850, and the result is converted to UTF-8 before
    // comparing.
    const char* pattern;
    bool windows_nt;
    const char* name;  // UTF-8
  } cases[] = {
      {"VOK for Windows%s", true, "VOK for Windows NT"},
      {"VOK for Windows%s", false, "VOK for Windows'95"},
      {"VOK f\201r Windows%s", true, "VOK für Windows NT"},
      {"VOK f\201r Windows%s", false, "VOK für Windows'95"},
      {"VOK sous Windows%s", true, "VOK sous Windows NT"},
      {"VOK sous Windows%s", false, "VOK sous Windows'95"},
  };
  for (const auto& c : cases) {
    PathText name{};
    ASSERT_TRUE(program_folder_name(name, c.pattern, c.windows_nt));
    EXPECT_EQ(cp850_to_utf8(name.data()), c.name) << c.pattern << (c.windows_nt ? " NT" : " 95");
  }
}

// Usable only when the path names a folder inside a root: a drive letter, a separator (either
// slash) and a name, or \\server\share followed by a further name. A bare root, a drive-relative
// or plain relative path, an empty server name or an unexpanded reference is refused.
TEST(ProgramsFolder, UsableOnlyBelowARoot) {
  // path => usable
  const struct {
    const char* path;
    bool usable;
  } cases[] = {
      {"C:\\Users\\me\\Start Menu\\Programs", true},
      {"C:\\x", true},
      {"c:/x", true},
      {"\\\\server\\share\\Programs", true},
      {"", false},
      {"C:", false},
      {"C:\\", false},
      {"C:\\\\", false},
      {"\\", false},
      {"\\Programs", false},  // the current drive's root: the setup medium
      {"Programs", false},    // relative: the setup directory
      {"%NOT_SET%", false},   // an unknown reference stays unexpanded
      {"C:Programs", false},  // relative to drive C's current directory
      {"\\\\server\\share", false},
      {"\\\\server\\share\\", false},
      {"\\\\server", false},
      {"\\\\\\share\\x", false},
  };
  for (const auto& c : cases) {
    // The path is quoted in the message so that an empty one is still visible.
    EXPECT_EQ(programs_folder_usable(c.path), c.usable) << "\"" << c.path << "\"";
  }
}

}  // namespace
