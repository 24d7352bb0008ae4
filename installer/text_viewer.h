// The documentation viewer: one "ShowTextWindow" per documentation file, a
// read-only multi-line edit control in each; closing the last one dismisses
// the main dialog.
#pragma once

#include <cstdint>

#include "platform/os_layer.h"

// Shows every documentation file that can be opened from the current
// directory. Main thread only. Leaves `text_windows_open` at 0 when none
// could be shown, so the caller dismisses the dialog itself.
void show_documents();

// One viewer window titled `title` showing `text`, cascaded one step below
// and right of the previous one.
void open_text_window(const char* text, const char* title);

std::intptr_t text_window_procedure(OsWindow window, unsigned message, std::uintptr_t first,
                                    std::intptr_t second);

inline constexpr int text_control_id = 257;  // the edit control of a viewer window
inline constexpr int text_limit = 16384;     // bytes of a file shown at most

extern int text_windows_open;     // viewer windows that exist now
extern int text_windows_created;  // viewer windows made so far; sets the cascade position
