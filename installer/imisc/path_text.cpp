// Path joining and case-blind comparisons (see path_text.h).
#include "installer/imisc/path_text.h"

#include <cstring>

namespace {

// Only the ASCII capitals A to Z are folded; every other byte, including those above 127, comes
// back unchanged.
unsigned char fold(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

}  // namespace

bool join_path(PathText& out, const char* directory, const char* name) {
  const std::size_t directory_length = std::strlen(directory);
  const std::size_t name_length = std::strlen(name);
  // An empty directory also gets the separator, so "" and "A.EXE" give "\A.EXE", while "C:\" and
  // "A.EXE" give "C:\A.EXE" with no doubled backslash.
  const bool add_separator = directory_length == 0 || directory[directory_length - 1] != '\\';
  const std::size_t length = directory_length + (add_separator ? 1 : 0) + name_length;
  // The length leaves out the terminator, so exactly 259 characters is accepted and out[259] takes
  // the terminator.
  if (length > path_max_length) {
    out[0] = '\0';
    return false;
  }
  // memmove, because `directory` may be `out` itself; the name is copied with memcpy and must not
  // lie in `out`.
  std::memmove(out.data(), directory, directory_length);
  std::size_t next = directory_length;
  if (add_separator) out[next++] = '\\';
  std::memcpy(out.data() + next, name, name_length);
  out[length] = '\0';
  return true;
}

int compare_nocase(const char* a, const char* b, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char x = fold(a[i]);
    const unsigned char y = fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
    // The characters matched here, so a shared terminator means both texts ended together: equal
    // even when count is larger.
    if (x == '\0') return 0;
  }
  return 0;
}

bool equal_nocase(const char* a, const char* b) {
  // With the largest size_t as the count, the loop ends only at the shared terminator or at a
  // difference.
  return compare_nocase(a, b, static_cast<std::size_t>(-1)) == 0;
}

bool starts_with_nocase(const char* text, const char* prefix) {
  // Only the prefix's length is compared; a shorter text ends with a terminator that differs from
  // the prefix character, so the result is nonzero.
  return compare_nocase(text, prefix, std::strlen(prefix)) == 0;
}

bool ends_with_nocase(const char* text, const char* suffix) {
  const std::size_t text_length = std::strlen(text);
  const std::size_t suffix_length = std::strlen(suffix);
  // The length test comes first so the pointer arithmetic never goes before `text`.
  return suffix_length <= text_length && equal_nocase(text + text_length - suffix_length, suffix);
}

const char* path_below(const char* directory, const char* path) {
  std::size_t length = std::strlen(directory);
  if (length == 0) return nullptr;
  while (length > 0 && is_path_separator(directory[length - 1])) --length;
  // Trailing separators are gone by now, so "C:\VOK\" compares as "C:\VOK". A directory of
  // separators alone leaves length 0, and a count-0 compare matches any path.
  if (compare_nocase(path, directory, length) != 0) return nullptr;
  const char* rest = path + length;
  // (A directory of separators alone is a root: a path below it begins at one.)
  if (*rest == '\0') return length > 0 ? rest : nullptr;
  // The match must stop at a separator, so "C:\VOK2" is not below "C:\VOK".
  if (!is_path_separator(*rest)) return nullptr;
  while (is_path_separator(*rest)) ++rest;
  // All separators after the directory are skipped: "C:\VOK" and "c:\vok\\bin" give "bin", and a
  // path ending in separators gives "".
  return rest;
}

bool is_absolute_path(const char* path) {
  if (path[0] == '\\') return true;
  // path[2] is read only once path[1] is a colon, so a one-character path is never read past its
  // terminator.
  return path[0] != '\0' && path[1] == ':' && path[2] == '\\';
}
