// Control ids of the setup program's windows: the main dialog's templates
// (100-102) and the silent run's progress window. The ids are the
// templates' own numbers; code that names a control names it here, and only
// the window that owns a control writes to it.
#pragma once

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
