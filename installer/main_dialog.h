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

#include "platform/os_layer.h"

std::intptr_t main_dialog_procedure(OsWindow dialog, unsigned message, std::uintptr_t first,
                                    std::intptr_t second);

// Control ids of the main dialog templates.
enum DialogControl : int {
  ID_INSTALL = 1,
  ID_CANCEL = 2,
  ID_PICTURE_LARGE = 200,
  ID_PICTURE_SMALL = 201,
  ID_EXISTING_INSTALLED = 300,
  ID_EXISTING_LABEL = 301,
  ID_EXISTING_PATH = 302,
  ID_CONVERT_OPTIONS = 303,
  ID_CONVERT_PHONEBOOK = 304,
  ID_COPY_SCRIPTS = 305,
  ID_DESTINATION_PATH = 307,
  ID_PROGRESS_BAR = 308,
  ID_STATUS_LINE = 309,
  ID_LOG_PATH = 310,
  ID_OPTIONS_PATH = 311,
  ID_SCRIPT_PATH = 312,
  ID_UPLOAD_PATH = 318,
  ID_DOWNLOAD_PATH = 319,
};
