// Permission bits of Unix-made members: rwx kept, set-id and sticky bits
// dropped, the umask applied; no mode when the archiver stored none or the
// member is a link, device or pipe (written as a plain file); a mode word
// without type bits counts as a plain file.
#include <gtest/gtest.h>

#include "engine/unix_mode.h"

namespace {

TEST(UnixPermissions, FromExternalAttributes) {
  struct Case {
    std::uint32_t mode;  // upper 16 bits of the external attributes
    unsigned umask;
    int expected;        // -1: no mode stored
  } cases[] = {
      {0100755, 022, 0755}, {0100644, 022, 0644}, {0100600, 022, 0600}, {0100777, 022, 0755},
      {0100777, 077, 0700}, {0100666, 0, 0666},   {0104755, 0, 0755},   {0102755, 0, 0755},
      {0101777, 0, 0777},   {0000755, 022, 0755}, {0000600, 0, 0600},   {0100000, 0, 0},
      {0, 022, -1},         {0120777, 0, -1},     {0020666, 0, -1},     {0010644, 0, -1},
  };
  for (const Case& c : cases) {
    const std::uint32_t external = (c.mode << 16) | 0x20u;  // an archive bit in the low byte too
    const std::optional<unsigned> p = unix_permissions(external, c.umask);
    EXPECT_EQ(p ? static_cast<int>(*p) : -1, c.expected)
        << "mode 0" << std::oct << c.mode << " umask 0" << c.umask;
  }
}

}  // namespace
