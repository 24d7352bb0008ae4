// Where each member of the install archive goes, and how the worker names
// it to the extraction engine.
//
// A member whose name begins with one of five keywords (LOG, OPTIONS,
// SCRIPT, UPLOAD, DOWNLOAD; only the keyword's letters are compared, case
// ignored, so LOGFILES/A.TXT counts as LOG) goes below the matching data
// folder: the folder, then the member's own subdirectories behind its first
// "/" (LOG/SUB/A.TXT with the log folder C:\VOK\LOG goes to C:\VOK\LOG\SUB).
// Every other member, and a keyword member without any "/" (LOGO.BMP), goes
// to the destination directory itself. The engine drops the member's path
// (-j), so the directory alone decides where the file lands.
//
// The engine takes a member argument as a wildcard pattern. A member is
// named by a pattern that matches that name and no other: the characters
// the matcher reads as wildcards (* ? [) are written as one-character sets
// ([*] [?] [[]), and a leading "-" as [-], which the engine would otherwise
// read as "-d" or "-x". The engine turns every backslash of its arguments
// into "/", so a name holding a backslash cannot be named exactly; such a
// member is refused, as is an empty name.
//
// The engine's arguments are as long as their texts; what limits a member is
// the path: the target directory with the file's name in it is at most 259
// characters. A member whose target does not fit is refused, never cut, and
// the worker checks every member before it extracts the first, so a product
// is installed whole or not at all. The dialog makes the same check on
// "Install" (member_file_path names the path it refuses).
//
// The engine sees only its extraction root and the member's file name, so
// the plan alone keeps a member inside its folder: a member name must be a
// relative path of plain components (no leading "/", no "." or "..", no
// drive or other ":", no backslash, no control character, no empty
// component, no Windows device name such as CON or LPT1.TXT), and the
// joined target, normalised, must lie at or below its folder, compared at a
// directory boundary (C:\VOK\LOG2 is not inside C:\VOK\LOG). A trailing "/"
// marks a directory entry and is no empty component. The same rules hold
// for members that go to the destination, whose path the engine drops: an
// archive with such a name was not made for this program.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "installer/imisc/install_settings.h"
#include "installer/imisc/path_text.h"

// The data folder keywords, in the order they are tried. /* keyword => folder */
struct MemberKeyword {
  const char* keyword;
  PathText InstallSettings::*folder;
};
inline constexpr std::array<MemberKeyword, 5> member_keywords{{
    {"LOG", &InstallSettings::log_path},
    {"OPTIONS", &InstallSettings::options_path},
    {"SCRIPT", &InstallSettings::script_path},
    {"UPLOAD", &InstallSettings::upload_path},
    {"DOWNLOAD", &InstallSettings::download_path},
}};

// The keyword entry that places `name` in a data folder, or null when the
// member goes to the destination directory (no keyword, or no "/").
[[nodiscard]] const MemberKeyword* member_keyword(const char* name);

// out = `folder` followed by the subdirectories of `name` behind its first
// "/", separated by backslashes. False (and `out` empty) when the folder
// joined with that part of the name, file name included, exceeds 259
// characters.
[[nodiscard]] bool member_directory(PathText& out, const char* name, const char* folder);

// Why a member cannot be extracted as planned.
enum class MemberRefusal {
  none,
  empty_name,           // the archive names a member ""
  name_has_backslash,   // no pattern names it exactly
  name_too_long,        // the name fills the member table's entry: it may have been cut
  directory_too_long,   // the target directory, or the file's path in it, exceeds 259 characters
  name_not_acceptable,  // the target's file system refuses the file's name (Windows: * ? " < > |)
  name_is_absolute,                 // begins with "/"
  name_has_colon,                   // a drive ("C:") or any other ":"
  name_has_control_character,       // a byte below 0x20, or 0x7F
  name_has_dot_component,           // ".", "..", or only dots and blanks (Windows reads ".. " as "..")
  name_has_empty_component,         // "//" or a name that is only "/"
  name_has_device_name,             // CON, PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$, CONOUT$, any extension
  target_outside_folder,            // the joined target does not lie inside its folder
};

// Why a member is refused, as the installer reports it (English, no
// trailing full stop).
[[nodiscard]] const char* member_refusal_text(MemberRefusal refusal);

// What the worker hands the engine for one member.
struct MemberPlan {
  std::string pattern;   // matches the member's name and no other
  PathText directory{};  // the target directory
};

// Whether `name` is a relative path of plain components (see above): the
// first rule it breaks, or none.
[[nodiscard]] MemberRefusal member_name_refusal(const char* name);

// `path` resolved without the file system: separators become single
// backslashes, "." components go, ".." takes the component before it away
// (never the root: "C:\", "\", "\\server\share\"; a relative path keeps a
// leading ".."), no trailing separator except a root's.
[[nodiscard]] std::string lexical_path(const char* path);

// Whether `path` is `folder` or lies below it, both resolved by
// lexical_path and compared without regard to case at a directory boundary.
[[nodiscard]] bool lies_inside_folder(const char* path, const char* folder);

// The pattern that names `name` exactly, or why there is none that fits.
[[nodiscard]] MemberRefusal member_pattern(std::string& out, const char* name);

// Pattern and target directory of the member `name` under `settings`:
// the name's rules first, then the pattern, the target's lengths and its
// place inside the folder.
[[nodiscard]] MemberRefusal plan_member(MemberPlan& out, const InstallSettings& settings, const char* name);

// The path the file of member `name` gets under `settings`, however long:
// the target directory plan_member chooses, then the file's name. For
// telling the user which path does not fit.
[[nodiscard]] std::string member_file_path(const InstallSettings& settings, const char* name);

// Asks the file system that will hold the member whether it accepts the
// file's name (the part of `name` behind its last "/" in plan.directory):
// name_not_acceptable when it does not, so that such an archive is refused
// before its first member rather than failing halfway.
[[nodiscard]] MemberRefusal check_member_file_name(const MemberPlan& plan, const char* name);

// Creates `directory` and the directories leading to it, as the worker
// does before each member, and tells the installation journal of each one
// it makes. Components that exist or cannot be made are passed over; the
// engine's run then reports a directory it cannot use.
void create_member_directory(const char* directory);
