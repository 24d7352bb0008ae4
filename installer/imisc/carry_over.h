// The worker's copies after extraction: the earlier installation's options,
// scripts and phone book carried into the new one, then the documentation
// and runtime libraries from the setup directory.
//
// A carry-over happens only where the user asked for it and the dialog
// offered it (its box checked and enabled when "Install" was pressed): the
// caller decides that and passes the result here. Option files and scripts
// of an installation older than 2.90 get their new names while they are
// copied. Every copy that fails is passed over: the installation stays
// usable without any of these files, and the next copy still runs.
#pragma once

#include "installer/imisc/install_settings.h"
#include "installer/imisc/path_settings.h"

struct CarryOverChoice {
  bool options = false;    // copy the earlier options folder
  bool scripts = false;    // copy the earlier script folder
  bool phonebook = false;  // copy DIALDIR of the earlier installation directory
};

// Whether an earlier installation of version `version` has old-style option
// file names that the carry-over renames: the whole text compared with
// "2.90", case ignored; an empty version counts as below.
[[nodiscard]] bool version_needs_renames(const char* version);

// Options, scripts and phone book, in that order.
void carry_over_earlier_data(const InstallSettings& settings, const EarlierInstallation& earlier,
                             const CarryOverChoice& choice);

// The documentation files, then the libraries, from the current directory
// (the setup directory) into `destination_path`.
void copy_setup_files(const char* destination_path);
