// The setup program's command line: the options of an unattended
// installation, read into a record, and the usage text that lists them.
//
// An option is a word introduced by "/" or "-", its name compared without
// regard to ASCII letter case; a value follows "=" ("/DIR=C:\VOK"). The
// arguments arrive split and unquoted by the system (CommandLineToArgvW), so
// `/DIR="C:\Program Files\VOK"` is one argument `/DIR=C:\Program Files\VOK`.
//
// Reading rules:
// - DIR, EXISTING, CARRY, OVERWRITEOPTIONS, CLEANUP and PARENT take a
//   value; LOG and UNINSTALL may have one. Without "=value", or with an empty value, the option is
//   missing_value (a bare /LOG is the default log file; a bare /UNINSTALL
//   the installation the program finds). Any other option
//   given a value ("/SILENT=1") is unexpected_value.
// - OVERWRITEOPTIONS is "yes" or "no"; CARRY a comma-separated list of
//   "options", "scripts" and "phonebook" in any order, each named being
//   carried over and the others not. Anything else, an empty item included,
//   is bad_value. Values are compared without regard to letter case.
// - A word without "/" or "-", and an unknown name, are unknown_option.
// - A later repeat of an option replaces the earlier one (/NOCARRY and
//   /CARRY= replace each other). /SILENT and /VERYSILENT together are very
//   silent.
// - /SILENT or /VERYSILENT without /DIR is destination_required: an
//   unattended run has nobody to ask for the destination. An uninstall
//   (/UNINSTALL, with or without the installation's path) needs none.
// - /CLEANUP="path" and /PARENT=n are the uninstaller's own: it starts its
//   copy in the temporary folder with them for the last step (the removal
//   of the uninstaller's files once process n has ended). PARENT is a
//   decimal number. They are not in the usage.
// - An argument that held characters outside the system's ANSI code page
//   gives its text to /DIR and /EXISTING with the flag cleared, so that the
//   caller refuses the path as the dialog does (the text has lost those
//   characters). A log file name is opened by the program itself before
//   anything else: such a name is bad_value at once.
// - The first refused argument is the one reported; the rest are read all
//   the same. /HELP (or /?) anywhere wins over every error: the verdict is
//   then none and the caller shows the usage.
//
// Left out on purpose: checking the paths themselves (absolute, length,
// the Windows directory). The start-up applies the dialog's own rules to
// them, so that a typed and a given destination are refused alike.
#pragma once

#include <span>
#include <string>

enum class RunMode { interactive, silent, very_silent };

// One argument as the system gave it, program name excluded.
struct CommandLineArgument {
  std::string text;  // in the system's ANSI code page
  bool ansi = true;  // false: the argument held characters outside the system's ANSI code page
};

struct CommandLine {
  RunMode mode = RunMode::interactive;  // /SILENT, /VERYSILENT
  std::string destination;              // /DIR=
  bool destination_given = false;
  bool destination_ansi = true;  // the /DIR argument survived the ANSI code page
  std::string existing;          // /EXISTING=: the earlier installation to carry over from
  bool existing_given = false;
  bool existing_ansi = true;
  bool carry_given = false;             // /CARRY= or /NOCARRY was given
  bool carry_options = true;            // /CARRY= lists "options"; /NOCARRY: false
  bool carry_scripts = true;            // "scripts"
  bool carry_phonebook = true;          // "phonebook"
  bool overwrite_options = false;       // /OVERWRITEOPTIONS=yes|no: the answer to the overwrite questions
  bool suppress_message_boxes = false;  // /SUPPRESSMSGBOXES
  bool log_given = false;               // /LOG or /LOG=file
  std::string log_file;                 // empty: the default log file
  bool no_docs = false;                 // /NODOCS
  bool no_cancel = false;               // /NOCANCEL
  bool help = false;                    // /HELP or /?
  bool uninstall = false;               // /UNINSTALL: remove an installation instead
  std::string uninstall_dir;            // /UNINSTALL=: its directory (empty: the program finds it)
  std::string cleanup_dir;              // /CLEANUP=: the uninstaller's last step, for this installation
  unsigned parent_process = 0;          // /PARENT=: the process the last step waits for

  bool operator==(const CommandLine&) const = default;
};

enum class CommandLineError {
  none,
  unknown_option,
  missing_value,
  unexpected_value,
  bad_value,
  destination_required
};

struct CommandLineVerdict {
  CommandLineError error = CommandLineError::none;
  std::string argument;  // the offending argument as given
};

// Reads `arguments` (program name excluded) into `out`, which should start
// as a default CommandLine. On an error `out` holds what was read and must
// not be acted on.
[[nodiscard]] CommandLineVerdict parse_command_line(std::span<const CommandLineArgument> arguments,
                                                    CommandLine& out);

// The verdict in English, without a trailing full stop ("unknown option
// /FOO"); empty for none.
[[nodiscard]] std::string command_line_error_text(const CommandLineVerdict& verdict);

// Every option with a line of explanation, and the exit codes; English,
// lines separated by "\n", ending with one.
[[nodiscard]] const char* command_line_usage();
