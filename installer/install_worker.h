// The installation worker: lists the archive, extracts it member by member
// into the chosen folders, carries the earlier installation over, copies the
// documentation and libraries, rewrites the options file's paths, makes the
// Start-menu folder, removes obsolete files, reports, and posts
// UM_INSTALL_FINISHED to the dialog.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/reports/member_table.h"
#include "installer/imisc/install_settings.h"
#include "installer/imisc/path_settings.h"
#include "platform/os_layer.h"

// What the worker works with: the dialog's records and the enabled state of
// boxes 303-305 as they were when "Install" was pressed. Later edits of the
// dialog's fields never reach a running worker.
struct WorkerSettings {
  InstallSettings settings;
  EarlierInstallation earlier;
  int convert_options_enabled = 0;    // box 303 was enabled
  int convert_phonebook_enabled = 0;  // box 304 was enabled
  int copy_scripts_enabled = 0;       // box 305 was enabled
  OsWindow notify = nullptr;          // gets UM_INSTALL_FINISHED from a worker thread
  // The archive's listing made by the check on "Install" (target_check.h);
  // null when there is none, and the worker lists the archive itself.
  std::shared_ptr<const MemberTable> listing;
};

// Starts the worker on its own thread with a copy of `frozen`; it posts
// UM_INSTALL_FINISHED to `frozen.notify` as its last act. Returns 1 when
// the thread was created, 0 when it could not be (nothing was started).
int start_install_worker(const WorkerSettings& frozen);

// The same installation on the calling thread (a run without windows).
// Returns the exit code (exit_codes.h), also left in `exit_code`.
int run_installation(const WorkerSettings& frozen);

// The progress bar's position after `done` of `total` bytes: 0 to 100,
// rounded down, in 64 bits. -1 when `total` is 0 (nothing to show until the
// installation completes).
[[nodiscard]] int progress_percent(std::uint64_t done, std::uint64_t total);
