// The documentation viewer: one "ShowTextWindow" per documentation file, a
// read-only multi-line edit control in each; closing the last one dismisses
// the main dialog.
#pragma once

// Shows every documentation file that can be opened from the current
// directory. Main thread only. Leaves `text_windows_open` at 0 when none
// could be shown, so the caller dismisses the dialog itself.
void show_documents();

extern int text_windows_open;  // viewer windows that exist now
