// The silent run's progress window: the reporter of /SILENT.
//
// A small window of its own (templates 110-112 by `Language`) with the
// program's caption and version, the status line, the progress bar and
// "Cancel". The thread that opens it runs its message loop until the worker
// posts UM_INSTALL_FINISHED through finish(), its last act; the window is
// then destroyed. The reporter calls come from the worker thread and reach
// the window's thread the way they reach the main dialog: texts and
// positions are sent, message boxes are made there through UM_MESSAGE_BOX
// (message_box in message_catalogue.h), owned by this window.
//
// "Cancel", Escape and the close box only set `cancel_requested` and
// disable the button: the worker stops between members and finishes, and
// the window stays until then. Without a Cancel button (/NOCANCEL) the
// button is hidden and all three do nothing.
//
// One progress window exists at a time; the procedure finds it through the
// object that opened it.
#pragma once

#include <atomic>
#include <cstdint>

#include "installer/install_reporter.h"
#include "platform/os_layer.h"

class ProgressWindow final : public InstallReporter {
 public:
  ProgressWindow() = default;
  ~ProgressWindow() override;

  // Loads the run's language's template on the calling thread, centres and
  // shows it; false when it could not be made.
  [[nodiscard]] bool open(bool cancel_button);
  // The calling thread's message loop until UM_INSTALL_FINISHED; then the
  // window is destroyed.
  void run_until_finished();
  // From the worker thread, as its last act.
  void finish();
  [[nodiscard]] OsWindow window() const { return window_; }

  void show_status(const char* text) override;
  void show_progress(int percent) override;
  void show_message(MessageKind kind, const char* text) override;
  // This window shows boxes: `default_answer` is not used.
  int ask_yes_no(const char* title, const char* text, unsigned style, int default_answer) override;

 private:
  static std::intptr_t procedure(OsWindow window, unsigned message, std::uintptr_t first,
                                 std::intptr_t second);
  void initialise();
  void request_cancel();

  OsWindow window_ = nullptr;          // from open() to the end of run_until_finished
  bool cancel_button_ = true;          // written by open() before the window exists
  std::atomic<int> finish_posted_{0};  // set by finish() before it posts
};
