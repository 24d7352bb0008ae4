// The documentation viewer (see text_viewer.h).
//
// show_documents reads the first 16384 bytes of each documentation file into
// one buffer (with a byte more, always zero, so the text is terminated even
// when the file fills it; the text also ends at the file's first zero byte)
// and opens a window for it. Files that cannot be opened are skipped without
// a word.
//
// Windows cascade from the top-left corner of the screen: window n (counted
// from 1 over the program's life) has its top-left corner n steps right and
// down, a step being a caption's height plus a sizing frame, so each later
// window leaves the title bar of the one behind it visible. Each covers three
// quarters of the screen's width and height. The last one opened lies on top.
//
// Each window holds one read-only edit control (id 257) in 8-point Courier
// with both scroll bars and no word wrap. It is kept one pixel beyond the
// client area's left, top and bottom edges, so that its own border lies just
// outside and only the text and the scroll bars show.
//
// The windows count themselves in and out (text_windows_open); when the last
// one goes, the main dialog is dismissed, whose modal loop then ends the
// program.
#include "installer/text_viewer.h"

#include <array>
#include <memory>
#include <new>

#include "installer/setup_names.h"
#include "installer/setup_state.h"
#include "installer/window_class.h"
#include "platform/os_controls.h"
#include "platform/sys_file.h"

int text_windows_open = 0;
int text_windows_created = 0;

namespace {

// The documentation files (doc_files, setup_names.h) open in their order:
// the last one ends up on top.

using TextBuffer = std::array<char, text_limit + 1>;  // the text and its terminator
static_assert(sizeof(TextBuffer) == text_limit + 1);

constexpr char text_font[] = "8.Courier";
constexpr char edit_class[] = "EDIT";
constexpr unsigned text_control_styles = OS_CTL_VISIBLE | OS_CTL_BORDER | OS_CTL_VSCROLL | OS_CTL_HSCROLL |
                                         OS_CTL_MULTILINE | OS_CTL_READONLY | OS_CTL_AUTOHSCROLL |
                                         OS_CTL_AUTOVSCROLL;

// Reads up to `count` bytes; a short file leaves the rest as it was.
void read_up_to(const sys::FileHandle& file, char* buffer, unsigned count) {
  unsigned done = 0;
  while (done < count) {
    const long got = sys::read(file.get(), buffer + done, count - done);
    if (got <= 0) break;
    done += static_cast<unsigned>(got);
  }
}

// Where the edit control goes in a client area, in the layer's coordinates:
// over all of it, its border just outside the left, bottom and top edges.
struct ControlPlace {
  int x;
  int y;
  int width;
  int height;
};

ControlPlace text_control_place(const OsRect& client) {
  return ControlPlace{-1, -1, client.right - client.left + 1, client.top - client.bottom + 2};
}

// Made in its final place at once: a window created at its final size gets
// no size message to move the control there.
void text_window_created(OsWindow window) {
  ++text_windows_open;
  OsRect client{};
  os_QueryWinClRect(window, &client);
  const ControlPlace place = text_control_place(client);
  OsWindow text = os_CreateControl(edit_class, "x", window, text_control_styles, place.x, place.y,
                                   place.width, place.height, text_control_id);
  if (text != nullptr) os_SetFontNameSize(text, text_font);
}

void text_window_resized(OsWindow window) {
  OsWindow text = os_SubWin(window, text_control_id);
  if (text == nullptr) return;
  OsRect client{};
  os_QueryWinClRect(window, &client);
  const ControlPlace place = text_control_place(client);
  os_SetWinPos(text, OS_BEHIND_KEEP, place.x, place.y, place.width, place.height, OS_SWP_SIZE | OS_SWP_MOVE);
}

void text_window_destroyed() {
  --text_windows_open;
  if (text_windows_open == 0) os_DismissDlg(main_dialog, 0);
}

}  // namespace

void show_documents() {
  std::unique_ptr<TextBuffer> buffer(new (std::nothrow) TextBuffer);
  if (buffer == nullptr) return;
  for (const char* name : doc_files) {
    const sys::FileHandle file(sys::open_read(name));
    if (!file.valid()) continue;
    buffer->fill('\0');
    read_up_to(file, buffer->data(), text_limit);
    open_text_window(buffer->data(), name);
  }
}

void open_text_window(const char* text, const char* title) {
  if (text_windows_created == 0) add_window_class(text_window_class, text_window_procedure, 0, 0);
  ++text_windows_created;

  const int screen_width = os_QuerySysValue(OS_SV_SCREEN_WIDTH);
  const int screen_height = os_QuerySysValue(OS_SV_SCREEN_HEIGHT);
  const int step = os_QuerySysValue(OS_SV_SIZING_BORDER) + os_QuerySysValue(OS_SV_CAPTION_HEIGHT);
  const int offset = step * text_windows_created;
  const int x = offset;
  const int y =
      screen_height / 4 - offset;  // lower edge, upwards: the top edge lies `offset` below the screen's
  const int width = 3 * screen_width / 4;
  const int height = 3 * screen_height / 4;

  OsWindow window = os_CreateWindow(text_window_class, title, nullptr, x, y, width, height);
  if (window == nullptr) return;
  os_SetWinPos(window, OS_BEHIND_KEEP, x, y, width, height, OS_SWP_SIZE | OS_SWP_MOVE | OS_SWP_SHOW);
  os_SetWindowText(os_SubWin(window, text_control_id), text);
}

std::intptr_t text_window_procedure(OsWindow window, unsigned message, std::uintptr_t first,
                                    std::intptr_t second) {
  switch (message) {
    case OS_WM_CREATE:
      text_window_created(window);
      return 0;
    case OS_WM_SIZE:
      text_window_resized(window);
      return 0;
    case OS_WM_CLOSE:
      os_DestroyWindow(window);
      return 0;
    case OS_WM_DESTROY:
      text_window_destroyed();
      return 0;
    default: {
      const OsRawMsg raw{window, message, first, second};
      return os_DefWinProc(&raw);
    }
  }
}
