// Member targets, exact member patterns and the progress figure (see member_target.h).
#include "installer/imisc/member_target.h"

#include <cstring>
#include <vector>

#include "installer/imisc/install_journal.h"
#include "platform/sys_fileops.h"
#include "platform/sys_fsops.h"

namespace {

// ASCII letters only, whatever the locale, as a drive letter must be.
bool is_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Names Windows opens as a device in any directory, whatever follows a "."
// and with blanks before it: "LPT1.TXT" and "con .log" are devices too.
bool is_device_name(const char* component, std::size_t length) {
  // base is the length before the first '.', less trailing blanks: "con .log" gives 3 and matches
  // CON; "COM1.txt" gives 4 with a digit 1 to 9, while "COM0" and "COM10" are not devices.
  std::size_t base = 0;
  while (base < length && component[base] != '.') ++base;
  while (base > 0 && component[base - 1] == ' ') --base;
  static constexpr std::array<const char*, 6> devices{"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char* device : devices) {
    if (base == std::strlen(device) && compare_nocase(component, device, base) == 0) return true;
  }
  const bool numbered = compare_nocase(component, "COM", 3) == 0 || compare_nocase(component, "LPT", 3) == 0;
  return base == 4 && numbered && component[3] >= '1' && component[3] <= '9';
}

// ".", ".." and what Windows makes of them ("...", ".. ": trailing dots and
// blanks are dropped from a component).
bool is_dot_component(const char* component, std::size_t length) {
  // Only dots and blanks, starting with a dot: ". ." is refused, " ." is not; the caller never
  // passes a length of 0.
  for (std::size_t i = 0; i < length; ++i)
    if (component[i] != '.' && component[i] != ' ') return false;
  return component[0] == '.';
}

}  // namespace

const MemberKeyword* member_keyword(const char* name) {
  // Only a name with a '/' can carry a keyword; the first entry in table order whose keyword
  // begins the name, ignoring case, wins.
  if (std::strchr(name, '/') == nullptr) return nullptr;  // LOGO.BMP: the destination itself
  for (const MemberKeyword& entry : member_keywords) {
    if (starts_with_nocase(name, entry.keyword)) return &entry;
  }
  return nullptr;
}

// The folder is joined with everything after the member's first '/', and the result is cut back to
// its directory.
bool member_directory(PathText& out, const char* name, const char* folder) {
  const char* slash = std::strchr(name, '/');
  const char* below = slash != nullptr ? slash + 1 : "";
  if (!join_path(out, folder, below)) return false;
  char* last = nullptr;
  for (char* p = out.data(); *p != '\0'; ++p)
    if (is_path_separator(*p)) last = p;
  // Cut at the last separator (a trailing one included), but keep a drive's
  // root whole: "C:" alone would name the drive's current directory.
  if (last != nullptr) {
    // "C:\a.txt" has its last separator at index 2: it is kept, giving "C:\" rather than "C:".
    const bool drive_root = last == out.data() + 2 && out[1] == ':';
    last[drive_root ? 1 : 0] = '\0';
  }
  for (char* p = out.data(); *p != '\0'; ++p)
    if (*p == '/') *p = '\\';
  return true;
}

const char* member_refusal_text(MemberRefusal refusal) {
  switch (refusal) {
    case MemberRefusal::none:
      break;
    case MemberRefusal::empty_name:
      return "the archive holds a member without a name";
    case MemberRefusal::name_has_backslash:
      return "the name holds a backslash";
    case MemberRefusal::name_too_long:
      return "the name is longer than the member table takes (148 characters)";
    case MemberRefusal::directory_too_long:
      return "the target directory is longer than 259 characters";
    case MemberRefusal::name_not_acceptable:
      return "the file system does not accept the name";
    case MemberRefusal::name_is_absolute:
      return "the name is an absolute path";
    case MemberRefusal::name_has_colon:
      return "the name holds a drive or a colon";
    case MemberRefusal::name_has_control_character:
      return "the name holds a control character";
    case MemberRefusal::name_has_dot_component:
      return "the name holds a \".\" or \"..\" component";
    case MemberRefusal::name_has_empty_component:
      return "the name holds an empty component";
    case MemberRefusal::name_has_device_name:
      return "the name holds a device name";
    case MemberRefusal::target_outside_folder:
      return "the target lies outside its folder";
  }
  // MemberRefusal::none gives the empty text.
  return "";
}

