// The installation log: one line per event, for every run.
//
// Each line is written with one system call as the event happens, so a run
// that is killed leaves a log that reads up to its last event. A line is
// the local time and the event's text:
//
//   2026-12-13 14:05:09  member OPTIONS/STANDARD.VPA -> C:\VOK\OPTIONS: done
//
// The log is kept in the system's ANSI code page, as the paths it names.
// Without an open file every line is dropped: the installation never
// depends on its log.
#pragma once

#include <cstdarg>
#include <mutex>
#include <string>

#include "platform/sys_file.h"

class InstallLog {
 public:
  // A log file named by the user: created, or emptied when it exists.
  // Returns 0 or the system's error code.
  [[nodiscard]] int open_named(const char* path);
  // An existing log continued at its end (the uninstaller's last step
  // writes into its first step's log). Returns 0 or the error code.
  [[nodiscard]] int open_append(const char* path);
  // The first free name "VOK Setup Log YYYY-MM-DD #NNN.txt" (NNN from 001)
  // in `folder`, made as a new file. Returns 0 or the error code.
  [[nodiscard]] int open_new_in(const char* folder);

  [[nodiscard]] bool is_open() const { return file_.valid(); }
  [[nodiscard]] const std::string& path() const { return path_; }

  // One event; the format as printf takes it.
  void line(const char* format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 2, 3)))
#endif
      ;
  void vline(const char* format, std::va_list args);

  void close();

 private:
  std::mutex mutex_;  // the worker and the window's thread both write
  sys::FileHandle file_;
  std::string path_;
};

// The program's log.
InstallLog& install_log();

// The text of a catalogue message as the log keeps it: line breaks ("\r",
// "\n") as " / ", so that an event stays on its line.
[[nodiscard]] std::string one_line(const char* text);
