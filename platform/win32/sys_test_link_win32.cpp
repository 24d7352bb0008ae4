// Symbolic links for tests, Windows and Wine (see sys_test_link.h).
#include "platform/sys_test_link.h"

#if defined(VOK_TEST_SEAMS)

#include <windows.h>

#include <string>

namespace sys {

namespace {

std::wstring wide_of(const std::string& utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, out.data(), n);
  out.resize(static_cast<std::size_t>(n - 1));
  return out;
}

bool is_reparse_point(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Wine's own export: the Unix path of a Windows path (allocated by Wine's
// process heap), or none outside Wine.
using UnixNameOf = char* (*)(const wchar_t*);

UnixNameOf wine_unix_name_function() {
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (kernel == nullptr) return nullptr;
  return reinterpret_cast<UnixNameOf>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_unix_file_name")));
}

std::string unix_name(UnixNameOf unix_name_of, const std::wstring& path) {
  char* name = unix_name_of(path.c_str());
  if (name == nullptr) return {};
  std::string out = name;
  HeapFree(GetProcessHeap(), 0, name);
  return out;
}

// Starts a Unix program (Wine starts them for Windows ones). Wine gives no
// handle to wait for such a process: the caller looks for its effect.
bool start_unix(std::wstring command, std::string& why) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    why = "cannot start a Unix program under Wine (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  if (process.hThread != nullptr) CloseHandle(process.hThread);
  if (process.hProcess != nullptr) CloseHandle(process.hProcess);
  return true;
}

// Waits up to two seconds for the path to exist (or to be gone); true once it is.
bool wait_for(const std::wstring& path, bool existing) {
  for (int i = 0; i < 100; ++i) {
    if ((GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) == existing) return true;
    Sleep(20);
  }
  return false;
}

}  // namespace

TestLink make_test_link(const std::string& target, const std::string& link, bool directory,
                        std::string& why) {
  const std::wstring wide_target = wide_of(target);
  const std::wstring wide_link = wide_of(link);
  constexpr DWORD unprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE (developer mode)
  const DWORD flags = unprivileged | (directory ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0);
  // Success is not enough: Wine 8's CreateSymbolicLinkW says yes and makes nothing.
  if (CreateSymbolicLinkW(wide_link.c_str(), wide_target.c_str(), flags) && is_reparse_point(wide_link))
    return TestLink::made;
  const UnixNameOf unix_name_of = wine_unix_name_function();
  if (unix_name_of == nullptr) {
    why = "CreateSymbolicLinkW failed (error " + std::to_string(GetLastError()) +
          "): links need developer mode or the right to create them";
    return TestLink::failed;
  }
  if (!directory) {
    why =
        "Wine shows a Unix link to a file as the file itself, and a dangling one as nothing: "
        "no Windows program under Wine can see such a link";
    return TestLink::invisible;
  }
  const std::string unix_target = unix_name(unix_name_of, wide_target);
  const std::string unix_link_name = unix_name(unix_name_of, wide_link);
  if (unix_target.empty() || unix_link_name.empty()) {
    why = "wine_get_unix_file_name has no Unix path for " + target + " or " + link;
    return TestLink::failed;
  }
  if (!start_unix(L"Z:\\bin\\ln -s \"" + wide_of(unix_target) + L"\" \"" + wide_of(unix_link_name) + L"\"",
                  why))
    return TestLink::failed;
  if (wait_for(wide_link, true) && is_reparse_point(wide_link)) return TestLink::made;
  why = "Wine shows this Unix link to a directory without the reparse-point attribute";
  return TestLink::invisible;
}

bool remove_test_link(const std::string& link, bool directory) {
  const std::wstring wide_link = wide_of(link);
  if (!is_reparse_point(wide_link)) return GetFileAttributesW(wide_link.c_str()) == INVALID_FILE_ATTRIBUTES;
  const UnixNameOf unix_name_of = wine_unix_name_function();
  if (unix_name_of == nullptr)  // Windows removes the link itself
    return directory ? RemoveDirectoryW(wide_link.c_str()) != 0 : DeleteFileW(wide_link.c_str()) != 0;
  const std::string unix_link_name = unix_name(unix_name_of, wide_link);
  std::string why;
  return !unix_link_name.empty() && start_unix(L"Z:\\bin\\rm -f \"" + wide_of(unix_link_name) + L"\"", why) &&
         wait_for(wide_link, false);
}

}  // namespace sys

#endif
