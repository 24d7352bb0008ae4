// The engine's questions as the dialog's message boxes (see engine_questions.h).
#include "installer/engine_questions.h"

#include <cstdio>
#include <string>

#include "engine/engine_hooks.h"
#include "installer/imisc/engine_backup_hook.h"
#include "installer/imisc/install_log.h"
#include "installer/install_reporter.h"
#include "installer/message_catalogue.h"
#include "installer/setup_state.h"

// Set to 1 by keep_backup below once the engine's backup hook reports a kept backup. Being atomic,
// it can be read by a thread other than the one the engine's call-backs run on.
std::atomic<int> backups_made{0};

namespace {

// ask_yes_no casts a HookText straight to a MessageId, so the two enums must share their numbers.
// This checks the three texts the engine uses, at compile time.
static_assert(static_cast<int>(HookText::title_information) == TITLE_INFORMATION &&
                  static_cast<int>(HookText::msg_overwrite_file) == MSG_OVERWRITE_FILE &&
                  static_cast<int>(HookText::msg_overwrite_options) == MSG_OVERWRITE_OPTIONS,
              "the engine names catalogue texts by their numbers");

class DialogQuestions : public EngineBackupHooks {
 public:
  // Formats the catalogue text with the path. An unattended run then logs the question and returns
  // the command line's answer; any other run asks through report_question with the engine's style
  // bits.
  int ask_yes_no(HookText title, HookText text, const char* argument, int style) override {
    const char* format = message_text(static_cast<MessageId>(text));
    // A null argument becomes an empty string, so snprintf never receives a null pointer for a %s.
    std::string shown_path = argument != nullptr ? argument : "";
    for (char& c : shown_path)
      if (c == '/') c = '\\';
    // The text holds the whole path, however long the engine made it.
    const int length = std::snprintf(nullptr, 0, format, shown_path.c_str());
    // snprintf counts the characters without the terminator. A negative count, from a format
    // error, leaves the message empty. The second call may write size()+1 bytes because
    // std::string keeps room for its own terminator.
    std::string message(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    std::snprintf(message.data(), message.size() + 1, format, shown_path.c_str());
    if (run_choices.unattended) {
      // Answered by the command line, never shown: the run has nobody to ask.
      const int answer = run_choices.overwrite_answer;
      install_log().line("question: %s -> %s (/OVERWRITEOPTIONS)", one_line(message.c_str()).c_str(),
                         answer != 0 ? "Yes" : "No");
      return answer;
    }
    return report_question(message_text(static_cast<MessageId>(title)), message.c_str(),
                           static_cast<unsigned>(style), 0);
  }

  // The base class decides whether a backup is kept. This override only records success, and it
  // never resets backups_made to 0.
  BackupResult keep_backup(const char* path) override {
    BackupResult result = EngineBackupHooks::keep_backup(path);
    if (::backup_kept(result)) backups_made = 1;
    return result;
  }
};

// This one object serves all three accessors below. The hooks the engine calls, the hooks a run
// wraps and the backup record therefore share its state.
DialogQuestions dialog_questions;

}  // namespace

EngineHooks& engine_questions() {
  return dialog_questions;
}

const EngineBackupHooks& engine_backup_record() {
  return dialog_questions;
}

void install_engine_questions() {
  set_engine_hooks(&dialog_questions);
}
