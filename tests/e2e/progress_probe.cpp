// Shows the silent run's progress window with a stand-in worker, so that an
// end-to-end test can look at it, answer its boxes and cancel it:
//   progress_probe.exe LANGUAGE CANCEL-BUTTON ACTION
// The worker shows the status "Extracting OPTIONS\STANDARD.VPA" and 35 %,
// then ACTION, and finishes:
//   wait    waits until "Cancel" was pressed
//   info    an information box (MSG_ALL_DONE)
//   error   an error box (MSG_INSTALL_ERROR)
//   ask     a Yes/No question (MSG_READ_DOCS)
// The exit code is the question's answer (1 Yes), plus 4 when the window
// asked to cancel; 2 for bad arguments or no window.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "installer/message_catalogue.h"
#include "installer/progress_bar.h"
#include "installer/progress_window.h"
#include "installer/setup_names.h"
#include "installer/setup_state.h"
#include "installer/window_class.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const char* action = argv[3];
  if (std::strcmp(action, "wait") != 0 && std::strcmp(action, "info") != 0 &&
      std::strcmp(action, "error") != 0 && std::strcmp(action, "ask") != 0)
    return 2;
  const int language = std::atoi(argv[1]);
  if (language < 0 || language >= language_count) return 2;
  os_Initialize(0, ".", 0);
  Language = language;
  add_window_class(progress_bar_class, progress_bar_procedure, 0, 0);

  ProgressWindow progress;
  if (!progress.open(std::atoi(argv[2]) != 0)) return 2;
  int result = 0;
  std::thread worker([&] {
    progress.show_status("Extracting OPTIONS\\STANDARD.VPA");
    progress.show_progress(35);
    if (std::strcmp(action, "wait") == 0) {
      while (cancel_requested == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } else if (std::strcmp(action, "info") == 0) {
      progress.show_message(MessageKind::information, message_text(MSG_ALL_DONE));
    } else if (std::strcmp(action, "error") == 0) {
      progress.show_message(MessageKind::error, message_text(MSG_INSTALL_ERROR));
    } else if (std::strcmp(action, "ask") == 0) {
      result = progress.ask_yes_no(message_text(TITLE_INFORMATION), message_text(MSG_READ_DOCS), 0, 0);
    }
    progress.finish();
  });
  progress.run_until_finished();
  worker.join();
  os_Initialize(-1, 0, 0);
  return result + (cancel_requested != 0 ? 4 : 0);
}
