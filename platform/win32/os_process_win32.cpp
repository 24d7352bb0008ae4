// Processes and late file removal on Win32 (see os_process.h).
#include <windows.h>

#include <string>

#include "platform/os_process.h"

unsigned os_CurrentProcessId() {
  return static_cast<unsigned>(GetCurrentProcessId());
}

OsError os_StartProgram(const char* program, const char* arguments) {
  // CreateProcess may write into the command line: it gets its own copy.
  std::string command_line = std::string("\"") + program + "\"";
  if (arguments != nullptr && arguments[0] != '\0') command_line += std::string(" ") + arguments;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(program, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return static_cast<OsError>(GetLastError());
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return OS_OK;
}

// True when the process ends within limit_ms or cannot be opened at all; false on a timeout or a
// failed wait.
bool os_WaitForProcessEnd(unsigned id, unsigned limit_ms) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
  if (process == nullptr) return true;  // gone already (or never was)
  const DWORD waited = WaitForSingleObject(process, static_cast<DWORD>(limit_ms));
  CloseHandle(process);
  return waited == WAIT_OBJECT_0;
}

OsError os_DeleteAtRestart(const char* path) {
  // The file stays in place until the next restart.
  if (MoveFileExA(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) return OS_OK;
  return static_cast<OsError>(GetLastError());
}

void os_Sleep(unsigned ms) {
  Sleep(static_cast<DWORD>(ms));
}
