// The main dialog's fields and what follows from them.
//
// The dialog keeps the user's choices in `install_settings` and the earlier
// installation's folders in `earlier_installation`. Its entry fields depend
// on one another: the earlier installation's directory (302) reads that
// installation's settings files and, until the user types a destination of
// his own, is followed by the destination (307); the destination places the
// five data folders (310, 311, 312, 318, 319); the options and script
// folders and the paths decide which carry-over boxes (303-305) are
// offered. A change runs the field's handler, and a handler that sets
// another field's text runs that field's handler in turn, before it goes
// on: the same order whether the user typed or the program set the text.
//
// Whether the system reports a text the program sets as a change is left
// out of the picture: set_field_text ignores the notification the setting
// causes and runs the handler itself, once, right after the text is set.
// Handlers only set a field to a text that differs from the one it just
// read, so the cascade ends.
//
// All of this runs on the dialog's thread. Every routine takes the
// dialog's handle: during initialisation `main_dialog` is not yet set.
#pragma once

#include <string>

#include "installer/imisc/install_settings.h"
#include "installer/imisc/path_text.h"
#include "platform/os_layer.h"

// install_settings <- the check boxes and entry fields (texts of at most 259
// characters).
void read_dialog_fields(OsWindow dialog);
// Fields 302, 307, 310, 311, 312, 318, 319 accept at most 259 characters.
void limit_field_lengths(OsWindow dialog);
// Fields 310, 311, 312, 318, 319 <- the data folders of install_settings.
void show_data_folders(OsWindow dialog);
// Label 301 and field 302 enabled (1) or disabled (0) together.
void enable_existing_path(OsWindow dialog, int flag);
// Boxes 303-305 are offered only when there is something to carry over:
// an earlier installation was found, and its directory (304), options
// folder (303) or script folder (305) is not the new one. Their check
// states are never changed.
void update_copy_boxes(OsWindow dialog);
// 1 when the destination and every data folder are filled (blanks count),
// hold only characters of the ANSI code page (the field's own text, which
// the A functions would best-fit map to another path) and are absolute
// (is_absolute_destination); otherwise tells the user which field fails
// first (destination, log, options, script, upload, download; all fields
// for emptiness before any for the rest), puts the focus on it and
// returns 0.
[[nodiscard]] int validate_fields(OsWindow dialog);

// Sets the text of field `id` as the program's own change and runs that
// field's handler.
void set_field_text(OsWindow dialog, int id, const char* text);

// A control notification of the dialog: runs the handler of box 300 or of
// fields 302, 307, 311, 312 and returns 1; 0 for the controls without a
// handler (their messages go to the default processing).
int handle_field_notification(OsWindow dialog, int id, int notification);

// The same rules without the dialog, for a run started with its settings
// on the command line: they act on `install_settings` and
// `earlier_installation` as the handlers do.

// Reads the earlier installation's settings files at `existing_path` when
// there are any (its folders, version and beta flag), else its defaults.
void probe_earlier_installation(const char* existing_path);
// The five data folders below the destination, from the earlier
// installation's folders.
void place_data_folders();
// What can be carried over: the state the dialog gives boxes 303-305.
struct CarryOverOffer {
  bool options = false;
  bool phonebook = false;
  bool scripts = false;
};
[[nodiscard]] CarryOverOffer carry_over_offer();
// Completes a three-character entry in place; true when it changed.
bool complete_short_entry(PathText& path);
// "a:" or "b:": a floppy drive, refused.
[[nodiscard]] bool names_floppy(const char* path);
// The message validate_fields would show for `settings` (code page 850),
// or empty when they pass. `typed_in_ansi`: the paths as given hold only
// characters of the ANSI code page.
[[nodiscard]] std::string settings_fault(const InstallSettings& settings, bool typed_in_ansi);
