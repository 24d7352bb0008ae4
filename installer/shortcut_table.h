// The twelve Start-menu shortcuts and how each row of their table becomes the
// fields of one shell link.
//
// A row names the shortcut, its target program, the program's arguments and
// an icon file. A leading "!" in the name puts the catalogue's "Order from "
// text (TEXT_ORDER_FROM, in the run's language) before the rest; a leading
// "!" in the target means the program lies in the destination directory.
// Any other target is looked up on the system's search path; when it is not
// found there, the shortcut opens the document (the row's argument) in the
// destination directory directly. Icons lie in the setup directory; a row
// without one keeps the target's own icon. The display name starts with a
// capital ("first.doc" becomes "First.doc") and is also the shortcut file's
// name.
//
// Everything here is pure text work, so that the rules are tested without
// the shell; program_folder.cpp does the looking up and the saving.
#pragma once

#include <array>

#include "installer/imisc/path_text.h"

struct ShortcutRow {
  const char* name;       // display name; "!": the ordering prefix, then the rest
  const char* target;     // "!": a program of the destination directory; else one on the search path
  const char* arguments;  // "" for none
  const char* icon;       // icon file of the setup directory; "" for the target's own
};

// clang-format off
inline constexpr std::array<ShortcutRow, 12> shortcut_table = {{
    {"VOK",           "!VOK.EXE",    "",             ""},
    {"first.doc",     "NOTEPAD.EXE", "FIRST.DOC",    "sc_doc.ico"},
    {"overview.doc",  "NOTEPAD.EXE", "OVERVIEW.DOC", "sc_doc.ico"},
    {"trouble.doc",   "NOTEPAD.EXE", "TROUBLE.DOC",  "sc_doc.ico"},
    {"ordering.doc",  "NOTEPAD.EXE", "ORDERING.DOC", "sc_doc.ico"},
    {"cards.doc",     "NOTEPAD.EXE", "CARDS.DOC",    "sc_doc.ico"},
    {"toolkit.doc",   "NOTEPAD.EXE", "TOOLKIT.DOC",  "sc_doc.ico"},
    {"history.doc",   "NOTEPAD.EXE", "HISTORY.DOC",  "sc_doc.ico"},
    {"!Kestrelsoft",  "!VOK.EXE",    "/ORDER:0",     "sc_de.ico"},
    {"!Haldane Data", "!VOK.EXE",    "/ORDER:1",     "sc_us.ico"},
    {"!P.Ashgrove",   "!VOK.EXE",    "/ORDER:2",     "sc_au.ico"},
    {"!L.Vesterby",   "!VOK.EXE",    "/ORDER:3",     "sc_dk.ico"},
}};
// clang-format on

// True when the row's target is looked up on the search path.
[[nodiscard]] bool shortcut_searches_target(const ShortcutRow& row);

// What one row becomes; every text at most 259 characters.
struct ShortcutFields {
  PathText target;        // the program (or document) the shortcut starts
  PathText arguments;     // "" for none
  PathText display_name;  // description and file name
  PathText icon;          // "" when no icon location is set
};

// The fields of `row`. `found_program` is the search path's answer for a
// searched target (nullptr when it was not found, and for "!" targets);
// `order_prefix` is TEXT_ORDER_FROM of the run's language; `setup_directory`
// is where the icon files lie. False when a text would not fit: that
// shortcut is skipped rather than pointed somewhere else.
[[nodiscard]] bool shortcut_fields(const ShortcutRow& row, const char* destination, const char* found_program,
                                   const char* order_prefix, const char* setup_directory,
                                   ShortcutFields& out);

// The program folder's name: `pattern` (TEXT_FOLDER_NAME, code page 850) with
// " NT" on Windows NT and "'95" otherwise. False when it would not fit.
[[nodiscard]] bool program_folder_name(PathText& out, const char* pattern, bool windows_nt);

// True when `path` can hold the program folder: a drive and a directory
// below its root ("C:\x"), or a directory below a network share
// ("\\server\share\x"). Empty, relative and root paths are refused, so that
// the folder never lands at a drive's root or in the setup directory.
[[nodiscard]] bool programs_folder_usable(const char* path);
