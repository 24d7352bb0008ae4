// checkdir: the output path under construction, and everything in name
// mapping that touches the disk.
//
// A member's path is built in two fixed buffers of the state, from
// checkdir_begin to checkdir_take_path: name_path holds the components as
// stored and is what the file system's acceptance test and the path limits
// look at; disk_path holds what is really used, where a component the file
// system refuses is replaced by its 8.3 form (shorten_component). Missing
// directories are created one component at a time, as they are added. A step
// that fails leaves the buffers to the next checkdir_begin: nothing to
// release.
//
// A member's directories are mostly the ones the member before it had: the
// chain of directories this run created or found (known_name, known_disk)
// lets such a member skip the four file-system queries per component. A
// directory found to be real stays so for the run: the engine itself never
// puts a link where it made or found a directory.
//
// Both buffers are sized for the extraction root plus twice the stored name
// (names_state.h): the 8.3 form and the safe renaming of mapname can each
// add a character per component, and no component is ever longer than the
// name it came from.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/names_checkdir.h"
#include "engine/printable_name.h"
#include "platform/sys_file.h"
#include "platform/sys_fsops.h"

namespace {

constexpr int name_path_limit = path_limit;     // a path with its file name beyond this is refused
constexpr int dir_path_limit = path_limit - 2;  // a directory path beyond this is refused

void append(char*& end, const char* text) {
  std::size_t len = std::strlen(text);
  std::memcpy(end, text, len + 1);
  end += len;
}

// The component just added to name_path is the next one of the known
// chain: its disk form is taken from there, with the "/" behind both.
bool take_known_directory(NameState& n) {
  const auto name_length = static_cast<std::size_t>(n.name_path_end - n.name_path.data());
  if (name_length >= n.known_name_length || n.known_name[name_length] != '/' ||
      std::memcmp(n.name_path.data(), n.known_name.data(), name_length) != 0)
    return false;
  // Every component before this one matched, so disk_path ends where the
  // known disk path's component begins.
  const auto disk_start = static_cast<std::size_t>(n.disk_path_end - n.disk_path.data());
  const void* slash =
      std::memchr(n.known_disk.data() + disk_start, '/', n.known_disk_length - disk_start);
  if (slash == nullptr) return false;
  const std::size_t disk_end = static_cast<std::size_t>(static_cast<const char*>(slash) - n.known_disk.data()) + 1;
  std::memcpy(n.disk_path_end, n.known_disk.data() + disk_start, disk_end - disk_start);
  n.disk_path_end += disk_end - disk_start;
  *n.disk_path_end = '\0';
  append(n.name_path_end, "/");
  return true;
}

// The current member's directories so far become the known chain.
void remember_known_chain(NameState& n) {
  n.known_name_length = static_cast<std::size_t>(n.name_path_end - n.name_path.data());
  n.known_disk_length = static_cast<std::size_t>(n.disk_path_end - n.disk_path.data());
  std::memcpy(n.known_name.data(), n.name_path.data(), n.known_name_length);
  std::memcpy(n.known_disk.data(), n.disk_path.data(), n.known_disk_length);
  n.on_known_chain = true;
}

}  // namespace

MapResult checkdir_set_root(EngineState& s, char* text) {
  NameState& n = s.names;
  int length = static_cast<int>(std::strlen(text));
  n.extract_root_length = length;
  if (length == 0) return MapResult::ok;
  // The root, its "/" and one character must fit the path limit: a root that
  // leaves no room would have every name cut to nothing, or to a path
  // outside it. Refused before anything is created, as an option error.
  const int kept = text[length - 1] == '/' && length > 1 ? length - 1 : length;
  if (kept + 2 > name_path_limit) {
    std::fprintf(stderr, "checkdir error:  extraction directory too long (%d characters, at most %d): %s\n", kept,
                 name_path_limit - 2, PrintableName(text).c_str());
    std::fflush(stderr);
    n.extract_root_length = 0;
    return MapResult::root_too_long;
  }
  const bool drive = std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':';
  bool had_slash = false;
  // A lone "/" is the root directory itself: keep it rather than leave nothing.
  if (text[length - 1] == '/' && length > 1) {
    text[--length] = '\0';
    had_slash = true;
  }
  const bool bare_drive = drive && length == 2;
  MapResult result = MapResult::ok;
  if (!bare_drive) {
    sys::FileStatus st;
    if (!sys::file_status(text, st) || !st.is_directory) {
      // A directory that may not be created (-f) is still the root: members
      // then find no file to freshen there, rather than in the current directory.
      if (s.opt.create_directories == 0) result = MapResult::leave;
      if (result == MapResult::ok && sys::make_directory(text) != 0) {
        std::fprintf(stderr, "checkdir:  can't create extraction directory: %s\n", text);
        std::fflush(stderr);
        n.extract_root_length = 0;
        return MapResult::error;
      }
    }
  }
  char* end = n.extract_root.data();
  *end = '\0';
  append(end, text);
  if (bare_drive && !had_slash) append(end, ".");
  if (length > 1 || text[0] != '/') append(end, "/");
  n.extract_root_length = static_cast<int>(end - n.extract_root.data());
  n.known_name_length = 0;
  n.known_disk_length = 0;
  return result;
}

