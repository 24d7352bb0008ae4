// Names the program uses as they stand, in every language: archive file
// names, window class names, the user-profile application and keys.
#pragma once

#include <array>
#include <string_view>

// The archives, in probing order; the index is the run's language.
inline constexpr std::array<const char*, 3> archive_names = {"INSTALL.FIL", "INSTALLD.FIL", "INSTALLF.FIL"};
// Dialog templates by language.
inline constexpr std::array<int, 3> dialog_templates = {100, 101, 102};
// The silent run's progress window by language.
inline constexpr std::array<int, 3> progress_window_templates = {110, 111, 112};

inline constexpr char progress_bar_class[] = "ProgressBar";
inline constexpr char text_window_class[] = "ShowTextWindow";

// The product's profile application name ends with a blank.
inline constexpr char profile_application[] = "Vokatel ";
inline constexpr char profile_home_path[] = "HomePath";
inline constexpr char profile_window_pos[] = "WindowPos";

inline constexpr char VERSION_SUFFIX[] = " V3.062";
inline constexpr char product_version[] = "3.062";
static_assert(std::string_view(VERSION_SUFFIX).substr(2) == product_version);

// The uninstaller: the setup program's copy in the destination, the record
// of the installation beside it, and its entry among the installed programs.
inline constexpr char uninstaller_file[] = "UNINSTAL.EXE";
inline constexpr char uninstall_record_file[] = "UNINSTAL.DAT";
inline constexpr char uninstall_key[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VOK";
// The maker, as the product's profile names itself (without its blank).
inline constexpr char publisher_name[] = "Vokatel";

// Files copied unchanged from the setup directory into the destination, in
// the order they are copied: the documentation (the viewer shows the same
// table), then the runtime libraries.
inline constexpr std::array<const char*, 7> doc_files = {
    "TOOLKIT.DOC", "HISTORY.DOC", "TROUBLE.DOC", "CARDS.DOC", "ORDERING.DOC", "OVERVIEW.DOC", "FIRST.DOC"};
inline constexpr std::array<const char*, 3> runtime_libraries = {"QUENTARO.DLL", "TARNOS2.DLL",
                                                                 "TARNWIN.DLL"};

// The phone book, in an installation directory itself.
inline constexpr char phone_book_file[] = "DIALDIR";
// The product's options file, relative to the installation: its folder
// name only tells the path rewriter which file of the options folder it is.
inline constexpr char options_file_name[] = "OPTIONS\\STANDARD.VPA";
