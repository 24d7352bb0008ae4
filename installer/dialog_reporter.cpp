// The dialog's and the quiet reporters (see dialog_reporter.h).
#include "installer/dialog_reporter.h"

#include <cstdint>

#include "installer/control_ids.h"
#include "installer/message_catalogue.h"
#include "installer/private_messages.h"
#include "installer/setup_state.h"

namespace {

class DialogReporter final : public InstallReporter {
 public:
  void show_status(const char* text) override {
    // From the worker thread: the layer sends the text to the dialog's thread.
    os_SetWindowText(os_SubWin(main_dialog, ID_STATUS_LINE), text);
  }
  void show_progress(int percent) override {
    os_SendMsg(os_SubWin(main_dialog, ID_PROGRESS_BAR), PB_SET_POSITION, static_cast<std::uintptr_t>(percent),
               0);
  }
  void show_message(MessageKind kind, const char* text) override {
    if (kind == MessageKind::error) {
      show_error(text);
    } else {
      show_info(text);
    }
  }
  int ask_yes_no(const char* title, const char* text, unsigned style, int) override {
    return ::ask_yes_no(main_dialog, title, text, style);
  }
};

}  // namespace

InstallReporter& dialog_reporter() {
  static DialogReporter reporter;
  return reporter;
}
