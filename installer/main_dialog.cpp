// The main dialog's procedure and its life (see main_dialog.h).
//
// States: editing (every handler active) -> installing (the worker runs,
// "Install" is disabled, "Cancel" and close only set `cancel_requested`)
// -> finishing (UM_INSTALL_FINISHED: the documentation question, or
// dismissal) -> showing documents (the last text window dismisses the
// dialog) -> dismissed. "Cancel" before "Install" posts UM_INSTALL_FINISHED
// itself and goes straight to dismissed, without the question.
//
// The worker gets a frozen copy of the settings (install_worker.h): the
// fields stay editable while it runs, and their handlers keep rewriting the
// records, which must not reach a running installation.
//
// Picture placement: the dialog shows the large picture (230 x 210 pixels)
// when the space between the top edges of boxes 300 and 304 holds it (large
// dialog fonts), else the small one (200 x 180); both are anchored at box
// 304's left edge and box 300's top edge, in the layer's y-upwards
// coordinates. On a screen of 144 or 192 dots per inch the dialog grows
// with its font, and both pictures are the ones drawn at 150 or 200 %.
#include "installer/main_dialog.h"

#include <array>
#include <cctype>
#include <cstring>
#include <memory>
#include <utility>

#include "installer/dialog_fields.h"
#include "installer/dialog_reporter.h"
#include "installer/imisc/file_maintenance.h"
#include "installer/imisc/install_settings.h"
#include "installer/imisc/path_settings.h"
#include "installer/install_reporter.h"
#include "installer/install_worker.h"
#include "installer/message_catalogue.h"
#include "installer/private_messages.h"
#include "installer/setup_names.h"
#include "installer/setup_state.h"
#include "installer/target_check.h"
#include "installer/text_viewer.h"

