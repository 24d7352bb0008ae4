// The setup program's command line: the records accepted command lines
// give, the error and argument refused ones report, /HELP over every error,
// and the usage text. Pure functions: tables of cases.
#include "installer/imisc/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using Arguments = std::vector<CommandLineArgument>;

// Renders the arguments for failure messages, blank-separated inside brackets, with (not ANSI)
// after each argument whose flag is false. The size check skips the blank before the first one, so
// {/SILENT} and {/DIR=x, false} give [/SILENT /DIR=x(not ANSI)].
std::string describe(const Arguments& arguments) {
  std::string text = "[";
  for (const CommandLineArgument& argument : arguments) {
    if (text.size() > 1) text += ' ';
    text += argument.text;
    if (!argument.ansi) text += "(not ANSI)";
  }
  return text + "]";
}

// Prints every field of the record, flags as 0 or 1 and the mode as its number, so a failed
// comparison of whole records shows where got and expected differ.
std::string describe(const CommandLine& line) {
  std::ostringstream out;
  out << "mode " << static_cast<int>(line.mode) << ", dir " << line.destination_given << " '"
      << line.destination << "' ansi " << line.destination_ansi << ", existing " << line.existing_given
      << " '" << line.existing << "' ansi " << line.existing_ansi << ", carry " << line.carry_given << " "
      << line.carry_options << line.carry_scripts << line.carry_phonebook << ", overwrite "
      << line.overwrite_options << ", suppress " << line.suppress_message_boxes << ", log " << line.log_given
      << " '" << line.log_file << "', nodocs " << line.no_docs << ", nocancel " << line.no_cancel << ", help "
      << line.help << ", uninstall " << line.uninstall << " '" << line.uninstall_dir << "', cleanup '"
      << line.cleanup_dir << "' parent " << line.parent_process;
  return out.str();
}

// Gives the enumerator's name for messages. The switch has no default, so a value outside the
// enumerators falls through to the question mark after it.
const char* error_name(CommandLineError error) {
  switch (error) {
    case CommandLineError::none:
      return "none";
    case CommandLineError::unknown_option:
      return "unknown_option";
    case CommandLineError::missing_value:
      return "missing_value";
    case CommandLineError::unexpected_value:
      return "unexpected_value";
    case CommandLineError::bad_value:
      return "bad_value";
    case CommandLineError::destination_required:
      return "destination_required";
  }
  return "?";
}

// A command line that is followed, and the record it gives.
struct AcceptedLine {
  Arguments arguments;
  // A captureless lambda that edits a default record into the expected one, so each case lists
  // only its changes; every field it leaves alone must keep its default value.
  void (*expect)(CommandLine&);  // the fields that differ from a default record
};

// Parses into a fresh record, demands no error, then compares whole records, so a field that the
// parser sets and the case does not expect fails as well.
void expect_accepted(const AcceptedLine& c) {
  CommandLine line;
  const CommandLineVerdict verdict = parse_command_line(c.arguments, line);
  // The verdict's argument is printed too, to show which argument was refused.
  EXPECT_EQ(verdict.error, CommandLineError::none)
      << describe(c.arguments) << ": " << error_name(verdict.error) << " " << verdict.argument;
  CommandLine expected;
  c.expect(expected);
  EXPECT_EQ(line, expected) << describe(c.arguments) << "\n  got      " << describe(line) << "\n  expected "
                            << describe(expected);
}

