// Child controls of the system's own classes ("EDIT" and the like) inside the
// program's windows, and the raw window messages that a window procedure of
// the program handles itself.
//
// os_CreateWindow (os_layer.h) makes windows of the program's own classes;
// a control of a system class needs its styles and an id, which a dialog
// template would otherwise give. The styles are the layer's own bits, mapped
// one to one onto the system's, so that the installer states exactly what it
// asks for. Position and size follow the layer: y upwards from the parent's
// lower-left corner.
//
// Left out: control notifications to plain windows (the viewer's edit
// control is read-only and tells its window nothing it needs).
#pragma once

#include "platform/os_layer.h"

// Raw system message numbers seen by the program's window procedures.
inline constexpr unsigned OS_WM_CREATE = 1;   // the window exists; its procedure makes the children
inline constexpr unsigned OS_WM_DESTROY = 2;  // the window is going; its children still exist
inline constexpr unsigned OS_WM_SIZE = 5;     // the client area has a new size
inline constexpr unsigned OS_WM_CLOSE = 16;   // the user asked to close (close box, system menu)

// Control styles (child is implied).
inline constexpr unsigned OS_CTL_VISIBLE = 0x0001;
inline constexpr unsigned OS_CTL_BORDER = 0x0002;       // a one-pixel frame
inline constexpr unsigned OS_CTL_VSCROLL = 0x0004;      // a vertical scroll bar
inline constexpr unsigned OS_CTL_HSCROLL = 0x0008;      // a horizontal scroll bar
inline constexpr unsigned OS_CTL_MULTILINE = 0x0010;    // edit: several lines
inline constexpr unsigned OS_CTL_READONLY = 0x0020;     // edit: the user cannot change the text
inline constexpr unsigned OS_CTL_AUTOHSCROLL = 0x0040;  // edit: long lines scroll, never wrap
inline constexpr unsigned OS_CTL_AUTOVSCROLL = 0x0080;  // edit: the caret's line scrolls into view

// A control of system class `class_name` ("EDIT") with `text`, `styles`
// (OS_CTL_*) and child id `id` in `parent`. Returns 0 on failure.
OsWindow os_CreateControl(const char* class_name, const char* text, OsWindow parent, unsigned styles, int x,
                          int y, int width, int height, int id);

#if defined(VOK_TEST_SEAMS)
// Windows of the calling thread that exist now, top-level ones and all their
// descendants (counted by asking the system, not by the layer's own books).
int os_TestThreadWindows();
// The calling thread's top-level window of class `class_name` titled `title`;
// 0 when there is none.
OsWindow os_TestFindWindow(const char* class_name, const char* title);
// The font a control draws with: its face name into `face` (`size` bytes)
// and its height in points; returns the font object (0: the system font).
OsObject os_TestQueryFont(OsWindow window, char* face, int size, int* points);
#endif
