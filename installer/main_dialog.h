// The main dialog: the installer's only dialog. The user says whether VOK
// is installed and where, chooses the destination, the data folders and
// what to carry over (dialog_fields.h), and presses "Install", which
// validates the fields, gives old-named option files in the destination
// their new names and starts the installation worker with a frozen copy of
// the settings. The worker ends with UM_INSTALL_FINISHED, after which the
// dialog offers the documentation and ends.
//
// The procedure translates each raw message through the layer and hands it
// to a function over the dialog's records; everything it does not handle
// goes to the layer's default processing.
#pragma once

#include <cstdint>

#include "installer/control_ids.h"
#include "platform/os_layer.h"

std::intptr_t main_dialog_procedure(OsWindow dialog, unsigned message, std::uintptr_t first,
                                    std::intptr_t second);
