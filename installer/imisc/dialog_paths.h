// The main dialog's path rules, apart from its controls: where the data
// folders of a new installation go, how a three-character entry is
// completed to an absolute directory, and the defaults of an unknown earlier
// installation.
//
// An earlier installation stores each data folder either relative to its
// own directory or absolute. A folder inside the earlier installation moves
// along with it to the new destination; a folder elsewhere keeps its
// absolute path; a relative folder is placed under the destination.
// "Inside" means inside the directory: C:\OLD2\LOG is not inside C:\OLD,
// the rule make_relative (path_settings.h) follows when the new paths are
// written back. An empty earlier path contains nothing.
//
// A short entry is completed against the current directory (the program's
// own), which the caller passes in: "d:x" is "d:\x", "\ab" is on the
// current drive, "..\" the parent of the current directory, anything else
// lies below it. A result that would exceed 259 characters, or a current
// directory without a drive letter (a network path), leaves the entry as
// typed: a guessed directory is worse than none.
//
// Results too long for a path buffer are refused (an empty target), never
// cut: a cut path names another directory.
//
// The earlier installation's settings are not trusted to name a sound
// folder: a derived folder is normalised before it is shown (separators
// as "\", no "." or empty component, every ".." resolved and never above
// the root), so the user sees the directory that will really be written.
// A derived folder that is not absolute, or that is the Windows directory
// or lies below it, is replaced by its default below the destination, as
// if no settings file existed. An earlier options or script directory
// there is no source of a carry-over either: copying it would copy the
// system's files into the new installation. Names the system would read as the same
// directory by other means (short names, another drive mapped onto it)
// are not recognised.
#pragma once

#include "installer/imisc/path_settings.h"
#include "installer/imisc/path_text.h"

// The defaults of an earlier installation whose settings are unknown: the
// five folders relative ("LOG", "OPTIONS", "SCRIPT", "UPLOAD", "DOWNLOAD"),
// no absolute options or script folder, nothing found. The version text and
// the beta flag are left as they are.
void reset_earlier_installation(EarlierInstallation& earlier);

// 1 when `name` is absolute and does not lie in the directory
// `existing_path` (the directory itself counts as inside), else 0.
[[nodiscard]] int is_foreign_absolute(const char* existing_path, const char* name);

// The new place of a data folder stored as `name` by the earlier
// installation at `existing_path`, for the new installation at `base`:
// `name` itself when it is a foreign absolute path; otherwise its part
// below `existing_path` (or `name` itself when relative) joined to `base`.
// An empty `base` gives an empty target, so does a result over 259
// characters.
void derive_data_folder(PathText& target, const char* existing_path, const char* base, const char* name);

// Completes an entry of exactly three characters in place; other lengths,
// and an entry already of the form "X:\", stay as they are.
// `current_directory` is drive, colon, backslash, path ("C:\SETUP", "C:\").
void complete_short_path(PathText& text, const char* current_directory);

// Rewrites `path` in place: "/" becomes "\", "." and empty components are
// dropped, ".." removes the component before it (at the root it is
// dropped; a relative path keeps the ".." it cannot resolve). The root
// ("C:\", "\\server\share\", "\") and a trailing backslash are kept.
void normalise_folder(PathText& path);

// True when `path` is `directory` or lies below it, both normalised and
// compared by components, case ignored, a component's trailing dots and
// blanks ignored (the system drops them: "C:\WINDOWS." is C:\WINDOWS).
// An empty `directory` contains nothing.
[[nodiscard]] bool is_within_directory(const char* path, const char* directory);

// True for a drive's path ("C:\...") or a network path naming a server and
// a share ("\\server\share", then "\" or the end): the only destinations
// that do not depend on the program's current drive or directory.
[[nodiscard]] bool is_absolute_destination(const char* path);

// derive_data_folder, then normalise_folder; a result that is not absolute
// (is_absolute_destination), or that lies within `windows_directory`,
// becomes `default_name` below `base` instead. An empty target stays
// empty.
void place_data_folder(PathText& target, const char* existing_path, const char* base, const char* name,
                       const char* default_name, const char* windows_directory);

// The earlier installation's options or script directory, the source of a
// carry-over: normalised, and emptied (nothing to carry over) when it is
// the Windows directory or lies below it.
void screen_earlier_source(PathText& directory, const char* windows_directory);
