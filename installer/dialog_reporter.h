// The reporters that need no window of their own: the main dialog's (its
// status line, progress bar and message boxes), and a window's status line
// and bar without its boxes. The quiet one is install_reporter.h's.
#pragma once

#include "installer/install_reporter.h"

[[nodiscard]] InstallReporter& dialog_reporter();

// Applies the status texts and progress positions the worker queued for
// the dialog, in order. The dialog's thread calls it on UM_REPORTS_PENDING,
// before each box it makes for another thread, and at the installation's
// end.
void show_pending_reports();

// A window's status line and progress bar without its boxes (/SILENT with
// /SUPPRESSMSGBOXES): messages go to the log alone, questions take their
// default.
class BoxlessReporter final : public InstallReporter {
 public:
  explicit BoxlessReporter(InstallReporter& window) : window_(window) {}
  void show_status(const char* text) override { window_.show_status(text); }
  void show_progress(int percent) override { window_.show_progress(percent); }
  void show_message(MessageKind, const char*) override {}
  int ask_yes_no(const char*, const char*, unsigned, int default_answer) override { return default_answer; }

 private:
  InstallReporter& window_;
};
