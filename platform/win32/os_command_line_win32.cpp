// The setup program's arguments on Win32 (see os_command_line.h).
//
// CommandLineToArgvW returns one LocalAlloc'd block holding the pointer
// array and the texts; an owner frees it on every path. An empty command
// line gives the program's path as its only word, so the program name is
// dropped in every case.
#include <windows.h>
// After windows.h: CommandLineToArgvW.
#include <shellapi.h>

#include <cwchar>
#include <memory>

#include "platform/os_command_line.h"
#include "platform/os_layer.h"

namespace {

struct LocalBlockFree {
  void operator()(LPWSTR* block) const { LocalFree(block); }
};
using ArgumentBlock = std::unique_ptr<LPWSTR, LocalBlockFree>;

OsArgument ansi_argument(const wchar_t* wide) {
  OsArgument argument{{}, true};
  const int wide_length = static_cast<int>(std::wcslen(wide));
  if (wide_length == 0) return argument;
  // UTF-8 as the ANSI code page holds every character; the system then
  // refuses the best-fit flag and the used-default flag.
  const bool utf8 = GetACP() == CP_UTF8;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL used_default = FALSE;
  BOOL* used = utf8 ? nullptr : &used_default;
  const int length = WideCharToMultiByte(CP_ACP, flags, wide, wide_length, nullptr, 0, nullptr, used);
  if (length <= 0) {
    argument.ansi = false;
    return argument;
  }
  argument.text.assign(static_cast<std::size_t>(length), '\0');
  if (WideCharToMultiByte(CP_ACP, flags, wide, wide_length, argument.text.data(), length, nullptr, used) !=
      length) {
    argument.text.clear();
    argument.ansi = false;
    return argument;
  }
  // The round trip as well: a character that converts without the default
  // yet comes back as another one would still name another path.
  argument.ansi = !used_default && os_IsAnsiText(reinterpret_cast<const char16_t*>(wide)) != 0;
  return argument;
}

}  // namespace

std::vector<OsArgument> os_CommandLineArguments() {
  static_assert(sizeof(char16_t) == sizeof(wchar_t));
  std::vector<OsArgument> arguments;
  int count = 0;
  const ArgumentBlock words(CommandLineToArgvW(GetCommandLineW(), &count));
  if (words == nullptr) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(ansi_argument(words.get()[i]));
  return arguments;
}
