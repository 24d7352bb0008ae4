// The main dialog's fields and their handlers (see dialog_fields.h).
//
// Floppy drives are refused as soon as a path begins with "a:" or "b:":
// the field (for the earlier installation: both 302 and 307) is emptied.
// An entry of exactly three characters that is not yet "X:\" is completed
// to an absolute directory against the current directory, the program's
// own (dialog_paths.h); the caret then goes behind the completed text, so
// the user types on where he was.
#include "installer/dialog_fields.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "installer/control_ids.h"
#include "installer/imisc/dialog_paths.h"
#include "installer/imisc/install_settings.h"
#include "installer/imisc/path_settings.h"
#include "installer/message_catalogue.h"
#include "platform/sys_file.h"
#include "platform/sys_system_text.h"

namespace {

// The limit each text field gets from limit_field_lengths, as the int the control message takes.
constexpr int field_limit = static_cast<int>(path_max_length);

// Where each text field's value lives. /* control => field */
struct TextField {
  int id;
  PathText InstallSettings::*value;
};
// Both read_dialog_fields and limit_field_lengths walk this table. It is the only table that holds
// the earlier installation's field, so that path is read and limited but never required.
constexpr std::array<TextField, 7> text_fields{{
    {ID_EXISTING_PATH, &InstallSettings::existing_path},
    {ID_DESTINATION_PATH, &InstallSettings::destination_path},
    {ID_LOG_PATH, &InstallSettings::log_path},
    {ID_OPTIONS_PATH, &InstallSettings::options_path},
    {ID_SCRIPT_PATH, &InstallSettings::script_path},
    {ID_UPLOAD_PATH, &InstallSettings::upload_path},
    {ID_DOWNLOAD_PATH, &InstallSettings::download_path},
}};

// The fields checked on "Install", in this order. /* field => message, control */
struct RequiredField {
  PathText InstallSettings::*value;
  MessageId empty_message;
  int id;
};
// validate_fields and settings_fault report only the first failure in this order. The destination
// comes first and is the one entry spared the settings_folder_fits test.
constexpr std::array<RequiredField, 6> required_fields{{
    {&InstallSettings::destination_path, MSG_EMPTY_DESTINATION, ID_DESTINATION_PATH},
    {&InstallSettings::log_path, MSG_EMPTY_LOG_PATH, ID_LOG_PATH},
    {&InstallSettings::options_path, MSG_EMPTY_OPTIONS_PATH, ID_OPTIONS_PATH},
    {&InstallSettings::script_path, MSG_EMPTY_SCRIPT_PATH, ID_SCRIPT_PATH},
    {&InstallSettings::upload_path, MSG_EMPTY_UPLOAD_PATH, ID_UPLOAD_PATH},
    {&InstallSettings::download_path, MSG_EMPTY_DOWNLOAD_PATH, ID_DOWNLOAD_PATH},
}};

// The data folders derived from the destination, and the folder each
// falls back to below it when the earlier one cannot be used.
// /* earlier installation's folder => new folder, its default, its control */
struct DataFolder {
  PathText EarlierInstallation::*earlier;
  PathText InstallSettings::*folder;
  const char* default_name;
  int id;
};
// place_data_folders fills these five settings and show_data_folders writes them to their
// controls. default_name is handed to place_data_folder along with the other paths.
constexpr std::array<DataFolder, 5> data_folders{{
    {&EarlierInstallation::earlier_capture, &InstallSettings::log_path, "LOG", ID_LOG_PATH},
    {&EarlierInstallation::earlier_options, &InstallSettings::options_path, "OPTIONS", ID_OPTIONS_PATH},
    {&EarlierInstallation::earlier_script, &InstallSettings::script_path, "SCRIPT", ID_SCRIPT_PATH},
    {&EarlierInstallation::earlier_upload, &InstallSettings::upload_path, "UPLOAD", ID_UPLOAD_PATH},
    {&EarlierInstallation::earlier_download, &InstallSettings::download_path, "DOWNLOAD", ID_DOWNLOAD_PATH},
}};

// The Windows directory, asked once; empty when the system would not say.
const char* windows_directory() {
  // The function-local static is built on the first call, so the system is queried only once per
  // run.
  static const PathText directory = [] {
    PathText text{};
    os_QueryWindowsDir(text.data(), static_cast<int>(text.size()));
    return text;
  }();
  return directory.data();
}

// > 0 while the program sets a field's text: the system's change
// notification is then not the user's, and set_field_text runs the handler.
int program_sets_text = 0;

void read_text(OsWindow dialog, int id, PathText& out) {
  // The window text is read into the buffer, at most out.size() characters.
  os_QueryWindowText(os_SubWin(dialog, id), static_cast<int>(out.size()), out.data());
}

bool on_floppy(const char* path) {
  return names_floppy(path);
}

// Completes a three-character entry of field `id`; the field is set only
// when the completion changed the text.
void complete_entry(OsWindow dialog, int id, PathText& path) {
  if (!complete_short_entry(path)) return;
  // path may be a field of install_settings, and the handler that set_field_text runs reads the
  // dialog back into that record. The copy keeps the text handed to the field steady.
  const PathText completed = path;
  set_field_text(dialog, id, completed.data());
  // The caret is moved only after the handler triggered by set_field_text has run.
  os_ContrlMgr(os_SubWin(dialog, id), OS_CTRL_CARET_TO_END, 0, 0);
}

bool file_exists(const PathText& path) {
  sys::FileStatus status;
  // An empty path is false without asking the file system, and a directory does not count as a
  // file.
  return path[0] != '\0' && sys::file_status(path.data(), status) && !status.is_directory;
}

// Both filled and different: something to carry over from one to the other.
bool differ(const PathText& a, const PathText& b) {
  // Example: "C:\OLD" and "c:\old" do not differ, because the comparison ignores letter case.
  return a[0] != '\0' && b[0] != '\0' && !equal_nocase(a.data(), b.data());
}

std::string path_message(MessageId id, const char* path) {
  return catalogue_format(id, std::string(path));
}

}  // namespace

