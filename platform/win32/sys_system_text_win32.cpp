// Win32 implementation of the system texts (see sys_system_text.h).
#include "platform/sys_system_text.h"

#include <windows.h>

#include <array>
#include <cstdlib>

#include <string>

#include "platform/cp850.h"

namespace sys {

namespace {

// The system's own ANSI code page, as programs without a manifest of their
// own get it: the registry's, since GetACP answers UTF-8 for this program.
UINT product_code_page() {
  // The lambda runs once, on the first call, and later calls reuse its result. A registry value
  // that is missing, does not parse, or names no installed code page falls back to GetACP. If
  // GetACP itself answers UTF-8, the fallback is 1252.
  static const UINT code_page = [] {
    const UINT own = GetACP();
    std::array<char, 16> value{};
    // One byte is held back from the zero-filled array, so the text stays NUL-terminated for
    // strtoul even if the value fills the rest.
    DWORD size = sizeof value - 1;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage", "ACP",
                     RRF_RT_REG_SZ, nullptr, value.data(), &size) == ERROR_SUCCESS) {
      const UINT read = static_cast<UINT>(std::strtoul(value.data(), nullptr, 10));
      if (read != 0 && IsValidCodePage(read)) return read;
    }
    return own != CP_UTF8 ? own : 1252u;
  }();
  return code_page;
}

// Sizes first, then converts. An empty input and a failed conversion both give an empty result, so
// callers cannot tell them apart.
std::wstring wide_text(UINT code_page, std::string_view text) {
  const int size = static_cast<int>(text.size());
  const int n = MultiByteToWideChar(code_page, 0, text.data(), size, nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(code_page, 0, text.data(), size, wide.data(), n);
  return wide;
}

}  // namespace

// FormatMessageA allocates the buffer itself, and it must be released with LocalFree. Trailing CR,
// LF and spaces that system messages carry are trimmed. A code with no system text becomes "error
// " followed by the decimal code.
std::string error_text(int code) {
  char* buffer = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(code), 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
  std::string text;
  if (length > 0 && buffer != nullptr) text.assign(buffer, length);
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  if (text.empty()) text = "error " + std::to_string(code);
  return text;
}

// Goes from the ANSI code page through UTF-16 to code page 850. If the first step fails, the input
// is returned unchanged.
std::string system_text_to_cp850(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
  if (n <= 0) return std::string(text);
  std::u16string wide(static_cast<std::size_t>(n), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), size, reinterpret_cast<wchar_t*>(wide.data()), n);
  return utf16_to_cp850(wide);
}

// Succeeds only if every character has an exact form in the product code page. When the product
// page is the process's own, the text is copied as it is.
bool system_text_to_product(std::string_view text, std::string& out) {
  const UINT product = product_code_page();
  if (text.empty() || product == GetACP()) {
    out.assign(text);
    return true;
  }
  const std::wstring wide = wide_text(CP_ACP, text);
  if (wide.empty()) return false;
  const int wide_size = static_cast<int>(wide.size());
  // UTF-8 and UTF-7 refuse the used-default flag; they hold every character.
  const bool whole = product == CP_UTF8 || product == CP_UTF7;
  BOOL used_default = FALSE;
  const DWORD flags = whole ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL* used = whole ? nullptr : &used_default;
  const int n = WideCharToMultiByte(product, flags, wide.data(), wide_size, nullptr, 0, nullptr, used);
  // used_default is set when some character had no form of its own and the default character took
  // its place. That is a refusal, not a lossy result.
  if (n <= 0 || used_default) return false;
  std::string converted(static_cast<std::size_t>(n), '\0');
  if (WideCharToMultiByte(product, flags, wide.data(), wide_size, converted.data(), n, nullptr, used) != n ||
      used_default)
    return false;
  // And back: the product must read the same characters.
  if (wide_text(product, converted) != wide) return false;
  out = std::move(converted);
  return true;
}

// Works the reverse way without the exactness checks, so characters with no ANSI form get the
// system default character. If the product text cannot be widened, wide is empty, n is 0 and the
// input is returned unchanged.
std::string product_text_to_system(std::string_view text) {
  const UINT product = product_code_page();
  if (text.empty() || product == GetACP()) return std::string(text);
  const std::wstring wide = wide_text(product, text);
  const int wide_size = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), wide_size, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string(text);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), wide_size, out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace sys