MemberRefusal member_name_refusal(const char* name) {
  // Checks run in this order: empty name, leading separator, each byte, then each '/'-separated
  // component; "a//b" is refused for its empty component, while "dir/" passes as a directory
  // entry.
  if (name[0] == '\0') return MemberRefusal::empty_name;
  if (is_path_separator(name[0]))
    return name[0] == '/' ? MemberRefusal::name_is_absolute : MemberRefusal::name_has_backslash;
  for (const char* p = name; *p != '\0'; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    if (byte < 0x20 || byte == 0x7F) return MemberRefusal::name_has_control_character;
    if (byte == '\\') return MemberRefusal::name_has_backslash;
    if (byte == ':') return MemberRefusal::name_has_colon;
  }
  for (const char* component = name;;) {
    const char* end = std::strchr(component, '/');
    if (end == nullptr) end = component + std::strlen(component);
    const auto length = static_cast<std::size_t>(end - component);
    if (length == 0) {
      if (*end != '\0') return MemberRefusal::name_has_empty_component;
      break;  // behind a trailing "/": a directory entry
    }
    if (is_dot_component(component, length)) return MemberRefusal::name_has_dot_component;
    if (is_device_name(component, length)) return MemberRefusal::name_has_device_name;
    if (*end == '\0') break;
    component = end + 1;
  }
  return MemberRefusal::none;
}

// Resolves "." and ".." from the text alone, never the disk: "C:\a\.\b\..\c" gives "C:\a\c".
std::string lexical_path(const char* path) {
  std::string out;
  const char* p = path;
  // "\\srv\sh\a" keeps "\\srv\sh\" as its root, so ".." can never climb above the share.
  if (is_path_separator(p[0]) && is_path_separator(p[1])) {  // \\server\share\: the share is the root
    out = "\\\\";
    p += 2;
    for (int part = 0; part < 2; ++part) {
      while (*p != '\0' && !is_path_separator(*p)) out += *p++;
      out += '\\';
      while (is_path_separator(*p)) ++p;
    }
  } else if (is_letter(p[0]) && p[1] == ':') {
    out.assign(p, 2);
    p += 2;
    if (is_path_separator(*p)) out += '\\';
  } else if (is_path_separator(p[0])) {
    out = "\\";
  }
  const std::size_t root_length = out.size();
  // Only a root ending in '\' absorbs "..": "C:\..\x" gives "C:\x", while "..\..\x" and
  // drive-relative "C:..\x" keep their "..".
  const bool rooted = root_length > 0 && out.back() == '\\';
  std::vector<std::string> components;
  while (*p != '\0') {
    while (is_path_separator(*p)) ++p;
    const char* start = p;
    while (*p != '\0' && !is_path_separator(*p)) ++p;
    const std::string component(start, p);
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      if (!components.empty() && components.back() != "..") {
        components.pop_back();
      } else if (!rooted) {
        components.push_back(component);
      }
      continue;
    }
    components.push_back(component);
  }
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (i > 0) out += '\\';
    out += components[i];
  }
  return out;
}

bool lies_inside_folder(const char* path, const char* folder) {
  const std::string target = lexical_path(path);
  const std::string base = lexical_path(folder);
  // A case-insensitive prefix is not enough: "C:\App2" is outside "C:\App" because the next
  // character is '2', not '\'. A root such as "C:\" already ends in '\'. An empty folder contains
  // nothing.
  if (base.empty() || !starts_with_nocase(target.c_str(), base.c_str())) return false;
  if (target.size() == base.size()) return true;
  return base.back() == '\\' || target[base.size()] == '\\';
}

// Each wildcard character becomes a bracket class of its own, "a*b" giving "a[*]b"; a '-' is
// bracketed only as the first character, "-x" giving "[-]x".
MemberRefusal member_pattern(std::string& out, const char* name) {
  out.clear();
  if (name[0] == '\0') return MemberRefusal::empty_name;
  for (const char* p = name; *p != '\0'; ++p) {
    switch (*p) {
      case '\\':
        out.clear();
        return MemberRefusal::name_has_backslash;
      case '*':
        out += "[*]";
        break;
      case '?':
        out += "[?]";
        break;
      case '[':
        out += "[[]";
        break;
      case '-':
        out += p == name ? "[-]" : "-";
        break;
      default:
        out += *p;
        break;
    }
  }
  return MemberRefusal::none;
}