// Either of the two settings files under the earlier folder is enough to read that installation's
// paths. When neither exists, or a path cannot be joined, the earlier installation is reset.
void probe_earlier_installation(const char* existing_path) {
  PathText options_file{};
  PathText path_file{};
  const bool named = existing_path[0] != '\0' &&
                     join_path(options_file, existing_path, "OPTIONS\\STANDARD.VPA") &&
                     join_path(path_file, existing_path, "OPTIONS\\VOKPATH.DAT");
  if (named && (file_exists(options_file) || file_exists(path_file))) {
    // The result is discarded; the options and script folders are screened against the Windows
    // directory either way.
    static_cast<void>(read_path_settings(earlier_installation, install_settings.existing_path.data(),
                                         options_file.data(), path_file.data()));
    screen_earlier_source(earlier_installation.earlier_options_dir, windows_directory());
    screen_earlier_source(earlier_installation.earlier_script_dir, windows_directory());
  } else {
    reset_earlier_installation(earlier_installation);
  }
}

// Each data folder is placed again from the existing path, the destination, the earlier
// installation's folder and the default name, in the table's order.
void place_data_folders() {
  const char* destination = install_settings.destination_path.data();
  for (const DataFolder& f : data_folders) {
    place_data_folder(install_settings.*f.folder, install_settings.existing_path.data(), destination,
                      (earlier_installation.*f.earlier).data(), f.default_name, windows_directory());
  }
}

// An offer holds only when an earlier installation was found and both paths of its pair are filled
// and differ ignoring case.
CarryOverOffer carry_over_offer() {
  const InstallSettings& s = install_settings;
  const EarlierInstallation& e = earlier_installation;
  const bool found = e.earlier_found != 0;
  CarryOverOffer offer;
  offer.phonebook = found && differ(s.existing_path, s.destination_path);
  offer.options = found && differ(s.options_path, e.earlier_options_dir);
  offer.scripts = found && differ(s.script_path, e.earlier_script_dir);
  return offer;
}

bool complete_short_entry(PathText& path) {
  // Only an entry of exactly three characters is completed; any other length is left as typed.
  if (std::strlen(path.data()) != 3) return false;
  const PathText typed = path;
  std::array<char, path_capacity> current{};
  os_QueryCWD(current.data(), static_cast<int>(current.size()));
  complete_short_path(path, current.data());
  // The copy of the typed text tells whether complete_short_path changed anything, and only a
  // change returns true.
  return std::strcmp(path.data(), typed.data()) != 0;
}

bool names_floppy(const char* path) {
  // For an empty string the first test fails, so path[1] is never read. Example: "B:\X" and "a:"
  // match, while "ab" does not.
  return (path[0] == 'a' || path[0] == 'A' || path[0] == 'b' || path[0] == 'B') && path[1] == ':';
}

