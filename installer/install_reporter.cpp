// The reporter front (see install_reporter.h): the log first, then the
// run's reporter.
#include "installer/install_reporter.h"

#include <string>
#include <vector>

#include "installer/imisc/install_log.h"
#include "platform/os_shell.h"

namespace {

// No windows: each question takes its default, events reach the log alone.
class QuietReporter final : public InstallReporter {
 public:
  void show_status(const char*) override {}
  void show_progress(int) override {}
  void show_message(MessageKind, const char*) override {}
  int ask_yes_no(const char*, const char*, unsigned, int default_answer) override { return default_answer; }
};

QuietReporter quiet;
InstallReporter* current = &quiet;

InstallReporter& reporter() {
  return *current;
}

// A catalogue text (code page 850) as the log keeps it: the ANSI code page,
// on one line.
std::string for_log(const char* text) {
  std::vector<char> ansi(std::char_traits<char>::length(text) + 1);
  if (os_Cp850ToAnsi(text, ansi.data(), static_cast<int>(ansi.size())) != OS_OK) return one_line(text);
  return one_line(ansi.data());
}

}  // namespace

void set_install_reporter(InstallReporter* reporter) {
  current = reporter != nullptr ? reporter : &quiet;
}

InstallReporter& quiet_reporter() {
  return quiet;
}

void report_status(const char* text) {
  // Not logged: the events behind a status text are.
  reporter().show_status(text);
}

void report_progress(int percent) {
  reporter().show_progress(percent);
}

void report_message(MessageKind kind, const char* text) {
  install_log().line("message (%s): %s", kind == MessageKind::error ? "error" : "information",
                     for_log(text).c_str());
  reporter().show_message(kind, text);
}

int report_question(const char* title, const char* text, unsigned style, int default_answer) {
  const int answer = reporter().ask_yes_no(title, text, style, default_answer);
  install_log().line("question: %s -> %s", for_log(text).c_str(), answer != 0 ? "Yes" : "No");
  return answer;
}