// Taken together, the cases fix the defaults: /OVERWRITEOPTIONS=no changes nothing, so overwriting
// is off by default, and a list of all three carry items changes only carry_given, so all three
// carry flags start on.
TEST(ParseCommandLine, AcceptedLinesGiveTheirFields) {
  const AcceptedLine cases[] = {
      {{}, [](CommandLine&) {}},  // no arguments: the dialog, as always
      {{{"/SILENT"}, {"/DIR=C:\\VOK"}},
       [](CommandLine& e) {
         e.mode = RunMode::silent;
         e.destination = "C:\\VOK";
         e.destination_given = true;
       }},
      // Quotes already removed by the system's splitter; blanks stay in the value.
      {{{"/DIR=C:\\Program Files\\VOK"}, {"/VERYSILENT"}},
       [](CommandLine& e) {
         e.mode = RunMode::very_silent;
         e.destination = "C:\\Program Files\\VOK";
         e.destination_given = true;
       }},
      // Both modes, either order: very silent.
      {{{"/SILENT"}, {"/VERYSILENT"}, {"/DIR=C:\\VOK"}},
       [](CommandLine& e) {
         // Very silent wins over silent wherever it stands, unlike the repeats in
         // ALaterRepeatReplacesTheEarlierValue, where the last argument wins.
         e.mode = RunMode::very_silent;
         e.destination = "C:\\VOK";
         e.destination_given = true;
       }},
      {{{"/VERYSILENT"}, {"/SILENT"}, {"/DIR=C:\\VOK"}},
       [](CommandLine& e) {
         e.mode = RunMode::very_silent;
         e.destination = "C:\\VOK";
         e.destination_given = true;
       }},
      // Letter case of names and values, and "-" for "/"; the value's own case is kept.
      {{{"-silent"}, {"/dIr=c:\\Vok"}, {"-OverWriteOptions=YES"}, {"-CARRY=Phonebook,OPTIONS"}},
       [](CommandLine& e) {
         e.mode = RunMode::silent;
         e.destination = "c:\\Vok";
         e.destination_given = true;
         e.carry_given = true;
         e.carry_options = true;
         // A /CARRY list sets all three flags: the items it names turn on, and the one it leaves
         // out, scripts, turns off.
         e.carry_scripts = false;
         e.carry_phonebook = true;
         e.overwrite_options = true;
       }},
      // Only the first "=" separates: the rest belongs to the value.
      {{{"/DIR=C:\\a=b"}},
       [](CommandLine& e) {
         e.destination = "C:\\a=b";
         e.destination_given = true;
       }},
      // A destination without an unattended mode is no error (the dialog may use it).
      {{{"/DIR=D:\\VOK"}},
       [](CommandLine& e) {
         e.destination = "D:\\VOK";
         e.destination_given = true;
       }},
      {{{"/EXISTING=C:\\OLD VOK"}},
       [](CommandLine& e) {
         e.existing = "C:\\OLD VOK";
         e.existing_given = true;
       }},
      {{{"/CARRY=scripts"}},
       [](CommandLine& e) {
         e.carry_given = true;
         e.carry_options = false;
         e.carry_scripts = true;
         e.carry_phonebook = false;
       }},
      {{{"/CARRY=scripts,options,phonebook,scripts"}},
       [](CommandLine& e) { e.carry_given = true; }},  // a repeated item is harmless
      {{{"/NOCARRY"}},
       [](CommandLine& e) {
         e.carry_given = true;
         e.carry_options = false;
         e.carry_scripts = false;
         e.carry_phonebook = false;
       }},
      {{{"/OVERWRITEOPTIONS=no"}}, [](CommandLine&) {}},
      {{{"/LOG"}}, [](CommandLine& e) { e.log_given = true; }},
      {{{"/LOG=C:\\logs\\setup log.txt"}},
       [](CommandLine& e) {
         // A named log file sets both fields; a bare /LOG sets only log_given and leaves log_file
         // at its default value.
         e.log_given = true;
         e.log_file = "C:\\logs\\setup log.txt";
       }},
      {{{"/SUPPRESSMSGBOXES"}, {"/NODOCS"}, {"/NOCANCEL"}},
       [](CommandLine& e) {
         e.suppress_message_boxes = true;
         e.no_docs = true;
         e.no_cancel = true;
       }},
      // Characters outside the ANSI code page: the text is kept, the flag goes with it.
      {{{"/DIR=C:\\?mega", false}, {"/EXISTING=C:\\?ld", false}},
       [](CommandLine& e) {
         e.destination = "C:\\?mega";
         e.destination_given = true;
         // The text is kept and the flag is false. /DIR and /EXISTING take such values, while a
         // non-ANSI /LOG file is refused as a bad value.
         e.destination_ansi = false;
         e.existing = "C:\\?ld";
         e.existing_given = true;
         e.existing_ansi = false;
       }},
  };
  for (const AcceptedLine& c : cases) expect_accepted(c);
}

