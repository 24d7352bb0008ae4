// The silent run's progress window (see progress_window.h).
#include "installer/progress_window.h"

#include <array>
#include <cstring>

#include "installer/control_ids.h"
#include "installer/message_catalogue.h"
#include "installer/private_messages.h"
#include "installer/setup_names.h"
#include "installer/setup_state.h"

namespace {

constexpr int caption_size = 151;  // at most 150 characters read, as the main dialog's

// The window whose procedure runs; set by open() before the template is
// loaded, so that the initialisation already finds it.
ProgressWindow* open_window = nullptr;

void append_version_to_caption(OsWindow window) {
  std::array<char, caption_size + sizeof VERSION_SUFFIX> caption{};
  os_QueryWindowText(window, caption_size, caption.data());
  std::strcat(caption.data(), VERSION_SUFFIX);
  os_SetWindowText(window, caption.data());
}

}  // namespace

ProgressWindow::~ProgressWindow() {
  // Opened but never run: nothing else takes the window down.
  if (window_ != nullptr) os_DestroyWindow(window_);
  if (open_window == this) open_window = nullptr;
}

bool ProgressWindow::open(bool cancel_button) {
  OS_ASSERT(window_ == nullptr && open_window == nullptr);
  cancel_button_ = cancel_button;
  finish_posted_ = 0;
  open_window = this;
  window_ = os_LoadDlg(nullptr, nullptr, procedure, nullptr, progress_window_templates[Language], nullptr);
  if (window_ == nullptr) {
    open_window = nullptr;
    return false;
  }
  os_CenterWinOverWin(nullptr, window_, 1);
  os_SetWinPos(window_, OS_BEHIND_KEEP, 0, 0, 0, 0, OS_SWP_SHOW | OS_SWP_ACTIVATE);
  if (cancel_button_) os_SetFocus(os_SubWin(window_, ID_CANCEL));
  return true;
}

void ProgressWindow::run_until_finished() {
  if (window_ == nullptr) return;
  os_ProcessDlg(window_);
  os_DestroyWindow(window_);
  window_ = nullptr;
  open_window = nullptr;
}

void ProgressWindow::finish() {
  finish_posted_ = 1;
  // Posted: the window's thread may be showing a box or handling "Cancel",
  // and the worker must not wait for it on its way out.
  os_PostMsg(window_, UM_INSTALL_FINISHED, 0, 0);
}

void ProgressWindow::show_status(const char* text) {
  os_SetWindowText(os_SubWin(window_, ID_STATUS_LINE), text);
}

void ProgressWindow::show_progress(int percent) {
  os_SendMsg(os_SubWin(window_, ID_PROGRESS_BAR), PB_SET_POSITION, static_cast<std::uintptr_t>(percent), 0);
}

void ProgressWindow::show_message(MessageKind kind, const char* text) {
  const bool error = kind == MessageKind::error;
  message_box(window_, message_text(error ? TITLE_ERROR : TITLE_INFORMATION), text,
              error ? OS_MB_ERROR : OS_MB_INFORMATION);
}

int ProgressWindow::ask_yes_no(const char* title, const char* text, unsigned style, int) {
  return ::ask_yes_no(window_, title, text, style);
}

void ProgressWindow::initialise() {
  append_version_to_caption(window_);
  if (!cancel_button_) {
    OsWindow button = os_SubWin(window_, ID_CANCEL);
    os_EnableWindow(button, 0);
    os_ShowWindow(button, 0);
  }
}

void ProgressWindow::request_cancel() {
  if (!cancel_button_) return;
  // The button first: a worker that sees the flag finds the window already
  // showing that the cancel was taken.
  os_EnableWindow(os_SubWin(window_, ID_CANCEL), 0);
  cancel_requested = 1;
}

std::intptr_t ProgressWindow::procedure(OsWindow window, unsigned message, std::uintptr_t first,
                                        std::intptr_t second) {
  const OsRawMsg raw{window, message, first, second};
  ProgressWindow* self = open_window;
  OsMsg msg{};
  const int code = os_TranslateMsg(&msg, &raw);
  if (self == nullptr) return os_DefDlgProc(&raw);
  switch (code) {
    case OS_CODE_INIT:
      // The layer hands the window out only when the template is made.
      self->window_ = window;
      self->initialise();
      return 1;
    case OS_CODE_COMMAND:
      if (msg.id != ID_CANCEL) break;
      self->request_cancel();
      return 0;
    case OS_CODE_CLOSE:
      self->request_cancel();
      return 0;
    case static_cast<int>(UM_INSTALL_FINISHED):
      // 1026 is also the system's DM_REPOSITION: only finish() ends the loop.
      if (self->finish_posted_ == 0) break;
      os_DismissDlg(window, 0);
      return 0;
    case static_cast<int>(UM_MESSAGE_BOX): {
      auto* request = reinterpret_cast<MessageBoxRequest*>(second);
      request->answer = os_MessageBox(window, request->title, request->text, request->style);
      return 0;
    }
    default:
      break;
  }
  return os_DefDlgProc(&raw);
}
