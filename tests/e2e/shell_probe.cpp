// Runs the Start-menu step and the documentation viewer the way the setup
// program does, around a stand-in main dialog (template 100 under a
// procedure of its own), so that shell_e2e.sh can drive and inspect them:
//
//   shell_probe.exe folder LANGUAGE DESTINATION
//       create_program_folder(DESTINATION) on a worker thread while the
//       hidden dialog runs modally; then the dialog shows itself, captioned
//       "shell probe", with the status line as the step left it. Closing
//       it ends the probe.
//   shell_probe.exe programs
//       prints get_programs_folder's result and folder: "1 C:\...".
//   shell_probe.exe viewer
//       the dialog shows itself, captioned "shell probe", and calls
//       show_documents as the main dialog does after the installation; when
//       no window opened it dismisses itself at once, otherwise the last
//       viewer window's close dismisses it.
//
// Exit code 0 after the dialog was dismissed, 2 on bad arguments, 3 when the
// dialog could not be made.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "installer/dialog_reporter.h"
#include "installer/private_messages.h"
#include "installer/program_folder.h"
#include "installer/progress_bar.h"
#include "installer/setup_names.h"
#include "installer/setup_state.h"
#include "installer/text_viewer.h"
#include "installer/window_class.h"

namespace {

constexpr int english_template = 100;
constexpr char probe_caption[] = "shell probe";

bool g_viewer = false;
const char* g_destination = "";

void folder_worker(void*) {
  OsThreadContext context{};
  os_InitWinThread(&context, 0, 0);
  create_program_folder(g_destination);
  os_PostMsg(main_dialog, UM_INSTALL_FINISHED, 0, 0);
  os_CleanupWinThread(&context);
}

void installation_finished(OsWindow dialog) {
  if (!g_viewer) {
    os_ShowWindow(dialog, 1);
    return;
  }
  show_documents();
  if (text_windows_open == 0) os_DismissDlg(dialog, 0);
}

std::intptr_t probe_dialog_procedure(OsWindow dialog, unsigned message, std::uintptr_t first,
                                     std::intptr_t second) {
  const OsRawMsg raw{dialog, message, first, second};
  OsMsg msg{};
  switch (os_TranslateMsg(&msg, &raw)) {
    case OS_CODE_INIT:
      os_SetWindowText(dialog, probe_caption);
      return 0;
    case static_cast<int>(UM_INSTALL_FINISHED):
      show_pending_reports();  // the status line as the step left it
      installation_finished(dialog);
      return 0;
    case static_cast<int>(UM_REPORTS_PENDING):
      show_pending_reports();
      return 0;
    case OS_CODE_CLOSE:
      os_DismissDlg(dialog, 0);
      return 0;
    default:
      return os_DefDlgProc(&raw);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "programs") == 0) {
    std::array<char, path_size> folder{};
    const int read = get_programs_folder(folder.data(), static_cast<int>(folder.size()));
    std::printf("%d %s\n", read, folder.data());
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "viewer") == 0) {
    g_viewer = true;
  } else if (argc == 4 && std::strcmp(argv[1], "folder") == 0) {
    Language = std::atoi(argv[2]);
    g_destination = argv[3];
    if (Language < 0 || Language > 2) return 2;
  } else {
    return 2;
  }
  os_Initialize(0, ".", 0);
  add_window_class(progress_bar_class, progress_bar_procedure, 0, 0);  // the template holds the bar
  set_install_reporter(&dialog_reporter());  // the step's status line, as in the setup program
  main_dialog = os_LoadDlg(nullptr, nullptr, probe_dialog_procedure, nullptr, english_template, nullptr);
  if (main_dialog == nullptr) return 3;
  if (g_viewer) {
    os_ShowWindow(main_dialog, 1);
    os_PostMsg(main_dialog, UM_INSTALL_FINISHED, 0, 0);
  } else if (os_CreateThread(folder_worker, nullptr) == 0) {
    return 3;
  }
  os_ProcessDlg(main_dialog);
  os_DestroyWindow(main_dialog);
  main_dialog = nullptr;
  os_Initialize(-1, 0, 0);
  return 0;
}
