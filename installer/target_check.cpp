// The members' path check before the worker starts (see target_check.h).
#include "installer/target_check.h"

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine_main.h"
#include "engine/reports/member_table.h"
#include "installer/control_ids.h"
#include "installer/imisc/engine_arguments.h"
#include "installer/imisc/member_target.h"
#include "installer/message_catalogue.h"
#include "installer/setup_state.h"

TargetCheck check_member_targets(const InstallSettings& settings) {
  TargetCheck check;
  EngineArguments arguments;
  // A failed argument set or listing returns an empty fault and a null listing, so the dialog goes
  // ahead and the worker reports the failure.
  if (!arguments.set({"unpak", "-v", archive_name.data()})) return check;
  if (engine_main(arguments.count(), arguments.vector()) != 0) return check;
  // A copy of the engine's member_table, so that later engine runs cannot change what the worker
  // plans from.
  check.listing = std::make_shared<const MemberTable>(member_table);
  const MemberTable& members = *check.listing;
  for (unsigned i = 0; i < members.member_count(); ++i) {
    const char* name = members.member_names[i].data();
    MemberPlan plan;
    // Only a directory that is too long stops the dialog; every other refusal is passed over here.
    if (plan_member(plan, settings, name) != MemberRefusal::directory_too_long) continue;
    const std::string path = member_file_path(settings, name);
    const char* format = message_text(MSG_PATH_TOO_LONG);
    // Room for the format and both texts plus a terminator; the replaced %s directives leave spare
    // bytes.
    std::vector<char> text(std::char_traits<char>::length(format) + std::char_traits<char>::length(name) +
                           path.size() + 1);
    std::snprintf(text.data(), text.size(), format, name, path.c_str());
    check.fault = text.data();
    return check;
  }
  return check;
}

int check_target_paths(OsWindow dialog, const InstallSettings& settings,
                       std::shared_ptr<const MemberTable>& listing) {
  TargetCheck check = check_member_targets(settings);
  // The listing is handed out even when a fault is found.
  listing = std::move(check.listing);
  if (check.fault.empty()) return 1;
  show_info(check.fault.c_str());
  os_SetFocus(os_SubWin(dialog, ID_DESTINATION_PATH));
  return 0;
}