MapResult checkdir_begin(EngineState& s) {
  NameState& n = s.names;
  n.on_known_chain = false;
  n.output_kind_known = false;
  n.name_path[0] = '\0';
  n.disk_path[0] = '\0';
  n.name_path_end = n.name_path.data();
  n.disk_path_end = n.disk_path.data();
  const MemberInfo* m = s.member.current_member;
  if (m != nullptr && (m->flags & member_volume_label) != 0) {
    char letter;
    if (n.extract_root_length > 0 && n.extract_root[1] == ':') {
      letter = static_cast<char>(std::tolower(static_cast<unsigned char>(n.extract_root[0])));
    } else {
      char cwd[member_name_size];
      if (!sys::current_directory(cwd, sizeof cwd)) {
        std::fprintf(stderr, "checkdir warning: current dir path too long\n");
        return MapResult::caution;
      }
      letter = static_cast<char>(std::tolower(static_cast<unsigned char>(cwd[0])));
    }
    n.label_drive = letter - 96;
    if (s.opt.volume_labels == 0 || letter < 'a' || letter > 'z' ||
        (s.opt.volume_labels == 1 && !sys::drive_is_removable(n.label_drive))) {
      return MapResult::volume_label;
    }
  } else if (n.extract_root_length > 0) {
    const auto length = static_cast<std::size_t>(n.extract_root_length);
    std::memcpy(n.name_path.data(), n.extract_root.data(), length + 1);
    std::memcpy(n.disk_path.data(), n.extract_root.data(), length + 1);
    n.name_path_end += length;
    n.disk_path_end += length;
  }
  n.on_known_chain = n.known_name_length > 0;
  return MapResult::ok;
}

MapResult checkdir_add_dir(EngineState& s, const char* component) {
  NameState& n = s.names;
  append(n.name_path_end, component);
  if (n.on_known_chain && take_known_directory(n)) return MapResult::ok;
  n.on_known_chain = false;
  const PrintableName member(s.member.member_name.data());
  if (sys::name_is_acceptable(n.name_path.data()))
    append(n.disk_path_end, component);
  else
    shorten_component(component, &n.disk_path_end);
  // The component cannot be used: "checkdir error:  <disk path> <why>" and the member is left.
  auto refuse = [&](const char* why) {
    std::fprintf(stderr, "checkdir error:  %s %s\n                 unable to process %s.\n",
                 PrintableName(n.disk_path.data()).c_str(), why, member.c_str());
    std::fflush(stderr);
    return MapResult::error;
  };
  // A link below the extraction directory could lead anywhere: never followed.
  if (sys::path_kind(n.disk_path.data()) == sys::PathKind::link) return refuse("is a symbolic link, not followed");
  const bool too_long = (n.name_path_end - n.name_path.data()) > dir_path_limit;
  auto refuse_too_long = [&] {
    std::fprintf(stderr, "checkdir error:  path too long: %s\n", PrintableName(n.name_path.data()).c_str());
    std::fflush(stderr);
    return MapResult::path_too_long;
  };
  sys::FileStatus st;
  if (!sys::file_status(n.disk_path.data(), st)) {
    if (s.opt.create_directories == 0) return MapResult::leave;
    if (too_long) return refuse_too_long();
    if (sys::make_directory(n.disk_path.data()) != 0) {
      std::fprintf(stderr, "checkdir error:  can't create %s\n                 unable to process %s.\n",
                   PrintableName(n.disk_path.data()).c_str(), member.c_str());
      std::fflush(stderr);
      return MapResult::error;
    }
    n.made_directory = 1;
  } else if (!st.is_directory) {
    return refuse("exists but is not directory");
  }
  if (too_long) return refuse_too_long();
  append(n.name_path_end, "/");
  append(n.disk_path_end, "/");
  remember_known_chain(n);
  return MapResult::ok;
}