MemberRefusal plan_member(MemberPlan& out, const InstallSettings& settings, const char* name) {
  out.pattern.clear();
  out.directory[0] = '\0';
  if (const MemberRefusal r = member_name_refusal(name); r != MemberRefusal::none) return r;
  if (const MemberRefusal r = member_pattern(out.pattern, name); r != MemberRefusal::none) return r;
  const MemberKeyword* keyword = member_keyword(name);
  // keyword->folder is a pointer to member choosing which folder of the settings the keyword
  // targets.
  const char* folder =
      keyword == nullptr ? settings.destination_path.data() : (settings.*(keyword->folder)).data();
  if (keyword == nullptr) {
    if (!copy_text(out.directory, folder)) return MemberRefusal::directory_too_long;
  } else if (!member_directory(out.directory, name, folder)) {
    return MemberRefusal::directory_too_long;
  }
  // The name's rules already keep the target below the folder; the engine is
  // handed a root it never questions, so the joined result is proved too.
  if (!lies_inside_folder(out.directory.data(), folder)) return MemberRefusal::target_outside_folder;
  // The file itself must be reachable too: the directory and the name the
  // engine gives it (behind the member's last "/") within 259 characters.
  const char* last_slash = std::strrchr(name, '/');
  const char* file_name = last_slash != nullptr ? last_slash + 1 : name;
  const std::size_t directory_length = std::strlen(out.directory.data());
  // Directory length, plus one separator, plus the file name's length must not exceed
  // path_max_length.
  if (directory_length + 1 + std::strlen(file_name) > path_max_length)
    return MemberRefusal::directory_too_long;
  return MemberRefusal::none;
}

std::string member_file_path(const InstallSettings& settings, const char* name) {
  const MemberKeyword* keyword = member_keyword(name);
  std::string path =
      keyword == nullptr ? settings.destination_path.data() : (settings.*(keyword->folder)).data();
  // The keyword's subdirectories and the file's name, as member_directory
  // joins them; a member of the destination keeps only its file name (-j).
  const char* slash = std::strrchr(name, '/');
  // A non-null keyword means the name holds a '/', so strchr is never null here; without a keyword
  // only the last component is kept.
  const char* below = keyword == nullptr ? (slash != nullptr ? slash + 1 : name) : std::strchr(name, '/') + 1;
  if (path.empty() || path.back() != '\\') path += '\\';
  for (const char* p = below; *p != '\0'; ++p) path += *p == '/' ? '\\' : *p;
  return path;
}

MemberRefusal check_member_file_name(const MemberPlan& plan, const char* name) {
  const char* last_slash = std::strrchr(name, '/');
  PathText path{};
  if (!join_path(path, plan.directory.data(), last_slash != nullptr ? last_slash + 1 : name))
    return MemberRefusal::directory_too_long;
  // The file system decides on the full path joined from the planned directory and the member's
  // last component.
  return sys::name_is_acceptable(path.data()) ? MemberRefusal::none : MemberRefusal::name_not_acceptable;
}

// Each missing ancestor is made in order and journaled only when this call made it, so rollback
// removes just those.
void create_member_directory(const char* directory) {
  if (sys::is_directory(directory)) return;
  PathText partial{};
  if (!copy_text(partial, directory)) return;
  auto make = [](const char* path) {
    if (sys::create_directory(path))
      install_journal().folder_created(path);  // an existing one fails harmlessly
  };
  for (std::size_t i = 0; partial[i] != '\0'; ++i) {
    // Index 2 is the separator of "C:\": cutting there would leave "C:", the drive's current
    // directory.
    if (!is_path_separator(partial[i]) || i == 2) continue;  // "C:\": the root is there
    partial[i] = '\0';
    make(partial.data());
    partial[i] = '\\';
  }
  // The full directory itself, after all of its ancestors.
  make(partial.data());
}