// The emptiness of every field is checked before anything else. One ANSI flag from the caller
// covers all fields, and then each field is tested as absolute and as fitting the settings, in
// table order. The result is empty when nothing is wrong.
std::string settings_fault(const InstallSettings& settings, bool typed_in_ansi) {
  for (const RequiredField& f : required_fields)
    if ((settings.*f.value)[0] == '\0') return message_text(f.empty_message);
  if (!typed_in_ansi) return message_text(MSG_PATH_NOT_ANSI);
  for (const RequiredField& f : required_fields) {
    const char* path = (settings.*f.value).data();
    if (is_absolute_destination(path)) continue;
    return path_message(MSG_PATH_NOT_ABSOLUTE, path);
  }
  for (const RequiredField& f : required_fields) {
    if (f.value == &InstallSettings::destination_path || settings_folder_fits(settings, settings.*f.value))
      continue;
    return path_message(MSG_PATH_NOT_IN_SETTINGS, (settings.*f.value).data());
  }
  return {};
}

namespace {

// existing_path is emptied before set_field_text runs on_existing_path. That handler therefore
// sees an empty previous value, so a destination that is filled stays as it is.
void on_installed_box(OsWindow dialog) {
  install_settings.existing_installed = os_IsButtonChecked(dialog, ID_EXISTING_INSTALLED);
  if (install_settings.existing_installed != 0) {
    enable_existing_path(dialog, 1);
    return;
  }
  enable_existing_path(dialog, 0);
  install_settings.existing_path[0] = '\0';
  set_field_text(dialog, ID_EXISTING_PATH, "");
}

void on_existing_path(OsWindow dialog) {
  // The beta mark is cleared before the probe, so it is set only by probing the new path.
  earlier_installation.earlier_is_beta = 0;
  const PathText previous = install_settings.existing_path;
  // Every setting is refreshed from the dialog, including the existing path just typed.
  read_dialog_fields(dialog);
  PathText& existing = install_settings.existing_path;
  complete_entry(dialog, ID_EXISTING_PATH, existing);
  // A floppy path empties both fields, and each set_field_text runs its own handler. No probe is
  // made, so earlier_installation keeps what it held before.
  if (on_floppy(existing.data())) {
    set_field_text(dialog, ID_EXISTING_PATH, "");
    set_field_text(dialog, ID_DESTINATION_PATH, "");
  } else {
    probe_earlier_installation(existing.data());
  }
  PathText& destination = install_settings.destination_path;
  // The destination follows until the user types one of his own.
  if (destination[0] == '\0' || equal_nocase(destination.data(), previous.data())) destination = existing;
  // set_field_text runs on_destination_path, which reads the dialog into install_settings, so the
  // shown text is copied first.
  const PathText shown = destination;
  set_field_text(dialog, ID_DESTINATION_PATH, shown.data());
  update_copy_boxes(dialog);
}

void on_destination_path(OsWindow dialog) {
  read_dialog_fields(dialog);
  PathText& destination = install_settings.destination_path;
  complete_entry(dialog, ID_DESTINATION_PATH, destination);
  if (on_floppy(destination.data())) set_field_text(dialog, ID_DESTINATION_PATH, "");
  // The data folders are derived from the destination just read, then written out. This writing
  // runs the options and script handlers before the copy boxes are updated.
  place_data_folders();
  show_data_folders(dialog);
  update_copy_boxes(dialog);
}

void on_options_path(OsWindow dialog) {
  read_text(dialog, ID_OPTIONS_PATH, install_settings.options_path);
  update_copy_boxes(dialog);
}

void on_script_path(OsWindow dialog) {
  read_text(dialog, ID_SCRIPT_PATH, install_settings.script_path);
  update_copy_boxes(dialog);
}

// Only four fields have handlers; the check box and the log, upload and download fields do nothing
// here.
void run_field_handler(OsWindow dialog, int id) {
  switch (id) {
    case ID_EXISTING_PATH:
      on_existing_path(dialog);
      break;
    case ID_DESTINATION_PATH:
      on_destination_path(dialog);
      break;
    case ID_OPTIONS_PATH:
      on_options_path(dialog);
      break;
    case ID_SCRIPT_PATH:
      on_script_path(dialog);
      break;
    default:
      break;
  }
}

}  // namespace

void read_dialog_fields(OsWindow dialog) {
  install_settings.existing_installed = os_IsButtonChecked(dialog, ID_EXISTING_INSTALLED);
  install_settings.convert_options = os_IsButtonChecked(dialog, ID_CONVERT_OPTIONS);
  install_settings.convert_phonebook = os_IsButtonChecked(dialog, ID_CONVERT_PHONEBOOK);
  install_settings.copy_scripts = os_IsButtonChecked(dialog, ID_COPY_SCRIPTS);
  // All seven text fields are read, the earlier installation's path among them, so any handler
  // that calls this function overwrites every path in install_settings.
  for (const TextField& f : text_fields) read_text(dialog, f.id, install_settings.*f.value);
}

