// Start, threads, the user profile, system values, the current directory and
// assertion reports of the windowing layer on Win32.
//
// System values come from the system, except in test builds (VOK_TEST_SEAMS),
// where a value may be overridden: a 64-bit program under a modern Windows
// (or Wine) is never told it runs on Windows NT 3.51, yet start-up must be
// tested against it. The overrides are set by a test directly, or for a whole
// program by the environment variables VOK_SYSVALUE_<number>, read when the
// layer starts. Thread creation can be made to fail in the same way
// (VOK_FAIL_THREADS=1): the setup program must survive a worker that could
// not be started; and the disk can be made to fill up after N writes
// (VOK_FAULT_FULL_DISK=N).
#include <windows.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/os_command_line.h"
#include "platform/os_layer.h"
#include "platform/sys_fault.h"
#include "platform/win32/os_internal.h"

namespace {

constexpr int sys_value_count = 32;

#if defined(VOK_TEST_SEAMS)
std::array<int, sys_value_count> g_override_value{};
std::array<bool, sys_value_count> g_overridden{};
bool g_fail_threads = false;

void read_override_environment() {
  for (int number = 0; number < sys_value_count; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "VOK_SYSVALUE_%d", number);
    char value[32];
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    if (length > 0 && length < sizeof value) os_TestOverrideSysValue(number, std::atoi(value));
  }
  char fail[8];
  const DWORD length = GetEnvironmentVariableA("VOK_FAIL_THREADS", fail, sizeof fail);
  if (length > 0 && length < sizeof fail) os_TestFailThreads(std::atoi(fail));
  // The disk "fills up" after that many of the engine's writes.
  char skip[16];
  const DWORD skip_length = GetEnvironmentVariableA("VOK_FAULT_FULL_DISK", skip, sizeof skip);
  if (skip_length > 0 && skip_length < sizeof skip) sys::fault_arm(sys::Fault::full_disk, std::atoi(skip));
}
#endif

// The platform value: the layer says 4 for Windows NT, 1 for Windows 95.
int platform_value() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionExA(&info)) return 1;
  return info.dwPlatformId == VER_PLATFORM_WIN32_NT ? 4 : 1;
}

int version_value() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionExA(&info)) return 0;
  return static_cast<int>(info.dwMajorVersion * 100 + info.dwMinorVersion);
}

struct ThreadStart {
  OsThreadProc procedure;
  void* argument;
};

DWORD WINAPI thread_entry(LPVOID parameter) {
  ThreadStart start = *static_cast<ThreadStart*>(parameter);
  delete static_cast<ThreadStart*>(parameter);
  start.procedure(start.argument);
  return 0;
}

}  // namespace

int os_Initialize(std::intptr_t module, const char*, int) {
  if (module == -1) {
    os_layer_set_module(nullptr);
    return 1;
  }
  os_layer_set_module(module != 0 ? reinterpret_cast<void*>(module) : GetModuleHandleA(nullptr));
#if defined(VOK_TEST_SEAMS)
  read_override_environment();
#endif
  return 1;
}

int os_InitWinThread(OsThreadContext* record, int, int) {
  MSG msg;
  // A thread gets its message queue at its first message call; windows
  // owned by it and messages sent to it need one.
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
  record->thread_id = GetCurrentThreadId();
  record->initialised = 1;
  return 1;
}

void os_CleanupWinThread(OsThreadContext* record) {
  if (record == nullptr) return;
  record->thread_id = 0;
  record->initialised = 0;
}

int os_QueryModuleFileName(char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  const DWORD length = GetModuleFileNameA(nullptr, buffer, static_cast<DWORD>(size));
  if (length == 0 || length >= static_cast<DWORD>(size)) {
    buffer[0] = '\0';
    return 0;
  }
  return static_cast<int>(length);
}

int os_IniMgr(int operation, int profile, const char* application, const char* key, char* buffer, int* size) {
  if (operation != 2 || profile != 0 || buffer == nullptr || size == nullptr || *size < 2) return 0;
  // A default that no profile value can equal tells "absent" from "empty".
  static const char absent[] = "\x01\x02";
  const DWORD length = GetProfileStringA(application, key, absent, buffer, static_cast<DWORD>(*size));
  if (std::strcmp(buffer, absent) == 0) {
    buffer[0] = '\0';
    *size = 0;
    return 0;
  }
  *size = static_cast<int>(length);
  return 1;
}

int os_ProfileDelete(const char* application, const char* key) {
  static const char absent[] = "\x01";
  char value[8];
  auto still_there = [&] {
    return GetProfileStringA(application, key, absent, value, sizeof value) > 0 && std::strcmp(value, absent) != 0;
  };
  WriteProfileStringA(application, key, nullptr);
  // The system may keep win.ini in a cache until the process ends (Wine
  // does, Windows 95 did); three nulls write it out now.
  WriteProfileStringA(nullptr, nullptr, nullptr);
  if (still_there()) {
    // Wine keeps section names without their trailing blanks: it finds
    // "Vokatel " when reading, but deletes only by the trimmed name.
    std::string trimmed = application;
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
    WriteProfileStringA(trimmed.c_str(), key, nullptr);
    WriteProfileStringA(nullptr, nullptr, nullptr);
  }
  return still_there() ? 0 : 1;
}