// An uninstall needs no destination, with or without the installation's
// path; the uninstaller's last step gets its installation and process.
TEST(ParseCommandLine, UninstallLinesGiveTheirFields) {
  // A bare /UNINSTALL sets only uninstall, and with a value it also fills uninstall_dir. A mode
  // may go with it, and these unattended runs need no /DIR.
  const AcceptedLine cases[] = {
      {{{"/UNINSTALL"}}, [](CommandLine& e) { e.uninstall = true; }},
      {{{"/VERYSILENT"}, {"/uninstall"}},
       [](CommandLine& e) {
         e.mode = RunMode::very_silent;
         e.uninstall = true;
       }},
      {{{"-Uninstall=C:\\Program Files\\VOK"}, {"/SILENT"}},
       [](CommandLine& e) {
         e.mode = RunMode::silent;
         e.uninstall = true;
         e.uninstall_dir = "C:\\Program Files\\VOK";
       }},
      // The program's own name gives a bare /UNINSTALL first: a later one names another.
      {{{"/UNINSTALL"}, {"/UNINSTALL=D:\\VOK"}},
       [](CommandLine& e) {
         e.uninstall = true;
         // The later, named /UNINSTALL fills uninstall_dir; the bare one before it adds nothing
         // more.
         e.uninstall_dir = "D:\\VOK";
       }},
      {{{"/CLEANUP=C:\\VOK"}, {"/PARENT=4294967295"}, {"/LOG=C:\\u.log"}},
       [](CommandLine& e) {
         e.cleanup_dir = "C:\\VOK";
         // 4294967295 is the largest value that fits in 32 unsigned bits; the refused table below
         // shows 4294967296 failing, so the process number is bounded there.
         e.parent_process = 4294967295u;
         e.log_given = true;
         e.log_file = "C:\\u.log";
       }},
  };
  for (const AcceptedLine& c : cases) expect_accepted(c);

  // /UNINSTALL= with nothing after the sign is a missing value, even though a bare /UNINSTALL is
  // accepted. /CLEANUP has no bare form, and /PARENT needs plain digits, with no sign, within 32
  // bits.
  struct Refused {
    Arguments arguments;
    CommandLineError error;
  } refused[] = {
      {{{"/UNINSTALL="}}, CommandLineError::missing_value},
      {{{"/CLEANUP"}}, CommandLineError::missing_value},
      {{{"/PARENT=12a"}}, CommandLineError::bad_value},
      {{{"/PARENT=-1"}}, CommandLineError::bad_value},
      {{{"/PARENT=4294967296"}}, CommandLineError::bad_value},
  };
  // Only the error is checked for these; the argument it names is tested in
  // RefusedLinesNameTheErrorAndTheArgument.
  for (const Refused& c : refused) {
    CommandLine line;
    EXPECT_EQ(parse_command_line(c.arguments, line).error, c.error) << describe(c.arguments);
  }
}