namespace {

constexpr int caption_size = 151;  // at most 150 characters read
// One byte more than a path: a profile value that fills it is too long to
// be a path, and is refused rather than cut.
constexpr int home_path_size = path_size + 1;

struct Picture {
  int id;
  int width;
  int height;
};
constexpr Picture picture_large{ID_PICTURE_LARGE, 230, 210};
constexpr Picture picture_small{ID_PICTURE_SMALL, 200, 180};

// The pictures drawn for a screen: from `min_dpi` dots per inch, bitmaps
// `large` and `small` at `percent` of the sizes above.
struct PictureScale {
  int min_dpi;
  int percent;
  int large;
  int small;
};
constexpr std::array<PictureScale, 3> picture_scales{{
    {192, 200, 204, 205},
    {144, 150, 202, 203},
    {0, 100, ID_PICTURE_LARGE, ID_PICTURE_SMALL},
}};

const PictureScale& picture_scale(int dpi) {
  for (const PictureScale& scale : picture_scales)
    if (dpi >= scale.min_dpi) return scale;
  return picture_scales.back();
}

void append_version_to_caption(OsWindow dialog) {
  std::array<char, caption_size + sizeof VERSION_SUFFIX> caption{};
  os_QueryWindowText(dialog, caption_size, caption.data());
  std::strcat(caption.data(), VERSION_SUFFIX);
  os_SetWindowText(dialog, caption.data());
}

// existing_path <- the product's "HomePath" profile entry, in lower case;
// empty when there is none.
void read_home_path() {
  std::array<char, home_path_size> value{};
  int size = home_path_size;
  PathText& existing = install_settings.existing_path;
  existing[0] = '\0';
  if (os_IniMgr(OS_INI_READ, OS_PROFILE_USER, profile_application, profile_home_path, value.data(), &size) == 0) return;
  if (!copy_text(existing, value.data())) return;
  for (char& c : existing) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

void place_picture(OsWindow dialog) {
  OsWinPos phonebook{};
  OsWinPos installed{};
  os_QueryWinPos(os_SubWin(dialog, ID_CONVERT_PHONEBOOK), &phonebook);
  os_QueryWinPos(os_SubWin(dialog, ID_EXISTING_INSTALLED), &installed);
  const int top = installed.y + installed.height;
  const PictureScale& scale = picture_scale(os_QueryDpi(dialog));
  const auto scaled = [&](int pixels) { return pixels * scale.percent / 100; };
  for (const Picture& p : {picture_large, picture_small}) {
    OsWindow control = os_SubWin(dialog, p.id);
    if (scale.percent != 100) os_SetPicture(control, p.id == ID_PICTURE_LARGE ? scale.large : scale.small);
    os_SetWinPos(control, OS_BEHIND_TOP, phonebook.x, top - scaled(p.height), scaled(p.width), scaled(p.height),
                 OS_SWP_SIZE | OS_SWP_MOVE);
  }
  const int space = top - (phonebook.y + phonebook.height);
  const bool large = space >= scaled(picture_large.height);
  os_ShowWindow(os_SubWin(dialog, ID_PICTURE_LARGE), large ? 1 : 0);
  os_ShowWindow(os_SubWin(dialog, ID_PICTURE_SMALL), large ? 0 : 1);
}

int initialise(OsWindow dialog) {
  append_version_to_caption(dialog);
  limit_field_lengths(dialog);
  const InstallSettings& s = install_settings;
  os_CheckControl(dialog, ID_EXISTING_INSTALLED, s.existing_installed);
  os_CheckControl(dialog, ID_CONVERT_OPTIONS, s.convert_options);
  os_CheckControl(dialog, ID_CONVERT_PHONEBOOK, s.convert_phonebook);
  os_CheckControl(dialog, ID_COPY_SCRIPTS, s.copy_scripts);

  // The earlier installation's directory fills the destination and, from
  // its settings files, the data folders.
  read_home_path();
  const PathText existing = s.existing_path;
  set_field_text(dialog, ID_EXISTING_PATH, existing.data());
  const PathText destination = s.destination_path;
  set_field_text(dialog, ID_DESTINATION_PATH, destination.data());
  show_data_folders(dialog);
  enable_existing_path(dialog, s.existing_installed != 0 ? 1 : 0);
  for (int id : {ID_CONVERT_OPTIONS, ID_CONVERT_PHONEBOOK, ID_COPY_SCRIPTS})
    os_EnableWindow(os_SubWin(dialog, id), 0);

  place_picture(dialog);
  os_CenterWinOverWin(nullptr, dialog, 1);
  os_SetWinPos(dialog, OS_BEHIND_KEEP, 0, 0, 0, 0, OS_SWP_SHOW | OS_SWP_ACTIVATE);
  const bool ask_for_existing = s.existing_installed == 1 && s.existing_path[0] == '\0';
  os_SetFocus(os_SubWin(dialog, ask_for_existing ? ID_EXISTING_PATH : ID_DESTINATION_PATH));
  return 1;
}

WorkerSettings freeze_settings(OsWindow dialog, std::shared_ptr<const MemberTable> listing) {
  WorkerSettings frozen;
  frozen.settings = install_settings;
  frozen.earlier = earlier_installation;
  frozen.convert_options_enabled = os_IsWindowEnabled(os_SubWin(dialog, ID_CONVERT_OPTIONS));
  frozen.convert_phonebook_enabled = os_IsWindowEnabled(os_SubWin(dialog, ID_CONVERT_PHONEBOOK));
  frozen.copy_scripts_enabled = os_IsWindowEnabled(os_SubWin(dialog, ID_COPY_SCRIPTS));
  frozen.notify = dialog;
  frozen.listing = std::move(listing);
  return frozen;
}

// Carrying over a beta version's data is discouraged: only Yes goes on.
bool beta_upgrade_confirmed(OsWindow dialog) {
  (void)dialog;  // the dialog's reporter owns the box
  return report_question(message_text(TITLE_INFORMATION), message_text(MSG_BETA_UPGRADE), OS_MB_CAUTION, 0) !=
         0;
}

void install(OsWindow dialog) {
  // Only one installation per run, and none once the user has cancelled.
  if (worker_started != 0 || cancel_requested != 0) return;
  if (earlier_installation.earlier_is_beta == 1 && !beta_upgrade_confirmed(dialog)) return;
  read_dialog_fields(dialog);
  if (validate_fields(dialog) == 0) return;
  std::shared_ptr<const MemberTable> listing;
  if (check_target_paths(dialog, install_settings, listing) == 0) return;
  handle_old_files(install_settings.destination_path.data(), OldFilesMode::rename_options);
  OsWindow install_button = os_SubWin(dialog, ID_INSTALL);
  os_EnableWindow(install_button, 0);
  os_SetFocus(os_SubWin(dialog, ID_DESTINATION_PATH));
  if (start_install_worker(freeze_settings(dialog, std::move(listing))) == 1) {
    worker_started = 1;
    return;
  }
  // No thread: nothing was installed, and the user may try again.
  show_error(message_text(MSG_INSTALL_ERROR));
  os_EnableWindow(install_button, 1);
}

void request_cancel(OsWindow dialog) {
  cancel_requested = 1;
  // A running worker sees the flag at its next check and posts the message
  // itself when it has stopped.
  if (worker_started == 0) os_PostMsg(dialog, UM_INSTALL_FINISHED, 0, 0);
}

void installation_finished(OsWindow dialog) {
  show_pending_reports();
  if (cancel_requested != 0) {
    os_DismissDlg(dialog, 0);
    return;
  }
  // 1026 is also the system's DM_REPOSITION: without a worker, this is not
  // the end of an installation.
  if (worker_started == 0) return;
  if (report_question(message_text(TITLE_INFORMATION), message_text(MSG_READ_DOCS), 0, 0) == 0) {
    os_DismissDlg(dialog, 0);
    return;
  }
  show_documents();
  // The last text window dismisses the dialog; with none open, nothing will.
  if (text_windows_open == 0) os_DismissDlg(dialog, 0);
}

}  // namespace

std::intptr_t main_dialog_procedure(OsWindow dialog, unsigned message, std::uintptr_t first,
                                    std::intptr_t second) {
  const OsRawMsg raw{dialog, message, first, second};
  OsMsg msg{};
  switch (os_TranslateMsg(&msg, &raw)) {
    case OS_CODE_INIT:
      return initialise(dialog);
    case OS_CODE_COMMAND:
      if (msg.id == ID_INSTALL) {
        install(dialog);
        return 0;
      }
      if (msg.id == ID_CANCEL) {
        request_cancel(dialog);
        return 0;
      }
      break;
    case OS_CODE_CONTROL:
      if (handle_field_notification(dialog, msg.id, msg.notification) != 0) return 0;
      break;
    case OS_CODE_CLOSE:
      request_cancel(dialog);
      return 0;
    case static_cast<int>(UM_INSTALL_FINISHED):
      installation_finished(dialog);
      return 0;
    case static_cast<int>(UM_REPORTS_PENDING):
      show_pending_reports();
      return 0;
    case static_cast<int>(UM_MESSAGE_BOX): {
      show_pending_reports();  // the box shows above the worker's latest status
      auto* request = reinterpret_cast<MessageBoxRequest*>(second);
      request->answer = os_MessageBox(dialog, request->title, request->text, request->style);
      return 0;
    }
    default:
      break;
  }
  return os_DefDlgProc(&raw);
}