// A name that would make the path longer than path_limit characters is refused
// whole, with one message: a cut name could meet another member's or an
// existing file. The disk path gets the same name (or its 8.3 form).
MapResult checkdir_add_name(EngineState& s, const char* name) {
  NameState& n = s.names;
  const std::size_t length = std::strlen(name);
  if (static_cast<std::size_t>(n.name_path_end - n.name_path.data()) + length > name_path_limit) {
    std::fprintf(stderr, "checkdir error:  path too long: %s%s\n", PrintableName(n.name_path.data()).c_str(),
                 PrintableName(name).c_str());
    std::fflush(stderr);
    return MapResult::path_too_long;
  }
  append(n.name_path_end, name);
  const MemberInfo* m = s.member.current_member;
  const bool label = m != nullptr && (m->flags & member_volume_label) != 0;
  const sys::NameLook look = label ? sys::NameLook{} : sys::look_at_name(n.name_path.data());
  if (look.acceptable)
    append(n.disk_path_end, name);
  else
    shorten_component(name, &n.disk_path_end);
  n.output_kind_known = !label && look.kind_known && std::strcmp(n.name_path.data(), n.disk_path.data()) == 0;
  n.output_kind = look.kind;
  return MapResult::ok;
}

// The path is never cut: one that does not fit member_name (an 8.3 form can
// be a character longer than a very short stored component) is refused.
MapResult checkdir_take_path(EngineState& s, char* out) {
  const NameState& n = s.names;
  const auto len = static_cast<std::size_t>(n.disk_path_end - n.disk_path.data());
  if (len > member_name_size - 1) {
    std::fprintf(stderr, "checkdir error:  path too long: %s\n", PrintableName(n.disk_path.data()).c_str());
    return MapResult::path_too_long;
  }
  std::memcpy(out, n.disk_path.data(), len + 1);
  return MapResult::ok;
}

void checkdir_end(EngineState& s) {
  s.names.extract_root[0] = '\0';
  s.names.extract_root_length = 0;
}

// The 8.3 form: at most eight characters, a dot and three. The last "." is
// the extension's dot; earlier ones become "_", as do "[" and "]". A name
// without a dot may have a "_" promoted to the dot when that keeps more of it
// (read_me_now becomes read_me.now).
void shorten_component(const char* component, char** end) {
  char* const begin = *end;
  char* t = begin;
  char* dot = nullptr;
  bool dot_named = false;
  const char* c = component;
  if (c[0] == '.') {
    if (c[1] == '\0') {
      *t = '\0';
      return;
    }
    if (c[1] == '.' && c[2] == '\0') {
      *t++ = '.';
      dot = t;
      *t++ = '_';
      c += 2;
    } else {
      *t++ = '_';
      dot = t;
      *t++ = '_';
      dot_named = true;
      ++c;
    }
  }
  for (; *c != '\0'; ++c) {
    switch (*c) {
      case '[':
      case ']':
        *t++ = '_';
        break;
      case '.':
        if (dot_named) {
          // A second dot: the leading "." is no longer the extension's, drop its extra "_".
          std::memmove(begin, begin + 1, static_cast<std::size_t>(t - (begin + 1)));
          --t;
          dot_named = false;
        }
        dot = t;
        *t++ = '_';
        break;
      default:
        *t++ = *c;
        break;
    }
  }
  *t = '\0';

  if (dot == nullptr) {
    char* underscore = std::strrchr(begin, '_');
    const std::size_t length = static_cast<std::size_t>(t - begin);
    if (underscore == nullptr) {
      if (length > 8) t = begin + 8;
      *t = '\0';
      *end = t;
      return;
    }
    std::size_t before = static_cast<std::size_t>(underscore - begin);
    std::size_t after = static_cast<std::size_t>(t - underscore - 1);
    if ((before < 8 ? before : 8) + (after < 3 ? after : 3) > 8) {
      dot = underscore;
    } else {
      if (length > 8) t = begin + 8;
      *t = '\0';
      *end = t;
      return;
    }
  }
  *dot = '.';
  if (dot - begin > 8) {
    std::size_t tail = static_cast<std::size_t>(t - dot);  // the dot and what follows
    if (tail > 4) tail = 4;
    std::memmove(begin + 8, dot, tail);
    t = begin + 8 + tail;
  } else if (t - dot - 1 > 3) {
    t = dot + 4;
  }
  *t = '\0';
  *end = t;
}
