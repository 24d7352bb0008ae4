// The process's own command line through os_CommandLineArguments. The plain
// run of installer_tests has no arguments; the run installer_tests_command_line
// (tests/installer/CMakeLists.txt) gives the program a set chosen for the
// system's splitting and the ANSI flag, and names the set in
// VOK_COMMAND_LINE_CASE.
#include "platform/os_command_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Expected {
  std::string text;
  bool ansi;
};

std::vector<Expected> expected_arguments() {
  const char* which = std::getenv("VOK_COMMAND_LINE_CASE");
  if (which == nullptr) return {};
  if (std::string(which) != "split") {
    ADD_FAILURE() << "unknown VOK_COMMAND_LINE_CASE " << which;
    return {};
  }
  return {
      {"/DIR=C:\\Program Files\\VOK", true},  // quoted by the starter, one argument without its quotes
      {"", true},                             // an empty argument stays an argument
      {"-Log=setup.txt", true},
      {"/EXISTING=C:\\Caf\xE9", true},  // e acute is in code page 1252
      // A capital omega is not: no best-fit "O", the default character and the flag.
      {"/DIR=C:\\?mega", false},
  };
}

TEST(OsCommandLine, GivesTheArgumentsAfterTheProgramNameInTheAnsiCodePage) {
  const std::vector<Expected> expected = expected_arguments();
  const std::vector<OsArgument> arguments = os_CommandLineArguments();
  ASSERT_EQ(arguments.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(arguments[i].text, expected[i].text) << "argument " << i;
    EXPECT_EQ(arguments[i].ansi, expected[i].ansi) << "argument " << i << ": " << expected[i].text;
  }
}

TEST(OsCommandLine, AConsoleTestProgramHasStandardOutput) {
  EXPECT_TRUE(os_HasStandardOutput());
}

}  // namespace
