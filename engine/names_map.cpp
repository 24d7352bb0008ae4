// mapname: a member's stored name becomes its output path.
//
// The name is walked character by character: "/" ends a directory component
// (created through checkdir), ":" becomes "_", control characters are
// dropped, Ctrl-V takes the next character literally, a blank becomes "_" on
// FAT volumes or with -s, and a trailing ";version" is cut unless -V. With -j
// only the part behind the last "/" is used.
//
// Every output path stays inside the extraction directory (or the current
// directory): a leading "/" or "//" is removed, "." and ".." components are
// dropped (only ".." is worth a warning), and a literal (Ctrl-V) separator cannot smuggle a path into a
// component. On Windows a backslash is a separator too; characters Windows
// refuses in names (a quoted ":" would open a data stream, a quoted control
// byte fails) become "_"; and components that would open a device (CON,
// NUL, COM1, ... with or without an extension) or that Windows would alias by
// dropping a trailing dot or blank are renamed. A member whose name needed any
// of this gets one warning naming it, and name_made_safe tells the member loop
// to count it as a warning.
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>

#include "engine/name_encoding.h"
#include "engine/names_checkdir.h"
#include "engine/names_map.h"
#include "engine/printable_name.h"
#include "platform/sys_fsops.h"

namespace {

#ifdef _WIN32
constexpr bool windows_names = true;
#else
constexpr bool windows_names = false;
#endif

constexpr char ctrl_v = 22;

bool is_separator(char c) {
  return c == '/' || (windows_names && c == '\\');
}

// Device names Windows opens whatever directory they appear in.
bool is_device_name(const char* component) {
  static constexpr const char* devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  std::size_t base = std::strcspn(component, ".");
  while (base > 0 && component[base - 1] == ' ') --base;
  auto equals = [&](const char* device) {
    std::size_t len = std::strlen(device);
    if (len != base) return false;
    for (std::size_t i = 0; i < len; ++i)
      if (std::toupper(static_cast<unsigned char>(component[i])) != device[i]) return false;
    return true;
  };
  for (const char* d : devices)
    if (equals(d)) return true;
  // COM and LPT with a digit 0 to 9, or with a superscript 1, 2 or 3 (which
  // Windows takes for the digit): in UTF-8 (C2 B9, C2 B2, C2 B3) or as the
  // single byte of the ANSI code page.
  const auto digit = [&](std::size_t at) -> std::size_t {
    const auto c = static_cast<unsigned char>(component[at]);
    if (c >= '0' && c <= '9') return 1;
    if (c == 0xB9 || c == 0xB2 || c == 0xB3) return 1;
    if (c == 0xC2) {
      const auto next = static_cast<unsigned char>(component[at + 1]);
      if (next == 0xB9 || next == 0xB2 || next == 0xB3) return 2;
    }
    return 0;
  };
  if (base >= 4 && base <= 5 && std::strlen(component) >= base) {
    const std::size_t d = digit(3);
    if (d != 0 && 3 + d == base) {
      const char numbered[2][4] = {"COM", "LPT"};
      for (const auto& prefix : numbered) {
        bool same = true;
        for (std::size_t i = 0; i < 3; ++i)
          if (std::toupper(static_cast<unsigned char>(component[i])) != prefix[i]) same = false;
        if (same) return true;
      }
    }
  }
  return false;
}

// Windows renaming of one component (capacity bytes at component); true when
// it changed the name.
bool make_windows_safe(char* component, std::size_t capacity) {
  bool changed = false;
  std::size_t len = std::strlen(component);
  for (std::size_t i = len; i > 0 && (component[i - 1] == '.' || component[i - 1] == ' '); --i) {
    component[i - 1] = '_';
    changed = true;
  }
  if (len > 0 && is_device_name(component) && len + 2 <= capacity) {
    std::memmove(component + 1, component, len + 1);
    component[0] = '_';
    changed = true;
  }
  return changed;
}

// Skips leading separators; true when any were there. A drive prefix needs
// no skipping: its ":" becomes "_" like every other, so "C:/x" is C_/x and
// "a:b.txt" a_b.txt on every build.
bool skip_root_parts(const char*& p) {
  bool skipped = false;
  while (is_separator(*p)) {
    ++p;
    skipped = true;
  }
  return skipped;
}

// Characters Windows refuses in a file name whatever the quoting: control
// bytes, and ":", which would name an alternate data stream instead.
bool windows_refuses(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u < 32 || std::strchr("<>:\"|?*", c) != nullptr;
}

bool is_dot_component(const char* c) {
  return std::strcmp(c, ".") == 0 || std::strcmp(c, "..") == 0;
}

// "." names the directory it is in: dropping it changes nothing, so it is no
// reason for a warning (tar-made archives store "./name").
bool is_parent_component(const char* c) {
  return std::strcmp(c, "..") == 0;
}

// A name that is not UTF-8 as a whole but has a component that is (with
// characters beyond ASCII). Windows reaches such a path only by the ANSI
// call while the UTF-8 directories were made by the wide one: the file
// could not be created where its directory is.
bool mixes_utf8(const char* name) {
  const auto bytes = reinterpret_cast<const std::uint8_t*>(name);
  const std::size_t length = std::strlen(name);
  if (utf8_is_valid(std::span<const std::uint8_t>(bytes, length))) return false;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= length; ++i) {
    if (i < length && !is_separator(name[i])) continue;
    const std::span<const std::uint8_t> part(bytes + start, i - start);
    if (!text_is_ascii(part) && utf8_is_valid(part)) return true;
    start = i + 1;
  }
  return false;
}

}  // namespace

