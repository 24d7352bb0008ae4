// Which Win32 file call a path goes to: the ANSI one or the wide one.
//
// The engine holds paths as bytes. Member names are UTF-8 once the engine
// has read them (converted from code page 437 where the archive says so);
// everything else it is given (the archive name, -d) arrives from the
// command line in the ANSI code page. A path that is plain ASCII, or that is
// not well-formed UTF-8, therefore goes to the ANSI call unchanged, exactly
// as it always did; a well-formed UTF-8 path with other characters goes to
// the wide call, so every Unicode character of a member name reaches the
// file system, whatever the ANSI code page holds. (A path that mixes an
// ANSI-coded extraction directory with a UTF-8 member name is not UTF-8 and
// takes the ANSI call: its member part is then shown in the ANSI code page.)
#pragma once

#include <windows.h>

#include <string>

namespace sys {

class WidePath {
 public:
  explicit WidePath(const char* path) {
    bool ascii = true;
    for (const char* p = path; *p != '\0'; ++p)
      if (static_cast<unsigned char>(*p) >= 0x80) ascii = false;
    if (ascii) {
      convert(CP_ACP, 0, path);
      return;
    }
    utf8_ = convert(CP_UTF8, MB_ERR_INVALID_CHARS, path);
    if (!utf8_) convert(CP_ACP, 0, path);
  }

  // True when the path is UTF-8 with characters beyond ASCII: use the wide call.
  [[nodiscard]] bool utf8() const { return utf8_; }
  // The path as UTF-16 (from UTF-8, or else from the ANSI code page).
  [[nodiscard]] const wchar_t* get() const { return wide_.c_str(); }

 private:
  bool convert(UINT code_page, DWORD flags, const char* path) {
    const int n = MultiByteToWideChar(code_page, flags, path, -1, nullptr, 0);
    if (n <= 0) return false;
    wide_.assign(static_cast<std::size_t>(n), L'\0');
    if (MultiByteToWideChar(code_page, flags, path, -1, wide_.data(), n) != n) return false;
    wide_.resize(static_cast<std::size_t>(n - 1));
    return true;
  }

  std::wstring wide_;
  bool utf8_ = false;
};

}  // namespace sys
