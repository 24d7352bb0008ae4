// The main dialog's path rules (see dialog_paths.h).
#include "installer/imisc/dialog_paths.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

bool is_drive_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A path split at its separators: the root as written ("C:\", "C:",
// "\\server\share\", "\" or nothing) and the components after it.
struct SplitPath {
  std::string root;
  std::vector<std::string> components;  // none empty, none "." or ".." that could be resolved
  bool trailing_separator = false;
};

// "C:\x" gives 3, "C:x" 2, "\x" 1, "x" 0; in "\\srv\sh\x" the server ends at 5 and the share at 8,
// so the root is "\\srv\sh\", 9 characters.
std::size_t root_length(const std::string& text) {
  if (text.size() >= 2 && is_drive_letter(text[0]) && text[1] == ':')
    return text.size() >= 3 && text[2] == '\\' ? 3 : 2;
  if (text.size() >= 2 && text[0] == '\\' && text[1] == '\\') {
    // \\server\share\: both names belong to the root, ".." cannot leave the share.
    const std::size_t server_end = text.find('\\', 2);
    // Without a separator after the server the whole text is root, which leaves no components.
    if (server_end == std::string::npos) return text.size();
    const std::size_t share_end = text.find('\\', server_end + 1);
    return share_end == std::string::npos ? text.size() : share_end + 1;
  }
  return !text.empty() && text[0] == '\\' ? 1 : 0;
}

// "C:\a\.\b\..\..\..\c\" splits into root "C:\", components {"c"} and a trailing separator: the
// third ".." meets the root and is dropped.
SplitPath split_normalised(const char* path) {
  std::string text = path;
  for (char& c : text)
    if (c == '/') c = '\\';
  SplitPath out;
  const std::size_t root_end = root_length(text);
  out.root = text.substr(0, root_end);
  std::size_t next = root_end;
  while (next < text.size()) {
    std::size_t end = text.find('\\', next);
    if (end == std::string::npos) end = text.size();
    const std::string component = text.substr(next, end - next);
    if (component == "..") {
      // A ".." cancels only a real component, so "..\..\x" keeps both.
      if (!out.components.empty() && out.components.back() != "..") {
        out.components.pop_back();
      } else if (out.root.empty()) {
        out.components.push_back(component);  // a relative path's ".." has nothing to resolve against
      }
    } else if (!component.empty() && component != ".") {
      out.components.push_back(component);
    }
    next = end + 1;
  }
  // Counted only past the root: the backslash of "C:\" belongs to the root.
  out.trailing_separator = text.size() > root_end && text.back() == '\\';
  return out;
}

// The component as the system reads it: trailing dots and blanks dropped.
std::string as_read(const std::string& component) {
  // "WINDOWS. " reads as "WINDOWS"; a component of only dots and blanks is returned whole.
  const std::size_t end = component.find_last_not_of(". ");
  return end == std::string::npos ? component : component.substr(0, end + 1);
}

}  // namespace

// "C:/x/../y/" becomes "C:\y\".
void normalise_folder(PathText& path) {
  const SplitPath split = split_normalised(path.data());
  std::string text = split.root;
  for (std::size_t i = 0; i < split.components.size(); ++i) {
    if (i > 0) text += '\\';
    text += split.components[i];
  }
  // Without components the root already ends the text, so "C:\" gets no second backslash.
  if (split.trailing_separator && !split.components.empty()) text += '\\';
  // Never longer than the text it came from, so it fits.
  static_cast<void>(copy_text(path, text.c_str()));
}

bool is_within_directory(const char* path, const char* directory) {
  // An empty directory splits to no root and no components, which every relative path would match.
  if (directory[0] == '\0') return false;
  SplitPath inner = split_normalised(path);
  SplitPath outer = split_normalised(directory);
  for (SplitPath* p : {&inner, &outer})
    if (p->root.size() > 1 && p->root.back() == '\\')
      p->root.pop_back();  // "\\server\share\" as "\\server\share"
  if (!equal_nocase(inner.root.c_str(), outer.root.c_str())) return false;
  if (inner.components.size() < outer.components.size()) return false;
  for (std::size_t i = 0; i < outer.components.size(); ++i) {
    // The path's further components place it below: "C:\WINDOWS.\System32" is within "C:\Windows".
    if (!equal_nocase(as_read(inner.components[i]).c_str(), as_read(outer.components[i]).c_str()))
      return false;
  }
  return true;
}

// Each character is read only after the one before proved not to be the terminator. "\\srv\" fails
// on its empty share, "\\\sh" on its empty server.
bool is_absolute_destination(const char* path) {
  if (is_drive_letter(path[0]) && path[1] == ':' && path[2] == '\\') return true;
  if (path[0] != '\\' || path[1] != '\\') return false;
  const char* server = path + 2;
  const char* server_end = std::strchr(server, '\\');
  if (server_end == nullptr || server_end == server) return false;
  const char* share = server_end + 1;
  const char* share_end = std::strchr(share, '\\');
  return (share_end == nullptr ? std::strlen(share) : static_cast<std::size_t>(share_end - share)) > 0;
}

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

// path_below is asked first, so an absolute path inside the earlier installation is never foreign.
int is_foreign_absolute(const char* existing_path, const char* name) {
  if (path_below(existing_path, name) != nullptr) return 0;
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
  // An absolute `name` reaching this line lies inside `existing_path`, so path_below yields its
  // part below it.
  const char* below = is_absolute_path(name) ? path_below(existing_path, name) : name;
  relative = below;
  if (base[0] == '\0') {
    target[0] = '\0';
    return;
  }
  static_cast<void>(join_path(target, base, relative.c_str()));
}

// With current directory "C:\SETUP\SUB", "\ab" gives "C:\ab", "..\" gives "C:\SETUP\" and "abc"
// gives "C:\SETUP\SUB\abc"; with "C:\", "..\" gives "C:\".
void complete_short_path(PathText& text, const char* current_directory) {
  const char* entry = text.data();
  // Only the second and third characters are tested, so any "?:\" stays as typed.
  if (std::strlen(entry) != 3 || (entry[1] == ':' && entry[2] == '\\')) return;
  std::string completed;
  if (entry[1] == ':') {
    completed = {entry[0], ':', '\\', entry[2]};
  } else {
    // Only the colon and backslash are checked; a network current directory stops here.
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
  // A completion that is too long leaves the entry as typed, never cut.
  if (completed.size() > path_max_length) return;
  static_cast<void>(copy_text(text, completed.c_str()));
}

void place_data_folder(PathText& target, const char* existing_path, const char* base, const char* name,
                       const char* default_name, const char* windows_directory) {
  derive_data_folder(target, existing_path, base, name);
  // An empty derived target stays empty rather than becoming the default.
  if (target[0] == '\0') return;
  normalise_folder(target);
  if (is_absolute_destination(target.data()) && !is_within_directory(target.data(), windows_directory))
    return;
  // When the default does not fit either, the target is emptied.
  if (!join_path(target, base, default_name)) target[0] = '\0';
}

void screen_earlier_source(PathText& directory, const char* windows_directory) {
  normalise_folder(directory);
  // The directory is normalised in place first, so the text kept is the resolved one the test
  // judged.
  if (is_within_directory(directory.data(), windows_directory)) directory[0] = '\0';
}
