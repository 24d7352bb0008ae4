// The trilingual message catalogue and the three message boxes that show it.
//
// Every text the program itself shows at run time comes from
// `message_table`, picked by `Language` (0 English, 1 German, 2 French). The
// texts are stored in code page 850 and are handed to the windowing layer as
// stored: the layer shows message-box texts and label texts in code page 850
// (see platform/os_layer.h). A catalogue text that goes to a system call
// directly (the Start-menu folder name) must be converted first
// (platform/cp850.h).
#pragma once

#include <array>
#include <cstdio>
#include <string>

#include "platform/os_layer.h"
#include "platform/sys_system_text.h"

enum MessageId : int {
  MSG_STATUS_DONE = 0,
  MSG_ABORTED = 1,
  MSG_INSTALL_ERROR = 2,
  MSG_NO_ARCHIVE = 3,
  MSG_NEEDS_NT4 = 4,
  MSG_ALL_DONE = 5,
  MSG_EMPTY_DESTINATION = 6,
  MSG_EMPTY_LOG_PATH = 7,
  MSG_EMPTY_OPTIONS_PATH = 8,
  MSG_EMPTY_SCRIPT_PATH = 9,
  MSG_EMPTY_UPLOAD_PATH = 10,
  MSG_EMPTY_DOWNLOAD_PATH = 11,
  TITLE_INFORMATION = 12,
  TITLE_ERROR = 13,
  MSG_BETA_UPGRADE = 14,
  MSG_BETA_OVERWRITE = 15,
  MSG_OVERWRITE_FILE = 16,
  MSG_OVERWRITE_OPTIONS = 17,
  MSG_BACKUPS_MADE = 18,
  MSG_READ_DOCS = 19,
  MSG_STATUS_CLEANUP = 20,
  MSG_STATUS_PATHS = 21,
  MSG_STATUS_FOLDER = 22,
  TEXT_ORDER_FROM = 23,
  TEXT_FOLDER_NAME = 24,
  MSG_FILES_KEPT = 25,
  MSG_BACKUP_COPY_FAILED = 26,
  MSG_BACKUP_COPY_DIFFERS = 27,
  MSG_BACKUP_NAMES_TAKEN = 28,
  MSG_BACKUP_NAME_TOO_LONG = 29,
  MSG_NO_SPACE = 30,
  MSG_PATH_NOT_ANSI = 31,      // a field's path has characters outside the ANSI code page
  MSG_PATH_NOT_ABSOLUTE = 32,  // %s: the path
  MSG_PATH_TOO_LONG = 33,      // %s: the member, %s: its path
  MSG_UNINSTALL_CONFIRM = 34,  // %s: the installation directory
  MSG_UNINSTALL_RESTORE = 35,
  MSG_UNINSTALL_DONE = 36,
  MSG_UNINSTALL_LEFT = 37,        // heads the list of what stays
  MSG_LEFT_CHANGED = 38,          // %s: the file, in each MSG_LEFT_* line
  MSG_LEFT_THERE_BEFORE = 39,
  MSG_LEFT_USERS_COPY = 40,
  MSG_LEFT_BACKUP = 41,
  MSG_LEFT_UNVERIFIABLE = 42,
  MSG_LEFT_NOT_INSTALLED = 43,
  MSG_LEFT_CANNOT_REMOVE = 44,    // %s: the file, %s: the system's reason
  MSG_LEFT_CANNOT_RESTORE = 45,   // %s: the file, %s: the system's reason
  MSG_LEFT_MORE = 46,             // %u: lines not shown
  MSG_UNINSTALL_NO_RECORD = 47,   // the cause follows on a second line
  MSG_UNINSTALL_INCOMPLETE = 48,  // heads the list when something could not be removed
  MSG_PATH_NOT_IN_SETTINGS = 49,  // %s: a data folder the options file cannot hold in the product's code page
  message_count
};

inline constexpr int language_count = 3;

// One entry: its text in English, German and French (code page 850).
struct CatalogueEntry {
  std::array<const char*, language_count> text;
};

extern const std::array<CatalogueEntry, message_count> message_table;

// The entry's text in the run's language.
[[nodiscard]] const char* message_text(MessageId id);

// The entry's text formatted with `texts` (printf %s arguments in order),
// each given in the system's code page and converted to the boxes'.
template <typename... Texts>
[[nodiscard]] std::string catalogue_format(MessageId id, const Texts&... texts) {
  const char* format = message_text(id);
  const int length = std::snprintf(nullptr, 0, format, sys::system_text_to_cp850(texts).c_str()...);
  std::string out(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  std::snprintf(out.data(), out.size() + 1, format, sys::system_text_to_cp850(texts).c_str()...);
  return out;
}

// A box owned by `owner` (0: none), made on the owner's thread whichever
// thread asks: from another thread it is sent there as UM_MESSAGE_BOX, which
// the owner's procedure must handle. Returns os_MessageBox's result.
int message_box(OsWindow owner, const char* title, const char* text, unsigned style);
// Information box: owner `main_dialog`, title TITLE_INFORMATION, one OK button.
void show_info(const char* text);
// Error box: owner `main_dialog`, title TITLE_ERROR, one OK button.
void show_error(const char* text);
// Question with Yes and No (style + 0x11); 1 only when the answer is Yes.
// Style 0x80 marks questions whose Yes overwrites something.
[[nodiscard]] int ask_yes_no(OsWindow owner, const char* title, const char* text, unsigned style);
