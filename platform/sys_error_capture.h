// The engine's own messages, caught for the installer's error box.
//
// The engine prints its errors and warnings on the standard error stream with
// printf formats, as a command-line program does; the setup program has no
// console to show them, yet the reason an engine run failed is exactly what
// the user needs to see. So while the worker runs the engine, standard error
// is redirected into a temporary file: `take` returns what the engine wrote
// since the last call, and `original` is the stream standard error was before
// (null when the process had none), where the worker's trace lines and a copy
// of the engine's text still go. The destructor puts the stream back and
// removes the file.
//
// One capture at a time, owned by the thread that runs the engine; nothing
// else in the process writes to standard error while it exists.
#pragma once

#include <cstdio>
#include <string>

namespace sys {

class ErrorCapture {
 public:
  ErrorCapture();
  ~ErrorCapture();
  ErrorCapture(const ErrorCapture&) = delete;
  ErrorCapture& operator=(const ErrorCapture&) = delete;

  // False when the redirection could not be made: standard error is then as
  // it was and `take` returns nothing.
  [[nodiscard]] bool active() const { return active_; }

  // The text written to standard error since the capture began or since the
  // last call.
  [[nodiscard]] std::string take();

  // Standard error as it was before the capture, or null when the process
  // had none.
  [[nodiscard]] std::FILE* original() const { return original_; }

 private:
  bool active_ = false;
  int saved_fd_ = -1;              // duplicate of the original descriptor 2, or -1
  std::FILE* original_ = nullptr;  // stream over saved_fd_
  long taken_ = 0;                 // bytes of the file already returned
  std::string path_;               // the temporary file
};

}  // namespace sys
