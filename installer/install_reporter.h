// How an installation speaks to its user, whatever shows it.
//
// The worker and the steps it runs report through one interface: the
// status line, the progress bar, a message, a Yes/No question. Three
// implementations exist: the main dialog (interactive runs), the silent
// run's progress window (/SILENT) and none at all (/VERYSILENT, where every
// question takes its default). None of them writes the log: the front
// functions below do that first, for every implementation alike, and then
// hand the event on. The worker never touches a window itself.
//
// Texts are in code page 850, as the message catalogue holds them. Calls
// come from the worker thread; an implementation whose windows live on
// another thread sends them there.
#pragma once

enum class MessageKind { information, error };

class InstallReporter {
 public:
  InstallReporter() = default;
  InstallReporter(const InstallReporter&) = delete;
  InstallReporter& operator=(const InstallReporter&) = delete;
  virtual ~InstallReporter() = default;

  // The status line's text.
  virtual void show_status(const char* text) = 0;
  // The progress bar's position, 0 to 100.
  virtual void show_progress(int percent) = 0;
  // A message with one OK button, titled by its kind.
  virtual void show_message(MessageKind kind, const char* text) = 0;
  // A Yes/No question (style as ask_yes_no takes it); 1 for Yes. A reporter
  // that shows no boxes answers `default_answer`.
  virtual int ask_yes_no(const char* title, const char* text, unsigned style, int default_answer) = 0;
};

// The reporter of this run: the quiet one until start-up sets another (no
// windows; each question takes its default, events reach the log alone).
// Set it before the worker starts; it must outlive the worker.
void set_install_reporter(InstallReporter* reporter);
[[nodiscard]] InstallReporter& quiet_reporter();

// The front: each logs the event, then hands it to the run's reporter.
void report_status(const char* text);
void report_progress(int percent);
void report_message(MessageKind kind, const char* text);
[[nodiscard]] int report_question(const char* title, const char* text, unsigned style, int default_answer);
