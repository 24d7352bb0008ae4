// The layer's shell services on Win32 (see os_shell.h): registry, environment,
// search path, special folders, code pages, COM and the shell-link object.
//
// The shell link is reached through its ANSI interface; the three COM
// identifiers are the public ones, spelled out here so that the program needs
// no import library for them.
#include <windows.h>
// Before the shell headers: they take their interfaces from these.
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

#include <cstring>
#include <string>

#include "platform/cp850.h"
#include "platform/os_shell.h"

namespace {

// {00021401-0000-0000-C000-000000000046}
constexpr GUID shell_link_class = {
    0x00021401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {000214EE-0000-0000-C000-000000000046}
constexpr GUID shell_link_a_interface = {
    0x000214EE, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {00000109-0000-0000-C000-000000000046}
constexpr GUID persist_stream_interface = {
    0x00000109, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

IShellLinkA* link_of(const OsOwned<os_ReleaseComInterface>& link) {
  return static_cast<IShellLinkA*>(link.get());
}

// The calling thread's last error as a COM result; a failure even when the
// system left no code.
HRESULT last_error_result() {
  const DWORD error = GetLastError();
  return error != 0 ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

OsError clear_on_failure(OsError error, char* out, int size) {
  if (error != OS_OK && out != nullptr && size > 0) out[0] = '\0';
  return error;
}

}  // namespace

// --- registry --------------------------------------------------------------

void os_CloseRegKey(void* key) {
  RegCloseKey(static_cast<HKEY>(key));
}

void os_ReleaseComInterface(void* object) {
  static_cast<IUnknown*>(object)->Release();
}

OsError os_RegOpenUserKey(const char* subkey, OsRegKey& key) {
  HKEY opened = nullptr;
  const LONG error = RegCreateKeyExA(HKEY_CURRENT_USER, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ,
                                     nullptr, &opened, nullptr);
  if (error != ERROR_SUCCESS) {
    key.reset();
    return static_cast<OsError>(error);
  }
  key.reset(opened);
  return OS_OK;
}

OsError os_RegQueryText(const OsRegKey& key, const char* name, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return ERROR_INVALID_PARAMETER;
  buffer[0] = '\0';
  if (!key.valid()) return ERROR_INVALID_HANDLE;
  // One byte is kept back for the terminator: a value stored without one
  // still comes back as a terminated text.
  DWORD bytes = static_cast<DWORD>(size - 1);
  const LONG error = RegQueryValueExA(static_cast<HKEY>(key.get()), name, nullptr, nullptr,
                                      reinterpret_cast<BYTE*>(buffer), &bytes);
  if (error != ERROR_SUCCESS) return clear_on_failure(static_cast<OsError>(error), buffer, size);
  buffer[bytes] = '\0';
  return OS_OK;
}

OsError os_RegOpenExistingUserKey(const char* subkey, OsRegKey& key) {
  HKEY opened = nullptr;
  const LONG error = RegOpenKeyExA(HKEY_CURRENT_USER, subkey, 0, KEY_READ, &opened);
  if (error != ERROR_SUCCESS) {
    key.reset();
    return static_cast<OsError>(error);
  }
  key.reset(opened);
  return OS_OK;
}

OsError os_RegOpenUserKeyForWriting(const char* subkey, OsRegKey& key) {
  HKEY opened = nullptr;
  const LONG error = RegCreateKeyExA(HKEY_CURRENT_USER, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     KEY_READ | KEY_WRITE, nullptr, &opened, nullptr);
  if (error != ERROR_SUCCESS) {
    key.reset();
    return static_cast<OsError>(error);
  }
  key.reset(opened);
  return OS_OK;
}

OsError os_RegSetText(const OsRegKey& key, const char* name, const char* text) {
  if (!key.valid()) return ERROR_INVALID_HANDLE;
  const DWORD bytes = static_cast<DWORD>(std::strlen(text) + 1);  // with its terminator
  return static_cast<OsError>(RegSetValueExA(static_cast<HKEY>(key.get()), name, 0, REG_SZ,
                                             reinterpret_cast<const BYTE*>(text), bytes));
}

OsError os_RegSetNumber(const OsRegKey& key, const char* name, std::uint32_t number) {
  if (!key.valid()) return ERROR_INVALID_HANDLE;
  const DWORD value = number;
  return static_cast<OsError>(RegSetValueExA(static_cast<HKEY>(key.get()), name, 0, REG_DWORD,
                                             reinterpret_cast<const BYTE*>(&value), sizeof value));
}

OsError os_RegDeleteUserKey(const char* subkey) {
  const LONG error = RegDeleteKeyA(HKEY_CURRENT_USER, subkey);
  if (error == ERROR_FILE_NOT_FOUND) return OS_OK;
  return static_cast<OsError>(error);
}

// --- environment, search path, special folders ----------------------------

OsError os_ExpandEnvironment(const char* text, char* out, int size) {
  if (out == nullptr || size <= 0) return ERROR_INVALID_PARAMETER;
  // The count includes the terminator; one larger than the buffer means "did
  // not fit".
  const DWORD needed = ExpandEnvironmentStringsA(text, out, static_cast<DWORD>(size));
  if (needed == 0) return clear_on_failure(static_cast<OsError>(GetLastError()), out, size);
  if (needed > static_cast<DWORD>(size)) return clear_on_failure(ERROR_INSUFFICIENT_BUFFER, out, size);
  return OS_OK;
}

OsError os_SearchPath(const char* file_name, char* out, int size) {
  if (out == nullptr || size <= 0) return ERROR_INVALID_PARAMETER;
  const DWORD length = SearchPathA(nullptr, file_name, "", static_cast<DWORD>(size), out, nullptr);
  if (length == 0) {
    const DWORD error = GetLastError();
    return clear_on_failure(error != 0 ? static_cast<OsError>(error) : ERROR_FILE_NOT_FOUND, out, size);
  }
  if (length >= static_cast<DWORD>(size)) return clear_on_failure(ERROR_INSUFFICIENT_BUFFER, out, size);
  return OS_OK;
}

OsComResult os_ProgramsFolder(char* out, int size) {
  if (out == nullptr || size <= 0) return E_INVALIDARG;
  out[0] = '\0';
  char path[MAX_PATH] = {};
  const HRESULT result = SHGetFolderPathA(nullptr, CSIDL_PROGRAMS | CSIDL_FLAG_CREATE, nullptr, 0, path);
  if (FAILED(result)) return result;
  std::string folder = path;
  if (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  if (folder.empty() || folder.size() >= static_cast<std::size_t>(size)) return E_FAIL;
  folder.copy(out, folder.size());
  out[folder.size()] = '\0';
  return S_OK;
}

// --- code pages --------------------------------------------------------------

OsError os_Cp850ToAnsi(const char* text, char* out, int size) {
  if (out == nullptr || size <= 0) return ERROR_INVALID_PARAMETER;
  const std::u16string unicode = cp850_to_utf16(text);
  const std::wstring wide(unicode.begin(), unicode.end());
  // Converted in full before `out` is touched, so `text` may be `out`.
  const int length = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, out, size, nullptr, nullptr);
  if (length == 0) return clear_on_failure(static_cast<OsError>(GetLastError()), out, size);
  return OS_OK;
}

OsError os_AnsiToWide(const char* text, char16_t* out, int count) {
  if (out == nullptr || count <= 0) return ERROR_INVALID_PARAMETER;
  const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, reinterpret_cast<wchar_t*>(out), count);
  if (length == 0) {
    out[0] = u'\0';
    return static_cast<OsError>(GetLastError());
  }
  return OS_OK;
}

// --- COM and the shell-link object ---------------------------------------

OsComApartment::OsComApartment() : result_(CoInitialize(nullptr)), owned_(SUCCEEDED(result_)) {}

void OsComApartment::release() {
  if (owned_) CoUninitialize();
  owned_ = false;
}

OsComResult OsShellLink::create() {
  link_.reset();
  void* created = nullptr;
  const HRESULT result =
      CoCreateInstance(shell_link_class, nullptr, CLSCTX_INPROC_SERVER, shell_link_a_interface, &created);
  if (SUCCEEDED(result)) link_.reset(created);
  return result;
}

OsComResult OsShellLink::set_path(const char* path) {
  return link_.valid() ? link_of(link_)->SetPath(path) : E_POINTER;
}

OsComResult OsShellLink::set_arguments(const char* arguments) {
  return link_.valid() ? link_of(link_)->SetArguments(arguments) : E_POINTER;
}

OsComResult OsShellLink::set_working_directory(const char* directory) {
  return link_.valid() ? link_of(link_)->SetWorkingDirectory(directory) : E_POINTER;
}

OsComResult OsShellLink::set_description(const char* description) {
  return link_.valid() ? link_of(link_)->SetDescription(description) : E_POINTER;
}

OsComResult OsShellLink::set_icon_location(const char* path, int index) {
  return link_.valid() ? link_of(link_)->SetIconLocation(path, index) : E_POINTER;
}

// The link's bytes come from its IPersistStream and are written here, then
// the shell is told of the new file, as IPersistFile::Save would tell it:
// Wine's IPersistFile::Save also starts its menu builder for every link
// and waits for it, some 20 ms a link, longer than the rest of the
// Start-menu step together.
OsComResult OsShellLink::save(const char16_t* file) {
  if (!link_.valid()) return E_POINTER;
  void* queried = nullptr;
  HRESULT result = link_of(link_)->QueryInterface(persist_stream_interface, &queried);
  if (FAILED(result)) return result;
  const OsOwned<os_ReleaseComInterface> persist(queried);
  IStream* stream = nullptr;
  result = CreateStreamOnHGlobal(nullptr, TRUE, &stream);
  if (FAILED(result)) return result;
  const OsOwned<os_ReleaseComInterface> owned_stream(stream);
  result = static_cast<IPersistStream*>(persist.get())->Save(stream, TRUE);
  if (FAILED(result)) return result;
  HGLOBAL memory = nullptr;
  result = GetHGlobalFromStream(stream, &memory);
  if (FAILED(result)) return result;
  STATSTG status{};
  result = stream->Stat(&status, STATFLAG_NONAME);
  if (FAILED(result)) return result;
  const auto size = static_cast<DWORD>(status.cbSize.QuadPart);
  const wchar_t* path = reinterpret_cast<const wchar_t*>(file);
  HANDLE handle = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return last_error_result();
  const void* bytes = GlobalLock(memory);
  DWORD written = 0;
  const bool wrote = bytes != nullptr && WriteFile(handle, bytes, size, &written, nullptr) && written == size;
  result = wrote ? S_OK : last_error_result();
  if (bytes != nullptr) GlobalUnlock(memory);
  if (!CloseHandle(handle) && wrote) result = last_error_result();
  if (SUCCEEDED(result)) SHChangeNotify(SHCNE_CREATE, SHCNF_PATHW, path, nullptr);
  return result;
}
