// Permission bits of a member made on a Unix host.
//
// Unix archivers keep the file's st_mode in the upper 16 bits of the
// external attributes. An extracted file gets its rwx bits for owner, group
// and others; setuid, setgid and sticky are never restored (an archive must
// not be able to plant a set-id program), and the process's umask is applied
// as it would be to any file the user creates. An archiver that leaves the
// upper half zero stored no mode at all, and a symbolic link (or a device)
// is written as a plain file holding the link text: in both cases the file
// keeps the mode it was created with (a link's 0777 would make its text
// executable). Mode words without a type (bits 12-15 clear) are taken as
// plain files, as some archivers write them.
#pragma once

#include <cstdint>
#include <optional>

inline constexpr unsigned unix_permission_bits = 0777;  // rwx for owner, group, others
inline constexpr unsigned unix_type_bits = 0170000;
inline constexpr unsigned unix_type_regular = 0100000;

[[nodiscard]] constexpr std::optional<unsigned> unix_permissions(std::uint32_t external_attr, unsigned umask) {
  const unsigned mode = external_attr >> 16;
  const unsigned type = mode & unix_type_bits;
  if (mode == 0 || (type != 0 && type != unix_type_regular)) return std::nullopt;
  return mode & unix_permission_bits & ~umask;
}

static_assert(unix_permissions(0100755u << 16, 022) == 0755u);
static_assert(unix_permissions(0104755u << 16, 0) == 0755u);  // setuid dropped
static_assert(!unix_permissions(0x20, 022).has_value());
static_assert(!unix_permissions(0120777u << 16, 022).has_value());  // symbolic link