void limit_field_lengths(OsWindow dialog) {
  for (const TextField& f : text_fields)
    os_ContrlMgr(os_SubWin(dialog, f.id), OS_CTRL_LIMIT_TEXT, field_limit, 0);
}

void show_data_folders(OsWindow dialog) {
  // The handlers of 311 and 312 read their fields back into the record.
  const InstallSettings shown = install_settings;
  // The loop reads from the snapshot, so each field shows the value placed before the first write
  // changed the record.
  for (const DataFolder& f : data_folders) set_field_text(dialog, f.id, (shown.*f.folder).data());
}

void enable_existing_path(OsWindow dialog, int flag) {
  // The label is enabled and disabled together with its field.
  os_EnableWindow(os_SubWin(dialog, ID_EXISTING_LABEL), flag);
  os_EnableWindow(os_SubWin(dialog, ID_EXISTING_PATH), flag);
}

void update_copy_boxes(OsWindow dialog) {
  const CarryOverOffer offer = carry_over_offer();
  os_EnableWindow(os_SubWin(dialog, ID_CONVERT_PHONEBOOK), offer.phonebook ? 1 : 0);
  os_EnableWindow(os_SubWin(dialog, ID_CONVERT_OPTIONS), offer.options ? 1 : 0);
  os_EnableWindow(os_SubWin(dialog, ID_COPY_SCRIPTS), offer.scripts ? 1 : 0);
}

// Returns 1 when every field passes. Otherwise it returns 0 after one message, with the focus on
// the failing field. All emptiness comes first; after that each field in turn is checked for ANSI
// text, for being absolute and for fitting the settings.
int validate_fields(OsWindow dialog) {
  for (const RequiredField& f : required_fields) {
    if ((install_settings.*f.value)[0] != '\0') continue;
    show_info(message_text(f.empty_message));
    os_SetFocus(os_SubWin(dialog, f.id));
    return 0;
  }
  for (const RequiredField& f : required_fields) {
    // The field's own text, before the ANSI code page's best fit made
    // another path of it.
    std::array<char16_t, path_capacity> typed{};
    os_QueryWindowTextWide(os_SubWin(dialog, f.id), static_cast<int>(typed.size()), typed.data());
    const char* path = (install_settings.*f.value).data();
    // A zero from os_IsAnsiText means the typed text has characters outside the ANSI code page.
    if (os_IsAnsiText(typed.data()) == 0) {
      show_info(message_text(MSG_PATH_NOT_ANSI));
    } else if (!is_absolute_destination(path)) {
      show_info(path_message(MSG_PATH_NOT_ABSOLUTE, path).c_str());
    } else if (f.value != &InstallSettings::destination_path &&
               !settings_folder_fits(install_settings, install_settings.*f.value)) {
      show_info(path_message(MSG_PATH_NOT_IN_SETTINGS, path).c_str());
    } else {
      continue;
    }
    os_SetFocus(os_SubWin(dialog, f.id));
    return 0;
  }
  return 1;
}

void set_field_text(OsWindow dialog, int id, const char* text) {
  // The counter is raised only around the system call, so the text-change notification this causes
  // is ignored by handle_field_notification. The handler is then run once here, after the counter
  // is back down, and it may set further fields in turn.
  ++program_sets_text;
  os_SetWindowText(os_SubWin(dialog, id), text);
  --program_sets_text;
  run_field_handler(dialog, id);
}

// Returns 1 for the controls it handles and 0 for any other. The existing and destination fields
// react only to text changes made by the user.
int handle_field_notification(OsWindow dialog, int id, int notification) {
  const bool text_changed = notification == OS_NOTIFY_TEXT_CHANGED;
  switch (id) {
    case ID_EXISTING_INSTALLED:
      on_installed_box(dialog);
      return 1;
    case ID_EXISTING_PATH:
    case ID_DESTINATION_PATH:
      if (text_changed && program_sets_text == 0) run_field_handler(dialog, id);
      return 1;
    case ID_OPTIONS_PATH:
    case ID_SCRIPT_PATH:
      // The options and script handlers run on any notification other than a text change, and on a
      // text change only when the user made it.
      if (!text_changed || program_sets_text == 0) run_field_handler(dialog, id);
      return 1;
    default:
      return 0;
  }
}
