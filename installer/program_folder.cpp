// The Start-menu step (see program_folder.h).
//
// The folder goes below the user's Programs folder, named by the registry
// value "Programs" of the user's shell folders. When that value cannot be
// read, or names no usable directory (empty, relative, a drive's root), the
// shell's own Programs folder is used instead; only when that fails too is
// the step skipped. The folder is never made at a drive's root.
//
// The folder name comes from the catalogue in code page 850 and is turned
// into the ANSI code page, in which every path here is held: the shell link
// is made through its ANSI interface, and only the file name it is saved
// under is handed over in wide characters.
//
// A second installation finds the folder in place (its creation fails and
// is ignored) and saves every shortcut again over the old file.
#include "installer/program_folder.h"

#include <cstdio>
#include <cstring>

#include "installer/imisc/install_journal.h"
#include "installer/install_reporter.h"
#include "installer/message_catalogue.h"
#include "installer/setup_state.h"
#include "installer/shortcut_table.h"
#include "platform/os_shell.h"
#include "platform/sys_fsops.h"

namespace {

constexpr char shell_folders_key[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr char programs_value[] = "Programs";
constexpr char shortcut_extension[] = ".LNK";
constexpr int path_size_int = static_cast<int>(path_capacity);

// The registry's Programs folder when it is usable, else the shell's own.
bool find_programs_folder(PathText& out) {
  if (get_programs_folder(out.data(), path_size_int) != 0 && programs_folder_usable(out.data())) return true;
  return os_ComSucceeded(os_ProgramsFolder(out.data(), path_size_int)) && programs_folder_usable(out.data());
}

void make_shortcut(const ShortcutRow& row, const char* destination, const char* folder,
                   const char* setup_directory) {
  PathText found{};
  const bool searched =
      shortcut_searches_target(row) && os_SearchPath(row.target, found.data(), path_size_int) == OS_OK;
  ShortcutFields fields;
  if (!shortcut_fields(row, destination, searched ? found.data() : nullptr, message_text(TEXT_ORDER_FROM),
                       setup_directory, fields)) {
    return;
  }
  PathText file{};
  const int length = std::snprintf(file.data(), file.size(), "%s\\%s%s", folder, fields.display_name.data(),
                                   shortcut_extension);
  if (length < 0 || static_cast<std::size_t>(length) > path_max_length) return;
  std::array<char16_t, path_capacity> wide_file{};
  if (os_AnsiToWide(file.data(), wide_file.data(), path_size_int) != OS_OK) return;

  OsShellLink link;
  if (!os_ComSucceeded(link.create())) return;
  // A field the object refuses shows in the saved link; nothing to report.
  (void)link.set_path(fields.target.data());
  (void)link.set_arguments(fields.arguments.data());
  (void)link.set_working_directory(destination);
  (void)link.set_description(fields.display_name.data());
  if (fields.icon[0] != '\0') (void)link.set_icon_location(fields.icon.data(), 0);
  InstallJournal& journal = install_journal();
  if (!journal.before_change(file.data())) return;  // an earlier shortcut that could not be kept stays
  if (os_ComSucceeded(link.save(wide_file.data()))) journal.file_written(file.data());
}

}  // namespace

bool program_folder_display_name(PathText& out) {
  return program_folder_name(out, message_text(TEXT_FOLDER_NAME), os_QuerySysValue(OS_SV_PLATFORM) == OS_PLATFORM_NT) &&
         os_Cp850ToAnsi(out.data(), out.data(), path_size_int) == OS_OK;
}

int get_programs_folder(char* out, int size) {
  PathText raw{};
  bool read = false;
  {
    OsRegKey key;
    read = os_RegOpenUserKey(shell_folders_key, key) == OS_OK &&
           os_RegQueryText(key, programs_value, raw.data(), path_size_int) == OS_OK;
  }
  if (os_ExpandEnvironment(raw.data(), out, size) != OS_OK) return 0;
  const std::size_t length = std::strlen(out);
  if (length > 0 && out[length - 1] == '\\') out[length - 1] = '\0';
  return read ? 1 : 0;
}

void create_program_folder(const char* destination_path) {
  report_status(message_text(MSG_STATUS_FOLDER));

  PathText name{};
  if (!program_folder_display_name(name)) return;
  PathText folder{};
  if (!find_programs_folder(folder) || !join_path(folder, folder.data(), name.data())) return;
  // It exists already after an earlier installation.
  if (sys::make_directory(folder.data()) == 0) install_journal().folder_created(folder.data());
  install_journal().program_folder(folder.data());

  PathText setup_directory{};
  if (os_QueryCWD(setup_directory.data(), path_size_int) == 0) return;

  const OsComApartment com;
  for (const ShortcutRow& row : shortcut_table) {
    make_shortcut(row, destination_path, folder.data(), setup_directory.data());
  }
}