// Repeated value options keep the last value, and a flag given twice stays set.
TEST(ParseCommandLine, ALaterRepeatReplacesTheEarlierValue) {
  const AcceptedLine cases[] = {
      {{{"/DIR=C:\\A"}, {"/DIR=D:\\B"}},
       [](CommandLine& e) {
         e.destination = "D:\\B";
         e.destination_given = true;
       }},
      // The ANSI flag belongs to the argument that gave the value.
      {{{"/DIR=C:\\?", false}, {"/DIR=C:\\VOK"}},
       [](CommandLine& e) {
         // The ANSI flag follows the value: a later ANSI argument clears the false flag that the
         // earlier one gave.
         e.destination = "C:\\VOK";
         e.destination_given = true;
       }},
      {{{"/DIR=C:\\VOK"}, {"/DIR=C:\\?", false}},
       [](CommandLine& e) {
         e.destination = "C:\\?";
         e.destination_given = true;
         e.destination_ansi = false;
       }},
      {{{"/EXISTING=C:\\?", false}, {"/EXISTING=C:\\OLD"}},
       [](CommandLine& e) {
         e.existing = "C:\\OLD";
         e.existing_given = true;
       }},
      {{{"/OVERWRITEOPTIONS=yes"}, {"/OVERWRITEOPTIONS=No"}}, [](CommandLine&) {}},
      {{{"/OVERWRITEOPTIONS=no"}, {"/OVERWRITEOPTIONS=yes"}},
       [](CommandLine& e) { e.overwrite_options = true; }},
      // A list replaces the earlier list, not adds to it.
      {{{"/CARRY=options,scripts"}, {"/CARRY=phonebook"}},
       [](CommandLine& e) {
         // Each /CARRY or /NOCARRY sets all three flags afresh, so only the last of them counts.
         e.carry_given = true;
         e.carry_options = false;
         e.carry_scripts = false;
         e.carry_phonebook = true;
       }},
      {{{"/NOCARRY"}, {"/CARRY=scripts"}},
       [](CommandLine& e) {
         e.carry_given = true;
         e.carry_options = false;
         e.carry_scripts = true;
         e.carry_phonebook = false;
       }},
      {{{"/CARRY=scripts"}, {"/NOCARRY"}},
       [](CommandLine& e) {
         e.carry_given = true;
         e.carry_options = false;
         e.carry_scripts = false;
         e.carry_phonebook = false;
       }},
      // A bare /LOG after a named one goes back to the default file.
      {{{"/LOG=C:\\a.txt"}, {"/LOG"}}, [](CommandLine& e) { e.log_given = true; }},
      {{{"/LOG"}, {"/LOG=C:\\a.txt"}},
       [](CommandLine& e) {
         e.log_given = true;
         e.log_file = "C:\\a.txt";
       }},
      {{{"/SILENT"}, {"/SILENT"}, {"/DIR=C:\\VOK"}},
       [](CommandLine& e) {
         // Twice silent is still silent, and the /DIR given with the pair meets its need for a
         // destination.
         e.mode = RunMode::silent;
         e.destination = "C:\\VOK";
         e.destination_given = true;
       }},
  };
  for (const AcceptedLine& c : cases) expect_accepted(c);
}

