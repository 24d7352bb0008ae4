// The shell services of the installer's layer: the user's registry, the
// environment, the program search path, the shell's special folders, the
// ANSI code page, and the shell-link object that makes Start-menu shortcuts.
//
// Every call that can fail gives back the system's code: a Win32 error
// (OsError, 0 for success) for registry, environment and search calls, a COM
// result (OsComResult, negative for failure) for the COM and shell calls.
// The installer reports none of them, but tests and a debugger can see why a
// shortcut is missing.
//
// Texts: all paths here are in the system's ANSI code page, as the shell
// link's ANSI interface (IShellLinkA) wants them. A catalogue text (code page
// 850) becomes ANSI through os_Cp850ToAnsi, which goes through the project's
// own 850 table and Unicode: the system's "OEM" conversions follow the
// machine's OEM code page, which is not 850 everywhere (437 under Wine here).
//
// Owners: a registry key, the thread's COM apartment and a shell-link object
// each live in a small move-only owner that releases on every path. Moving
// hands the resource over; assigning releases the old one first. The
// apartment owner balances only an initialisation that succeeded (S_OK or
// S_FALSE): a thread already in another apartment model keeps it.
//
// Registry writes serve the uninstall registration only: values of one key
// below HKEY_CURRENT_USER, and the key's removal.
//
// Left out: wide-character paths, any shell-link field the Start-menu step
// does not set.
#pragma once

#include <cstdint>
#include <utility>

using OsError = std::uint32_t;     // a Win32 error code; 0 = success
using OsComResult = std::int32_t;  // an HRESULT; negative = failure
inline constexpr OsError OS_OK = 0;

[[nodiscard]] inline bool os_ComSucceeded(OsComResult result) {
  return result >= 0;
}

