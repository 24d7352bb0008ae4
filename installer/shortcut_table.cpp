// Rows of the shortcut table into shell-link fields (see shortcut_table.h).
#include "installer/shortcut_table.h"

#include <cstdio>
#include <cstring>

#include "installer/imisc/path_text.h"

namespace {

// One marker with two meanings: before a name it asks for the ordering prefix, and before a target
// it means the destination directory.
constexpr char special_mark = '!';

const char* without_mark(const char* text) {
  return text[0] == special_mark ? text + 1 : text;
}

char upper_ascii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// snprintf into a path buffer; false (and `out` empty) when it did not fit.
template <typename... Args>
bool format_path(PathText& out, const char* format, Args... args) {
  // snprintf returns the length the whole text needs, so a value beyond path_max_length means only
  // a cut-off copy was written; that copy is emptied rather than used.
  const int length = std::snprintf(out.data(), out.size(), format, args...);
  if (length < 0 || static_cast<std::size_t>(length) > path_max_length) {
    out[0] = '\0';
    return false;
  }
  return true;
}

bool is_drive_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// True when `text` holds a character other than a separator.
bool has_name(const char* text) {
  for (; *text != '\0'; ++text) {
    if (!is_path_separator(*text)) return true;
  }
  return false;
}

}  // namespace

bool shortcut_searches_target(const ShortcutRow& row) {
  return row.target[0] != special_mark;
}

bool shortcut_fields(const ShortcutRow& row, const char* destination, const char* found_program,
                     const char* order_prefix, const char* setup_directory, ShortcutFields& out) {
  out = ShortcutFields{};
  bool fits = true;
  if (!shortcut_searches_target(row)) {
    fits = join_path(out.target, destination, without_mark(row.target)) &&
           copy_text(out.arguments, row.arguments);
  } else if (found_program != nullptr) {
    // The search path's full answer becomes the target; the row's own target name is not used.
    fits = copy_text(out.target, found_program) && copy_text(out.arguments, row.arguments);
  } else {
    // No such program: the shortcut opens the document itself.
    fits = join_path(out.target, destination, row.arguments);
  }

  if (row.name[0] == special_mark) {
    // Once an earlier text has failed, && skips this one. For "!Kestrelsoft" with the prefix
    // "Order from ", the name becomes "Order from Kestrelsoft".
    fits = fits && format_path(out.display_name, "%s%s", order_prefix, without_mark(row.name));
  } else {
    fits = fits && copy_text(out.display_name, row.name);
  }
  // Only a lowercase ASCII first letter changes. An empty name keeps its terminator, and a
  // prefixed name capitalises the prefix's first letter.
  out.display_name[0] = upper_ascii(out.display_name[0]);

  if (row.icon[0] != '\0') fits = fits && join_path(out.icon, setup_directory, row.icon);
  return fits;
}

bool program_folder_name(PathText& out, const char* pattern, bool windows_nt) {
  return format_path(out, pattern, windows_nt ? " NT" : "'95");
}

bool programs_folder_usable(const char* path) {
  // A drive path needs a separator after the colon and a name after that: "C:\x" passes, while
  // "C:\", "C:x" and "C:" fail.
  if (is_drive_letter(path[0]) && path[1] == ':') return is_path_separator(path[2]) && has_name(path + 3);
  if (!is_path_separator(path[0]) || !is_path_separator(path[1])) return false;
  // \\server\share\directory: the server and share are the root.
  const char* share = std::strpbrk(path + 2, "\\/");
  if (share == nullptr || !has_name(path + 2) || share == path + 2) return false;
  const char* below = std::strpbrk(share + 1, "\\/");
  // For "\\srv\shr\x", share points at the separator before "shr" and below at the one before "x";
  // "\\srv\shr" and "\\srv\\x" fail.
  return below != nullptr && below != share + 1 && has_name(below);
}