// Arguments are checked in order, and the first refused one is reported with its exact text. The
// destination check comes only after all of them, so /SILENT followed by /BAR reports the unknown
// option, not the missing destination.
TEST(ParseCommandLine, RefusedLinesNameTheErrorAndTheArgument) {
  struct Case {
    Arguments arguments;
    CommandLineError error;
    // The refused argument's text, exactly as the verdict must report it, letter case included.
    const char* argument;
  } cases[] = {
      // Not an option, or no option of ours.
      {{{"C:\\VOK"}}, CommandLineError::unknown_option, "C:\\VOK"},
      {{{""}}, CommandLineError::unknown_option, ""},
      {{{"/"}}, CommandLineError::unknown_option, "/"},
      {{{"-"}}, CommandLineError::unknown_option, "-"},
      {{{"/=C:\\VOK"}}, CommandLineError::unknown_option, "/=C:\\VOK"},
      {{{"/FOO"}}, CommandLineError::unknown_option, "/FOO"},
      {{{"/S"}}, CommandLineError::unknown_option, "/S"},  // no abbreviations
      {{{"/SILENTLY"}}, CommandLineError::unknown_option, "/SILENTLY"},
      {{{"/DIRECTORY=C:\\VOK"}}, CommandLineError::unknown_option, "/DIRECTORY=C:\\VOK"},
      {{{"--silent"}}, CommandLineError::unknown_option, "--silent"},
      {{{"/ SILENT"}}, CommandLineError::unknown_option, "/ SILENT"},
      {{{"/DIR =C:\\VOK"}}, CommandLineError::unknown_option, "/DIR =C:\\VOK"},
      // A value-taking option without its value.
      {{{"/DIR"}}, CommandLineError::missing_value, "/DIR"},
      {{{"/DIR="}}, CommandLineError::missing_value, "/DIR="},
      {{{"/existing"}}, CommandLineError::missing_value, "/existing"},
      {{{"/CARRY="}}, CommandLineError::missing_value, "/CARRY="},
      {{{"/OVERWRITEOPTIONS"}}, CommandLineError::missing_value, "/OVERWRITEOPTIONS"},
      {{{"/LOG="}}, CommandLineError::missing_value, "/LOG="},  // only a bare /LOG means the default
      // A flag given a value.
      {{{"/SILENT=1"}}, CommandLineError::unexpected_value, "/SILENT=1"},
      {{{"/VERYSILENT="}}, CommandLineError::unexpected_value, "/VERYSILENT="},
      {{{"/NOCARRY=options"}}, CommandLineError::unexpected_value, "/NOCARRY=options"},
      {{{"-nodocs=yes"}}, CommandLineError::unexpected_value, "-nodocs=yes"},
      {{{"/HELP=1"}}, CommandLineError::unexpected_value, "/HELP=1"},  // is no /HELP
      {{{"/?=x"}}, CommandLineError::unexpected_value, "/?=x"},
      // Values outside their sets.
      {{{"/OVERWRITEOPTIONS=maybe"}}, CommandLineError::bad_value, "/OVERWRITEOPTIONS=maybe"},
      {{{"/OVERWRITEOPTIONS=y"}}, CommandLineError::bad_value, "/OVERWRITEOPTIONS=y"},
      {{{"/OVERWRITEOPTIONS=yes "}}, CommandLineError::bad_value, "/OVERWRITEOPTIONS=yes "},
      {{{"/CARRY=docs"}}, CommandLineError::bad_value, "/CARRY=docs"},
      {{{"/CARRY=option"}}, CommandLineError::bad_value, "/CARRY=option"},
      {{{"/CARRY=options,"}}, CommandLineError::bad_value, "/CARRY=options,"},
      {{{"/CARRY=,options"}}, CommandLineError::bad_value, "/CARRY=,options"},
      {{{"/CARRY=options,,scripts"}}, CommandLineError::bad_value, "/CARRY=options,,scripts"},
      {{{"/CARRY=,"}}, CommandLineError::bad_value, "/CARRY=,"},
      {{{"/CARRY=options scripts"}}, CommandLineError::bad_value, "/CARRY=options scripts"},
      {{{"/CARRY=options;scripts"}}, CommandLineError::bad_value, "/CARRY=options;scripts"},
      {{{"/LOG=C:\\?.txt", false}}, CommandLineError::bad_value, "/LOG=C:\\?.txt"},
      // An unattended run without a destination, whichever argument made it one.
      {{{"/SILENT"}}, CommandLineError::destination_required, "/SILENT"},
      {{{"-verysilent"}, {"/NODOCS"}}, CommandLineError::destination_required, "-verysilent"},
      {{{"/SILENT"}, {"/VERYSILENT"}}, CommandLineError::destination_required, "/VERYSILENT"},
      {{{"/VERYSILENT"}, {"/SILENT"}}, CommandLineError::destination_required, "/VERYSILENT"},
      {{{"/SILENT"}, {"/EXISTING=C:\\VOK"}}, CommandLineError::destination_required, "/SILENT"},
      // The first refused argument is reported; a refused /DIR is no destination.
      {{{"/FOO"}, {"/SILENT=1"}}, CommandLineError::unknown_option, "/FOO"},
      {{{"/SILENT"}, {"/BAR"}}, CommandLineError::unknown_option, "/BAR"},
      {{{"/SILENT"}, {"/DIR="}}, CommandLineError::missing_value, "/DIR="},
      {{{"/DIR=C:\\VOK"}, {"/VERYSILENT"}, {"/CARRY=all"}}, CommandLineError::bad_value, "/CARRY=all"},
  };
  for (const Case& c : cases) {
    CommandLine line;
    const CommandLineVerdict verdict = parse_command_line(c.arguments, line);
    // Names are printed rather than numbers, so a wrong error reads plainly.
    EXPECT_EQ(verdict.error, c.error) << describe(c.arguments) << ": got " << error_name(verdict.error)
                                      << ", expected " << error_name(c.error);
    // The argument is compared as text. With both modes present, /VERYSILENT is named for the
    // missing destination in either order, in line with very silent winning.
    EXPECT_EQ(verdict.argument, c.argument) << describe(c.arguments);
  }
}

