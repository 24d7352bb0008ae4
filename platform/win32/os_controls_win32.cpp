// Child controls of system classes on Win32 (see os_controls.h).
#include <windows.h>

#include <array>
#include <cstring>

#include "platform/os_controls.h"
#include "platform/win32/os_internal.h"

namespace {

// Layer style bit => system style bits.
struct StyleBit {
  unsigned layer;
  DWORD system;
};
// Each layer style bit maps to exactly one system bit; the last four are edit-control styles and
// only mean something to an edit class.
constexpr std::array<StyleBit, 8> style_bits = {{
    {OS_CTL_VISIBLE, WS_VISIBLE},
    {OS_CTL_BORDER, WS_BORDER},
    {OS_CTL_VSCROLL, WS_VSCROLL},
    {OS_CTL_HSCROLL, WS_HSCROLL},
    {OS_CTL_MULTILINE, ES_MULTILINE},
    {OS_CTL_READONLY, ES_READONLY},
    {OS_CTL_AUTOHSCROLL, ES_AUTOHSCROLL},
    {OS_CTL_AUTOVSCROLL, ES_AUTOVSCROLL},
}};

static_assert(OS_WM_CREATE == WM_CREATE && OS_WM_DESTROY == WM_DESTROY && OS_WM_SIZE == WM_SIZE &&
              OS_WM_CLOSE == WM_CLOSE);

// The result always includes WS_CHILD, and layer bits not in the table are dropped; for example,
// OS_CTL_VISIBLE | OS_CTL_BORDER gives WS_CHILD | WS_VISIBLE | WS_BORDER.
DWORD system_style(unsigned styles) {
  DWORD out = WS_CHILD;
  for (const StyleBit& bit : style_bits) {
    if ((styles & bit.layer) != 0) out |= bit.system;
  }
  return out;
}

}  // namespace

OsWindow os_CreateControl(const char* class_name, const char* text, OsWindow parent, unsigned styles, int x,
                          int y, int width, int height, int id) {
  HWND owner = static_cast<HWND>(parent);
  // A control needs a parent, so a null parent yields no window.
  if (owner == nullptr) return nullptr;
  RECT client{};
  GetClientRect(owner, &client);
  // The layer's y counts up from the parent's lower client edge, while the system's counts down
  // from the top; with a client height of 300, y 10 and height 20, the control's top lands at 270.
  const int top = (client.bottom - client.top) - (y + height);
  return CreateWindowExA(0, class_name, text != nullptr ? text : "", system_style(styles), x, top, width,
                         height, owner, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         static_cast<HINSTANCE>(os_layer_module()), nullptr);
}

#if defined(VOK_TEST_SEAMS)
// Counts this thread's top-level windows plus each one's descendants, passing the counter's
// address through the LPARAM to both callbacks.
int os_TestThreadWindows() {
  int count = 0;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM data) -> BOOL {
        int* total = reinterpret_cast<int*>(data);
        ++*total;
        EnumChildWindows(
            window,
            [](HWND, LPARAM inner) -> BOOL {
              ++*reinterpret_cast<int*>(inner);
              return TRUE;
            },
            data);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&count));
  return count;
}

// Finds the first top-level window of this thread whose class matches case-insensitively and whose
// title matches exactly; returning FALSE stops the enumeration there.
OsWindow os_TestFindWindow(const char* class_name, const char* title) {
  struct Search {
    const char* class_name;
    const char* title;
    HWND found;
  } search{class_name, title, nullptr};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        char name[64] = {};
        char text[260] = {};
        GetClassNameA(window, name, sizeof name);
        GetWindowTextA(window, text, sizeof text);
        if (lstrcmpiA(name, s->class_name) != 0 || std::strcmp(text, s->title) != 0) return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The face and point size are cleared first, so they stay empty or zero when there is no font or
// GetObjectA fails, even though the handle is still returned.
OsObject os_TestQueryFont(OsWindow window, char* face, int size, int* points) {
  if (face != nullptr && size > 0) face[0] = '\0';
  if (points != nullptr) *points = 0;
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(static_cast<HWND>(window), WM_GETFONT, 0, 0));
  if (font == nullptr) return nullptr;
  LOGFONTA info{};
  if (GetObjectA(font, sizeof info, &info) == 0) return font;
  if (face != nullptr && size > 0) {
    std::strncpy(face, info.lfFaceName, static_cast<std::size_t>(size) - 1);
    face[size - 1] = '\0';
  }
  if (points != nullptr) {
    HDC screen = GetDC(nullptr);
    // A negative lfHeight gives the character height; for example, -16 at 96 pixels per inch is 16
    // × 72 / 96 = 12 points.
    const int height = info.lfHeight < 0 ? -info.lfHeight : info.lfHeight;
    *points = MulDiv(height, 72, GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
  }
  return font;
}
#endif