MapResult mapname(EngineState& s) {
  NameState& n = s.names;
  char* const member = s.member.member_name.data();
  s.opt.create_directories = s.opt.freshen ? 0 : 1;
  n.made_directory = 0;
  n.name_made_safe = 0;
  n.stored_name_length = static_cast<int>(std::strlen(member));
  std::array<char, member_name_size> stored{};  // the name as stored, for the warning
  std::memcpy(stored.data(), member, static_cast<std::size_t>(n.stored_name_length) + 1);

  if (windows_names && mixes_utf8(member)) {
    std::fprintf(stderr, "error:  %s:  name mixes UTF-8 with bytes of another encoding; not extracted\n",
                 PrintableName(member).c_str());
    return MapResult::error;
  }

  MapResult r = checkdir_begin(s);
  if (r != MapResult::ok) return r;

  const char* p = member;
  if (s.opt.junk_paths) {
    for (const char* q = member; *q != '\0'; ++q)
      if (is_separator(*q)) p = q + 1;
  }
  if (skip_root_parts(p)) n.name_made_safe = 1;

  std::array<char, member_name_size + 1> component{};
  std::size_t length = 0;
  long semicolon = -1;
  auto put = [&](char c) {
    if (length < member_name_size - 1) component[length++] = c;
  };
  for (; *p != '\0'; ++p) {
    char c = *p;
    if (c == ctrl_v) {
      if (p[1] == '\0') break;
      c = *++p;
      if (is_separator(c) || (windows_names && windows_refuses(c))) {
        c = '_';
        n.name_made_safe = 1;
      }
      put(c);
      continue;
    }
    if (is_separator(c)) {
      component[length] = '\0';
      if (is_dot_component(component.data())) {
        if (is_parent_component(component.data())) n.name_made_safe = 1;
      } else if (length > 0) {
        if (windows_names && make_windows_safe(component.data(), component.size())) n.name_made_safe = 1;
        r = checkdir_add_dir(s, component.data());
        if (r != MapResult::ok && r != MapResult::caution) return r;
      }
      length = 0;
      semicolon = -1;
      continue;
    }
    switch (c) {
      case ':':
        // Windows would open a data stream of the name before it.
        put('_');
        if (windows_names) n.name_made_safe = 1;
        break;
      case ';':
        semicolon = static_cast<long>(length);
        put(';');
        break;
      case ' ':
        put((s.opt.spaces_to_underscores || sys::volume_is_fat(stored.data())) ? '_' : ' ');
        break;
      default: {
        unsigned char u = static_cast<unsigned char>(c);
        if (windows_names && u >= 32 && windows_refuses(c)) {
          put('_');
          n.name_made_safe = 1;
        } else if (std::isprint(u) || (u >= 128 && u <= 254)) {
          put(c);
        }
        break;
      }
    }
  }
  component[length] = '\0';
  if (!s.opt.keep_versions && semicolon >= 0) {
    bool digits = true;
    for (std::size_t i = static_cast<std::size_t>(semicolon) + 1; i < length; ++i)
      if (!std::isdigit(static_cast<unsigned char>(component[i]))) digits = false;
    if (digits) component[static_cast<std::size_t>(semicolon)] = '\0';
  }
  if (is_dot_component(component.data())) {
    if (is_parent_component(component.data())) n.name_made_safe = 1;
    component[0] = '\0';
  }
  if (windows_names && make_windows_safe(component.data(), component.size())) n.name_made_safe = 1;

  auto warn_if_made_safe = [&] {
    if (n.name_made_safe)
      std::fprintf(stderr, "warning:  %s:  unsafe name mapped to %s\n", PrintableName(stored.data()).c_str(),
                   member[0] != '\0' ? PrintableName(member).c_str() : "(extraction directory)");
  };

  const char last =
      n.stored_name_length > 0 ? stored[static_cast<std::size_t>(n.stored_name_length) - 1] : '\0';
  if (is_separator(last)) {
    if (const MapResult taken = checkdir_take_path(s, member); taken != MapResult::ok) return taken;
    warn_if_made_safe();
    if (n.made_directory && s.opt.quiet == 0) {
      std::printf("   creating: %-22s\n", PrintableName(member).c_str());
      return MapResult::created_directory;
    }
    return MapResult::leave;
  }
  if (component[0] == '\0') {
    std::fprintf(stderr, "mapname:  conversion of %s failed\n", PrintableName(stored.data()).c_str());
    (void)checkdir_take_path(s, member);
    std::memcpy(member, stored.data(), static_cast<std::size_t>(n.stored_name_length) + 1);
    return MapResult::error;
  }
  if (const MapResult added = checkdir_add_name(s, component.data()); added != MapResult::ok) return added;
  if (const MapResult taken = checkdir_take_path(s, member); taken != MapResult::ok) return taken;
  warn_if_made_safe();

  const MemberInfo* m = s.member.current_member;
  if (m != nullptr && (m->flags & member_volume_label) != 0) {
    const char root[3] = {static_cast<char>(n.label_drive + 96), ':', '\0'};
    if (s.opt.quiet == 0) std::printf("labelling %s %-22s\n", root, PrintableName(member).c_str());
    if (sys::set_volume_label(root, member) == 0) return MapResult::leave;
    std::fprintf(stderr, "mapname:  error setting volume label\n");
    return MapResult::error;
  }
  return MapResult::ok;
}
