// The main dialog's path rules (see dialog_paths.h).
#include "installer/imisc/dialog_paths.h"

#include <cstring>
#include <string>

namespace {

// The part of `name` below the directory `directory`, or nullptr when
// `name` is not the directory or below it.
const char* part_below(const char* directory, const char* name) {
  const std::size_t length = std::strlen(directory);
  if (length == 0 || compare_nocase(name, directory, length) != 0) return nullptr;
  if (name[length] == '\\') return name + length + 1;
  if (name[length] == '\0' || directory[length - 1] == '\\') return name + length;
  return nullptr;  // C:\OLD2 is not below C:\OLD
}

}  // namespace

void reset_earlier_installation(EarlierInstallation& earlier) {
  earlier.earlier_capture = path_literal("LOG");
  earlier.earlier_options = path_literal("OPTIONS");
  earlier.earlier_script = path_literal("SCRIPT");
  earlier.earlier_upload = path_literal("UPLOAD");
  earlier.earlier_download = path_literal("DOWNLOAD");
  earlier.earlier_options_dir[0] = '\0';
  earlier.earlier_script_dir[0] = '\0';
  earlier.earlier_found = 0;
}

int is_foreign_absolute(const char* existing_path, const char* name) {
  if (part_below(existing_path, name) != nullptr) return 0;
  return is_absolute_path(name) ? 1 : 0;
}

void derive_data_folder(PathText& target, const char* existing_path, const char* base, const char* name) {
  // `name` may live in the caller's records while `target` is written:
  // take the part to keep before the target changes.
  std::string relative;
  if (is_foreign_absolute(existing_path, name) != 0) {
    relative = name;
    static_cast<void>(copy_text(target, relative.c_str()));
    return;
  }
  const char* below = is_absolute_path(name) ? part_below(existing_path, name) : name;
  relative = below;
  if (base[0] == '\0') {
    target[0] = '\0';
    return;
  }
  static_cast<void>(join_path(target, base, relative.c_str()));
}

void complete_short_path(PathText& text, const char* current_directory) {
  const char* entry = text.data();
  if (std::strlen(entry) != 3 || (entry[1] == ':' && entry[2] == '\\')) return;
  std::string completed;
  if (entry[1] == ':') {
    completed = {entry[0], ':', '\\', entry[2]};
  } else {
    if (current_directory[0] == '\0' || current_directory[1] != ':' || current_directory[2] != '\\') return;
    const std::string drive = {current_directory[0], ':', '\\'};
    std::string directory = current_directory + 3;  // without the root's backslash
    while (!directory.empty() && directory.back() == '\\') directory.pop_back();
    if (entry[0] == '\\') {
      completed = drive + (entry + 1);
    } else if (std::strncmp(entry, "..\\", 3) == 0) {
      // The parent with a backslash; at the root or directly below it, the root.
      const std::size_t cut = directory.rfind('\\');
      completed = cut == std::string::npos ? drive : drive + directory.substr(0, cut) + "\\";
    } else {
      completed = directory.empty() ? drive + entry : drive + directory + "\\" + entry;
    }
  }
  if (completed.size() > path_max_length) return;
  static_cast<void>(copy_text(text, completed.c_str()));
}
