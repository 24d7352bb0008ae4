// The layer's shell services that the Start-menu step stands on: code page
// conversions, environment expansion, the search path, registry reads that
// fail cleanly, and the owners of the COM apartment and the shell link.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <thread>

#include "installer/message_catalogue.h"
#include "platform/cp850.h"
#include "platform/os_shell.h"

namespace {

constexpr OsError error_file_not_found = 2;
constexpr OsError error_insufficient_buffer = 122;
constexpr OsComResult co_e_notinitialized = static_cast<OsComResult>(0x800401F0);

std::u16string wide_of_ansi(const char* ansi) {
  std::array<char16_t, 260> wide{};
  EXPECT_EQ(os_AnsiToWide(ansi, wide.data(), static_cast<int>(wide.size())), OS_OK) << ansi;
  return wide.data();
}

TEST(OsShell, FolderNamesReachTheAnsiCodePageAsTheirCharacters) {
  // Every language's folder name, converted in place as the Start-menu step
  // does: the same characters as the catalogue's code page 850 text.
  for (const CatalogueEntry& entry :
       {message_table[TEXT_FOLDER_NAME], message_table[TEXT_ORDER_FROM], message_table[MSG_STATUS_FOLDER]}) {
    for (const char* text : entry.text) {
      std::array<char, 260> buffer{};
      std::copy(text, text + std::char_traits<char>::length(text) + 1, buffer.begin());
      ASSERT_EQ(os_Cp850ToAnsi(buffer.data(), buffer.data(), static_cast<int>(buffer.size())), OS_OK) << text;
      EXPECT_EQ(wide_of_ansi(buffer.data()), cp850_to_utf16(text)) << cp850_to_utf8(text);
    }
  }
}

TEST(OsShell, ConversionsRefuseWhatDoesNotFit) {
  std::array<char, 8> small{};
  EXPECT_NE(os_Cp850ToAnsi("VOK f\201r Windows NT", small.data(), static_cast<int>(small.size())), OS_OK);
  EXPECT_EQ(small[0], '\0');
  std::array<char16_t, 4> wide{};
  EXPECT_NE(os_AnsiToWide("four", wide.data(), static_cast<int>(wide.size())), OS_OK)
      << "no room for the terminator";
  EXPECT_EQ(os_AnsiToWide("two", wide.data(), static_cast<int>(wide.size())), OS_OK);
  EXPECT_EQ(std::u16string(wide.data()), u"two");
}

TEST(OsShell, EnvironmentReferencesAreExpandedOrRefused) {
  const char* windir = std::getenv("WINDIR");
  ASSERT_NE(windir, nullptr);
  std::array<char, 260> out{};
  ASSERT_EQ(os_ExpandEnvironment("%WINDIR%\\Start Menu\\", out.data(), static_cast<int>(out.size())), OS_OK);
  EXPECT_EQ(std::string(out.data()), std::string(windir) + "\\Start Menu\\");
  // An unknown reference stays as it is.
  ASSERT_EQ(os_ExpandEnvironment("%VOK_NOT_SET_ANYWHERE%", out.data(), static_cast<int>(out.size())), OS_OK);
  EXPECT_STREQ(out.data(), "%VOK_NOT_SET_ANYWHERE%");
  // Too long for the buffer: refused, not cut.
  std::array<char, 6> small{};
  EXPECT_EQ(os_ExpandEnvironment("%WINDIR%", small.data(), static_cast<int>(small.size())),
            error_insufficient_buffer);
  EXPECT_EQ(small[0], '\0');
}

TEST(OsShell, SearchPathFindsNotepadAndNothingElse) {
  std::array<char, 260> found{};
  ASSERT_EQ(os_SearchPath("NOTEPAD.EXE", found.data(), static_cast<int>(found.size())), OS_OK);
  const std::string path = found.data();
  ASSERT_GT(path.size(), 12u);
  EXPECT_EQ(path[1], ':') << path;
  std::string leaf = path.substr(path.size() - 12);
  for (char& c : leaf) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(leaf, "\\notepad.exe") << path;

  EXPECT_NE(os_SearchPath("VOK-NO-SUCH-PROGRAM.EXE", found.data(), static_cast<int>(found.size())), OS_OK);
  EXPECT_EQ(found[0], '\0');
}

TEST(OsShell, RegistryReadsFailCleanly) {
  OsRegKey key;
  ASSERT_EQ(os_RegOpenUserKey("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", key),
            OS_OK);
  ASSERT_TRUE(key.valid());
  std::array<char, 260> value{};
  value[0] = 'x';
  EXPECT_EQ(os_RegQueryText(key, "VOK no such value", value.data(), static_cast<int>(value.size())),
            error_file_not_found);
  EXPECT_EQ(value[0], '\0');
  // Moving hands the key over; the moved-from owner holds nothing.
  OsRegKey moved = std::move(key);
  EXPECT_TRUE(moved.valid());
  EXPECT_FALSE(key.valid());  // NOLINT(bugprone-use-after-move): the owner's state after a move
  const OsRegKey closed;
  EXPECT_NE(os_RegQueryText(closed, "Programs", value.data(), static_cast<int>(value.size())), OS_OK);
}

TEST(OsShell, ApartmentOwnersBalanceTheirOwnInitialisation) {
  // On a thread of its own, so that no other test's COM state counts.
  std::thread([] {
    OsShellLink link;
    EXPECT_EQ(link.create(), co_e_notinitialized) << "no apartment yet";
    {
      OsComApartment outer;
      ASSERT_TRUE(os_ComSucceeded(outer.result()));
      EXPECT_TRUE(outer.owned());
      {
        OsComApartment inner;  // S_FALSE: already initialised, still to be balanced
        EXPECT_EQ(inner.result(), 1);
        EXPECT_TRUE(inner.owned());
      }
      // The inner owner undid only its own initialisation.
      EXPECT_TRUE(os_ComSucceeded(link.create()));
      EXPECT_TRUE(link.valid());
      link.reset();

      OsComApartment moved = std::move(outer);
      EXPECT_FALSE(outer.owned());  // NOLINT(bugprone-use-after-move): the owner's state after a move
      EXPECT_TRUE(moved.owned());
      outer.release();  // nothing to undo: the apartment stays
      EXPECT_TRUE(os_ComSucceeded(link.create()));
      link.reset();
    }
    // Both owners gone: the thread is out of COM again.
    EXPECT_EQ(link.create(), co_e_notinitialized);
    EXPECT_FALSE(link.valid());
  }).join();
}

}  // namespace
