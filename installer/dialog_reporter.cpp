// The dialog's and the quiet reporters (see dialog_reporter.h).
//
// The worker does not wait for the dialog to show a status text or a
// progress position: it queues the event and, when the queue was empty,
// posts UM_REPORTS_PENDING; the dialog's thread then applies every queued
// event in order. Sending each text there (a cross-thread WM_SETTEXT, and
// the label's repaint) made the worker wait on the dialog's thread once
// per member, under Wine far longer than extracting a small member takes.
// Boxes stay synchronous: the dialog's thread applies the queue before it
// makes one, so a box never shows above an older status text, and the
// worker's posted UM_INSTALL_FINISHED comes after its last wake-up.
#include "installer/dialog_reporter.h"

#include <algorithm>

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "installer/control_ids.h"
#include "installer/message_catalogue.h"
#include "installer/private_messages.h"
#include "installer/setup_state.h"

namespace {

enum class ReportKind { status, progress };

struct QueuedReport {
  ReportKind kind;
  std::string text;  // status: the text in code page 850
  int percent = 0;   // progress: the position
};

void apply(const QueuedReport& report) {
  switch (report.kind) {
    case ReportKind::status:
      os_SetWindowText(os_SubWin(main_dialog, ID_STATUS_LINE), report.text.c_str());
      break;
    case ReportKind::progress:
      os_SendMsg(os_SubWin(main_dialog, ID_PROGRESS_BAR), PB_SET_POSITION,
                 static_cast<std::uintptr_t>(report.percent), 0);
      break;
  }
}

// The events the dialog's thread has not applied yet, in order.
class ReportQueue {
 public:
  void add(QueuedReport report) {
    if (main_dialog == nullptr || os_IsOwnThread(main_dialog) != 0) {
      // On the dialog's own thread (or with no dialog) nothing needs to wait.
      apply_pending();
      apply(report);
      return;
    }
    bool wake = false;
    {
      const std::lock_guard lock(mutex_);
      pending_.push_back(std::move(report));
      wake = !wake_posted_;
      wake_posted_ = true;
    }
    // A full message queue cannot lose the events: the send waits instead.
    if (wake && os_PostMsg(main_dialog, UM_REPORTS_PENDING, 0, 0) == 0)
      os_SendMsg(main_dialog, UM_REPORTS_PENDING, 0, 0);
  }

  void apply_pending() {
    std::vector<QueuedReport> reports;
    {
      const std::lock_guard lock(mutex_);
      reports.swap(pending_);
      wake_posted_ = false;
    }
    // A run of texts is set whole (each is seen by whoever watches the
    // label's text), but painted once: a label that paints each of a few
    // hundred names costs the worker more than extracting their members.
    const auto texts = std::count_if(reports.begin(), reports.end(),
                                     [](const QueuedReport& r) { return r.kind == ReportKind::status; });
    const OsWindow label = texts > 1 ? os_SubWin(main_dialog, ID_STATUS_LINE) : nullptr;
    if (label != nullptr) os_EnableRedraw(label, 0);
    for (const QueuedReport& report : reports) apply(report);
    if (label != nullptr) os_EnableRedraw(label, 1);
  }

 private:
  std::mutex mutex_;
  std::vector<QueuedReport> pending_;
  bool wake_posted_ = false;  // a UM_REPORTS_PENDING is on its way
};

ReportQueue report_queue;

class DialogReporter final : public InstallReporter {
 public:
  void show_status(const char* text) override { report_queue.add({ReportKind::status, text}); }
  void show_progress(int percent) override { report_queue.add({ReportKind::progress, {}, percent}); }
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

void show_pending_reports() {
  report_queue.apply_pending();
}
