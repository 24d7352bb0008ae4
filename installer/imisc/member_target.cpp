// Member targets, exact member patterns and the progress figure (see member_target.h).
#include "installer/imisc/member_target.h"

#include <cstring>

#include "platform/sys_fileops.h"
#include "platform/sys_fsops.h"

namespace {

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

}  // namespace

const MemberKeyword* member_keyword(const char* name) {
  if (std::strchr(name, '/') == nullptr) return nullptr;  // LOGO.BMP: the destination itself
  for (const MemberKeyword& entry : member_keywords) {
    if (starts_with_nocase(name, entry.keyword)) return &entry;
  }
  return nullptr;
}

bool member_directory(PathText& out, const char* name, const char* folder) {
  const char* slash = std::strchr(name, '/');
  const char* below = slash != nullptr ? slash + 1 : "";
  if (!join_path(out, folder, below)) return false;
  char* last = nullptr;
  for (char* p = out.data(); *p != '\0'; ++p)
    if (is_separator(*p)) last = p;
  // Cut at the last separator (a trailing one included), but keep a drive's
  // root whole: "C:" alone would name the drive's current directory.
  if (last != nullptr) {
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
  }
  return "";
}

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
  if (const MemberRefusal r = member_pattern(out.pattern, name); r != MemberRefusal::none) return r;
  const MemberKeyword* keyword = member_keyword(name);
  if (keyword == nullptr) {
    if (!copy_text(out.directory, settings.destination_path.data())) return MemberRefusal::directory_too_long;
  } else if (!member_directory(out.directory, name, (settings.*(keyword->folder)).data())) {
    return MemberRefusal::directory_too_long;
  }
  // The file itself must be reachable too: the directory and the name the
  // engine gives it (behind the member's last "/") within 259 characters.
  const char* last_slash = std::strrchr(name, '/');
  const char* file_name = last_slash != nullptr ? last_slash + 1 : name;
  const std::size_t directory_length = std::strlen(out.directory.data());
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
  return sys::name_is_acceptable(path.data()) ? MemberRefusal::none : MemberRefusal::name_not_acceptable;
}

void create_leading_directories(const char* directory) {
  if (sys::is_directory(directory)) return;
  PathText partial{};
  if (!copy_text(partial, directory)) return;
  for (std::size_t i = 0; partial[i] != '\0'; ++i) {
    if (!is_separator(partial[i]) || i == 2) continue;  // "C:\": the root is there
    partial[i] = '\0';
    (void)sys::create_directory(partial.data());  // an existing one fails harmlessly
    partial[i] = '\\';
  }
}

int progress_percent(std::uint64_t done, std::uint64_t total) {
  if (total == 0) return -1;
  if (done >= total) return 100;
  return static_cast<int>(done * 100 / total);
}

bool version_needs_renames(const char* version) {
  return compare_nocase(version, "2.90", static_cast<std::size_t>(-1)) < 0;
}
