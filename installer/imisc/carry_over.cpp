// Carry-over and setup-file copies (see carry_over.h).
#include "installer/imisc/carry_over.h"

#include "installer/imisc/file_maintenance.h"
#include "installer/imisc/install_journal.h"
#include "installer/setup_names.h"

namespace {

// A join that fails skips the copy, and copy_file's result is discarded. Either way the caller's
// next copy still runs.
void copy_into(const char* source, const char* directory, const char* name) {
  PathText target{};
  if (join_path(target, directory, name)) (void)copy_file(source, target.data(), false);
}

}  // namespace

// A length of size_t(-1) makes the comparison cover both whole strings. For example, "2.80" sorts
// before "2.90" and needs renames, while "2.90" and "3.00" do not.
bool version_needs_renames(const char* version) {
  return compare_nocase(version, "2.90", static_cast<std::size_t>(-1)) < 0;
}

void carry_over_earlier_data(const InstallSettings& settings, const EarlierInstallation& earlier,
                             const CarryOverChoice& choice) {
  const UsersFileCopies users_files;  // the user's data, in the new installation
  // Decided once from the earlier version and applied to both the options tree and the script
  // tree.
  const bool rename = version_needs_renames(earlier.earlier_version.data());
  if (choice.options)
    (void)copy_tree(earlier.earlier_options_dir.data(), settings.options_path.data(), rename);
  if (choice.scripts) (void)copy_tree(earlier.earlier_script_dir.data(), settings.script_path.data(), rename);
  // The phone book's source comes from settings.existing_path, not from the earlier record. It
  // lands in the destination under the same file name.
  if (choice.phonebook) {
    PathText source{};
    if (join_path(source, settings.existing_path.data(), phone_book_file))
      copy_into(source.data(), settings.destination_path.data(), phone_book_file);
  }
}

// The names are relative, so the sources are read from the current directory. All documentation
// files go before any library.
void copy_setup_files(const char* destination_path) {
  for (const char* name : doc_files) copy_into(name, destination_path, name);
  for (const char* name : runtime_libraries) copy_into(name, destination_path, name);
}
