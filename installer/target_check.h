// The dialog's last check on "Install": that every member of the archive
// has a path within the limit of 259 characters where the chosen folders
// would put it.
//
// The worker is not running yet, so the engine is free: the check lists
// the archive as the worker would ("unpak -v archive", which fills
// `member_table`) and plans each member (plan_member). A clean listing is
// handed on in the worker's frozen settings, so that the worker plans and
// extracts from it instead of listing the archive a second time; its one
// extraction run still checks each member against it. A member whose file
// would get a longer path is named to the user with that path, before
// anything is written; the worker would otherwise refuse it after the
// user's "Install" with a bare error. Everything else the plan refuses (a
// failed listing, an unusable name) is left to the worker, which reports it
// as before.
#pragma once

#include <memory>
#include <string>

#include "engine/reports/member_table.h"
#include "installer/imisc/install_settings.h"
#include "platform/os_layer.h"

// What the check found.
struct TargetCheck {
  std::string fault;                           // MSG_PATH_TOO_LONG for the first such member, or empty
  std::shared_ptr<const MemberTable> listing;  // the listed members; null when the listing failed
};

// 1 when no member's path exceeds the limit; otherwise shows
// MSG_PATH_TOO_LONG with the first such member and its path, puts the focus
// on the destination and returns 0. `listing` gets the check's listing.
[[nodiscard]] int check_target_paths(OsWindow dialog, const InstallSettings& settings,
                                     std::shared_ptr<const MemberTable>& listing);

// The same check without the dialog.
[[nodiscard]] TargetCheck check_member_targets(const InstallSettings& settings);