// A move-only owner of one system pointer, freed by `Free` when the owner
// goes or takes another.
template <void (*Free)(void*)>
class OsOwned {
 public:
  OsOwned() = default;
  explicit OsOwned(void* pointer) : pointer_(pointer) {}
  OsOwned(const OsOwned&) = delete;
  OsOwned& operator=(const OsOwned&) = delete;
  OsOwned(OsOwned&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  OsOwned& operator=(OsOwned&& other) noexcept {
    if (this != &other) reset(std::exchange(other.pointer_, nullptr));
    return *this;
  }
  ~OsOwned() { reset(); }

  [[nodiscard]] void* get() const { return pointer_; }
  [[nodiscard]] bool valid() const { return pointer_ != nullptr; }
  void reset(void* pointer = nullptr) {
    if (pointer_ != nullptr) Free(pointer_);
    pointer_ = pointer;
  }

 private:
  void* pointer_ = nullptr;
};

void os_CloseRegKey(void* key);             // RegCloseKey
void os_ReleaseComInterface(void* object);  // IUnknown::Release

// --- registry --------------------------------------------------------------

// An open registry key (HKEY).
using OsRegKey = OsOwned<os_CloseRegKey>;

// Opens `subkey` below HKEY_CURRENT_USER for reading, creating it when it is
// missing. Returns 0 or the system's error code (`key` then stays closed).
[[nodiscard]] OsError os_RegOpenUserKey(const char* subkey, OsRegKey& key);

// Reads the data of value `name` into `buffer` (`size` bytes) as text,
// whatever the value's type, and terminates it. A value that does not fit
// fails (ERROR_MORE_DATA) and leaves `buffer` empty, as does any failure.
[[nodiscard]] OsError os_RegQueryText(const OsRegKey& key, const char* name, char* buffer, int size);

// Opens `subkey` below HKEY_CURRENT_USER for reading only when it exists:
// ERROR_FILE_NOT_FOUND when it does not (nothing is made).
[[nodiscard]] OsError os_RegOpenExistingUserKey(const char* subkey, OsRegKey& key);

// Opens `subkey` below HKEY_CURRENT_USER for reading and writing, creating
// it (and the keys above it) when it is missing.
[[nodiscard]] OsError os_RegOpenUserKeyForWriting(const char* subkey, OsRegKey& key);

// Writes value `name` of an open key as text (REG_SZ) or as a number
// (REG_DWORD), replacing a value of that name.
[[nodiscard]] OsError os_RegSetText(const OsRegKey& key, const char* name, const char* text);
[[nodiscard]] OsError os_RegSetNumber(const OsRegKey& key, const char* name, std::uint32_t number);

// Removes `subkey` below HKEY_CURRENT_USER with its values (it must have no
// subkeys). A key that is not there is no error.
[[nodiscard]] OsError os_RegDeleteUserKey(const char* subkey);

// --- environment, search path, special folders ----------------------------

// Expands %NAME% references of `text` into `out` (`size` bytes). A result
// that does not fit fails with ERROR_INSUFFICIENT_BUFFER and leaves `out`
// empty: a cut path names another directory.
[[nodiscard]] OsError os_ExpandEnvironment(const char* text, char* out, int size);

// Looks for `file_name` along the system's search path (no path list of our
// own, no default extension). Writes the found file's full path into `out`;
// ERROR_FILE_NOT_FOUND (and `out` empty) when it is nowhere.
[[nodiscard]] OsError os_SearchPath(const char* file_name, char* out, int size);

// The current user's Start-menu Programs folder as the shell knows it
// (CSIDL_PROGRAMS), without a trailing backslash; created when missing.
[[nodiscard]] OsComResult os_ProgramsFolder(char* out, int size);

// --- code pages --------------------------------------------------------------

// A code page 850 text in the system's ANSI code page, into `out` (`size`
// bytes, terminated). `out` may be `text` itself. Characters the ANSI code
// page lacks become the system's nearest choice. Fails when it does not fit.
[[nodiscard]] OsError os_Cp850ToAnsi(const char* text, char* out, int size);

// An ANSI text, terminator included, as wide characters into `out` (`count`
// wide characters). Fails when it does not fit.
[[nodiscard]] OsError os_AnsiToWide(const char* text, char16_t* out, int count);

// --- COM and the shell-link object ---------------------------------------

// The calling thread's COM apartment (CoInitialize) for the owner's life.
class OsComApartment {
 public:
  OsComApartment();
  OsComApartment(const OsComApartment&) = delete;
  OsComApartment& operator=(const OsComApartment&) = delete;
  OsComApartment(OsComApartment&& other) noexcept
      : result_(other.result_), owned_(std::exchange(other.owned_, false)) {}
  OsComApartment& operator=(OsComApartment&& other) noexcept {
    if (this != &other) {
      release();
      result_ = other.result_;
      owned_ = std::exchange(other.owned_, false);
    }
    return *this;
  }
  ~OsComApartment() { release(); }

  // CoInitialize's result; failure means COM calls on this thread may fail.
  [[nodiscard]] OsComResult result() const { return result_; }
  [[nodiscard]] bool owned() const { return owned_; }
  void release();

 private:
  OsComResult result_ = 0;
  bool owned_ = false;  // this owner must balance a successful CoInitialize
};

// One shell-link object (IShellLinkA), released when the owner goes. Every
// setter returns the interface's result.
class OsShellLink {
 public:
  // Creates the object (in-process server); releases one held before.
  [[nodiscard]] OsComResult create();
  [[nodiscard]] bool valid() const { return link_.valid(); }
  void reset() { link_.reset(); }

  [[nodiscard]] OsComResult set_path(const char* path);
  [[nodiscard]] OsComResult set_arguments(const char* arguments);
  [[nodiscard]] OsComResult set_working_directory(const char* directory);
  [[nodiscard]] OsComResult set_description(const char* description);
  [[nodiscard]] OsComResult set_icon_location(const char* path, int index);
  // Saves the object through its IPersistStream as `file` (a wide path,
  // terminated; made or replaced) and tells the shell of the file; the
  // interfaces are released on every path. Returns the first failing result.
  [[nodiscard]] OsComResult save(const char16_t* file);

 private:
  OsOwned<os_ReleaseComInterface> link_;  // IShellLinkA
};
