// The dialog's last check on "Install": that every member of the archive
// has a path within the limit of 259 characters where the chosen folders
// would put it.
//
// The worker is not running yet, so the engine is free: the check lists
// the archive as the worker will ("unpak -v archive", which fills
// `member_table`) and plans each member (plan_member). A member whose file
// would get a longer path is named to the user with that path, before
// anything is written; the worker would otherwise refuse it after the
// user's "Install" with a bare error. Everything else the plan refuses (a
// failed listing, an unusable name) is left to the worker, which reports it
// as before.
#pragma once

#include <string>

#include "installer/imisc/install_settings.h"
#include "platform/os_layer.h"

// 1 when no member's path exceeds the limit; otherwise shows
// MSG_PATH_TOO_LONG with the first such member and its path, puts the focus
// on the destination and returns 0.
[[nodiscard]] int check_target_paths(OsWindow dialog, const InstallSettings& settings);

// The same check without the dialog: MSG_PATH_TOO_LONG formatted for the
// first such member, or empty.
[[nodiscard]] std::string target_path_fault(const InstallSettings& settings);
