// The process's command line as the setup program's arguments, and whether
// it has a standard output to write the usage to. Windows only: the setup
// program is the only caller, and the native build has no setup program.
//
// The arguments come from the wide command line (GetCommandLineW), split by
// the system's own rules (CommandLineToArgvW: blanks separate, quotes group
// and are removed, backslashes before a quote escape it), so that
// `/DIR="C:\Program Files\VOK"` is one argument `/DIR=C:\Program Files\VOK`.
// Each is converted to the system's ANSI code page without the best-fit
// mapping, in which the installer's paths are held; an argument that held a
// character the code page lacks (or that would come back as another
// character) is marked, since its text no longer names what the user typed.
//
// Left out: the program name (the first word), wide-character arguments.
#pragma once

#include <string>
#include <vector>

struct OsArgument {
  std::string text;  // in the system's ANSI code page
  bool ansi;         // false: the text lost or changed characters in the conversion
};

// The arguments after the program name, in order; none when the command line
// cannot be read.
[[nodiscard]] std::vector<OsArgument> os_CommandLineArguments();

// True when the process has a standard output stream to write to (a GUI
// program started from a console has one only when its output is redirected
// or piped).
[[nodiscard]] bool os_HasStandardOutput();