// /HELP, /?, -Help or -? anywhere sets help and leaves the error none and the argument empty, even
// after an earlier refused argument, so the whole list counts before an error is reported. /HELP=1
// is no help request but an unexpected value.
TEST(ParseCommandLine, HelpWinsOverEveryError) {
  const Arguments cases[] = {
      {{"/HELP"}},
      {{"/?"}},
      {{"-Help"}},
      {{"-?"}},
      {{"/FOO"}, {"/?"}},        // an unknown option before it
      {{"/HELP"}, {"/DIR"}},     // a missing value after it
      {{"/SILENT"}, {"/help"}},  // no destination
      {{"/CARRY=all"}, {"/HELP"}, {"/SILENT=1"}},
  };
  for (const Arguments& arguments : cases) {
    CommandLine line;
    const CommandLineVerdict verdict = parse_command_line(arguments, line);
    EXPECT_EQ(verdict.error, CommandLineError::none)
        << describe(arguments) << ": " << error_name(verdict.error) << " " << verdict.argument;
    EXPECT_EQ(verdict.argument, "") << describe(arguments);
    EXPECT_TRUE(line.help) << describe(arguments);
  }
}

// The verdict's argument goes into a fixed message for each error; none gives empty text, and no
// message ends with a full stop.
TEST(CommandLineErrorText, NamesTheArgumentWithoutAFullStop) {
  struct Case {
    CommandLineVerdict verdict;
    const char* expected;
  } cases[] = {
      {{CommandLineError::none, ""}, ""},
      {{CommandLineError::unknown_option, "/FOO"}, "unknown option /FOO"},
      {{CommandLineError::missing_value, "/DIR="}, "/DIR= needs a value"},
      {{CommandLineError::unexpected_value, "/SILENT=1"}, "/SILENT=1 takes no value"},
      {{CommandLineError::bad_value, "/CARRY=all"}, "bad value in /CARRY=all"},
      {{CommandLineError::destination_required, "/SILENT"}, "/SILENT needs /DIR=\"path\""},
      // The argument is data, never part of the format.
      {{CommandLineError::unknown_option, "/%s%n%d"}, "unknown option /%s%n%d"},
      {{CommandLineError::unknown_option, ""}, "unknown option "},
  };
  // An empty argument still leaves the blank after the words, as the last case shows.
  for (const Case& c : cases) {
    EXPECT_EQ(command_line_error_text(c.verdict), c.expected) << error_name(c.verdict.error);
  }
  // A 2000-character argument must come out whole, so the message is not cut at this length.
  const std::string long_argument = "/DIR=" + std::string(2000, 'x');
  EXPECT_EQ(command_line_error_text({CommandLineError::bad_value, long_argument}),
            "bad value in " + long_argument);
}

// Every option spelling and the log name pattern must appear somewhere in the text; their
// placement and order are free.
TEST(CommandLineUsage, ListsEveryOptionAndExitCodeWithinEightyColumns) {
  const std::string usage = command_line_usage();
  for (const char* option :
       {"/SILENT", "/VERYSILENT", "/DIR=\"path\"", "/EXISTING=\"path\"", "/CARRY=options,scripts,phonebook",
        "/NOCARRY", "/OVERWRITEOPTIONS=yes|no", "/SUPPRESSMSGBOXES", "/LOG", "/LOG=\"file\"", "/NODOCS",
        "/NOCANCEL", "/HELP", "/?", "/UNINSTALL", "/UNINSTALL=\"path\"", "VOK Setup Log YYYY-MM-DD #NNN.txt"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  // Exit codes 0 to 6 must each start a line, indented by two blanks and followed by two blanks,
  // as in a line feed, two blanks, 3 and two blanks.
  for (char code = '0'; code <= '6'; ++code) {
    EXPECT_NE(usage.find(std::string("\n  ") + code + "  "), std::string::npos) << "exit code " << code;
  }
  // ASSERT stops the test here, since calling back() on an empty string is undefined.
  ASSERT_FALSE(usage.empty());
  EXPECT_EQ(usage.back(), '\n');
  std::istringstream lines(usage);
  // getline splits on line feeds only, so a carriage return would stay at the end of a line and
  // fail the check below. Each line must fit in 79 columns and must not end with a blank.
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 79u) << line;
    EXPECT_EQ(line.find('\r'), std::string::npos) << line;
    EXPECT_TRUE(line.empty() || line.back() != ' ') << "trailing blank: " << line;
  }
}

}  // namespace