int os_QuerySysValue(int number) {
#if defined(VOK_TEST_SEAMS)
  if (number >= 0 && number < sys_value_count && g_overridden[number]) return g_override_value[number];
#endif
  switch (number) {
    case OS_SV_VERSION:
      return version_value();
    case OS_SV_PLATFORM:
      return platform_value();
    case OS_SV_CAPTION_HEIGHT:
      return GetSystemMetrics(SM_CYCAPTION);
    case OS_SV_SIZING_BORDER:
      return GetSystemMetrics(SM_CYSIZEFRAME);
    case OS_SV_SCREEN_WIDTH:
      return GetSystemMetrics(SM_CXSCREEN);
    case OS_SV_SCREEN_HEIGHT:
      return GetSystemMetrics(SM_CYSCREEN);
    case OS_SV_HIGHLIGHT_COLOUR:
      return static_cast<int>(GetSysColor(COLOR_HIGHLIGHT));
    default:
      return 0;
  }
}

#if defined(VOK_TEST_SEAMS)
void os_TestOverrideSysValue(int number, int value) {
  if (number < 0 || number >= sys_value_count) return;
  g_override_value[number] = value;
  g_overridden[number] = true;
}

void os_TestClearOverrides() {
  g_overridden.fill(false);
  g_fail_threads = false;
}

void os_TestFailThreads(int fail) {
  g_fail_threads = fail == 1;
}
#endif

int os_QueryCWD(char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  const DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(size), buffer);
  if (length == 0 || length >= static_cast<DWORD>(size)) {
    buffer[0] = '\0';
    return 0;
  }
  return static_cast<int>(length);
}

int os_SetCWD(const char* path) {
  return SetCurrentDirectoryA(path) ? 1 : 0;
}

int os_IsAnsiText(const char16_t* text) {
  static_assert(sizeof(char16_t) == sizeof(wchar_t));
  const auto* wide = reinterpret_cast<const wchar_t*>(text);
  const int wide_length = static_cast<int>(std::wcslen(wide));
  if (wide_length == 0) return 1;
  // UTF-8 as the ANSI code page holds every character; the system then
  // refuses the used-default flag.
  const bool utf8 = GetACP() == CP_UTF8;
  BOOL used_default = FALSE;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL* used = utf8 ? nullptr : &used_default;
  const int ansi_length = WideCharToMultiByte(CP_ACP, flags, wide, wide_length, nullptr, 0, nullptr, used);
  if (ansi_length <= 0 || used_default) return 0;
  std::string ansi(static_cast<std::size_t>(ansi_length), '\0');
  if (WideCharToMultiByte(CP_ACP, flags, wide, wide_length, ansi.data(), ansi_length, nullptr, used) !=
          ansi_length ||
      used_default)
    return 0;
  // And back: the same characters, so the A functions name the same path.
  std::wstring back(static_cast<std::size_t>(wide_length) + 1, L'\0');
  const int back_length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi.data(), ansi_length,
                                              back.data(), static_cast<int>(back.size()));
  return back_length == wide_length &&
                 std::wmemcmp(back.data(), wide, static_cast<std::size_t>(wide_length)) == 0
             ? 1
             : 0;
}

namespace {

// A folder the system names in UTF-16, handed over in the ANSI code page:
// its length, or 0 (and an empty buffer) when it does not convert exactly
// or does not fit.
int ansi_folder(const wchar_t* wide, char* buffer, int size) {
  buffer[0] = '\0';
  if (os_IsAnsiText(reinterpret_cast<const char16_t*>(wide)) == 0) return 0;
  const int written = WideCharToMultiByte(CP_ACP, 0, wide, -1, buffer, size, nullptr, nullptr);
  if (written <= 0) {
    buffer[0] = '\0';
    return 0;
  }
  return written - 1;
}

}  // namespace

int os_QueryWindowsDir(char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = '\0';
  std::array<wchar_t, MAX_PATH + 1> wide{};
  const UINT length = GetWindowsDirectoryW(wide.data(), static_cast<UINT>(wide.size()));
  if (length == 0 || length >= wide.size()) return 0;
  return ansi_folder(wide.data(), buffer, size);
}

int os_QueryTempDir(char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = '\0';
  std::array<wchar_t, MAX_PATH + 2> wide{};
  DWORD length = GetTempPathW(static_cast<DWORD>(wide.size()), wide.data());
  if (length == 0 || length >= wide.size()) return 0;
  if (length > 3 && wide[length - 1] == L'\\') wide[--length] = L'\0';  // "C:\" keeps its backslash
  return ansi_folder(wide.data(), buffer, size);
}

int os_CreateThread(OsThreadProc procedure, void* argument) {
#if defined(VOK_TEST_SEAMS)
  if (g_fail_threads) return 0;
#endif
  auto* start = new ThreadStart{procedure, argument};
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, thread_entry, start, 0, &id);
  if (thread == nullptr) {
    delete start;
    return 0;
  }
  CloseHandle(thread);
  return static_cast<int>(id);
}

namespace {

bool has_standard_handle(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  // A handle of no known kind is a leftover of a parent's closed stream.
  return GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

int os_HasStandardError() {
  return has_standard_handle(STD_ERROR_HANDLE) ? 1 : 0;
}

bool os_HasStandardOutput() {
  return has_standard_handle(STD_OUTPUT_HANDLE);
}

void _os_AssertMsg(const char* expression, const char* source, int line) {
  char report[512];
  std::snprintf(report, sizeof report, "Assertion failed: %s, file %s, line %d\n", expression, source, line);
  // A GUI program may have no standard error; the debugger still hears it.
  std::fputs(report, stderr);
  std::fflush(stderr);
  OutputDebugStringA(report);
  std::abort();
}
